/*
 * Builds the JSON text of a data file by joining strings, with turns numbered from 1 and a stored
 * count that matches them. Zero turns give an empty list.
 */
#include "tests/support/generated_data_file.h"

namespace kelmora::test {

QByteArray dataFileWithTurns(int turns)
{
    const QByteArray message(400, 'a');
    QByteArray conversation;
    // Each turn takes two messages of 400 bytes plus 58 bytes of JSON and the digits of its
    // number, so 880 bytes per turn avoid regrowth.
    conversation.reserve(qsizetype(turns) * (2 * message.size() + 80));
    for (int turn = 1; turn <= turns; ++turn) {
        if (turn > 1)
            conversation += ',';
        conversation += R"({"id":"turn-)" + QByteArray::number(turn) + R"(","userMessage":")" + message
            + R"(","tutorReply":{"reply":")" + message + R"("}})";
    }
    return R"({"version":5,"completedTurnCount":)" + QByteArray::number(turns) + R"(,"conversations":{"yaoshen":[)"
        + conversation + R"(]},"trainingConversations":{}})";
}

} // namespace kelmora::test
