#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/guards/question_paragraph_guard.h"
#include "app/conversation/operations/leading_json_object.h"
#include "app/conversation/operations/tutor_reply_contract.h"
#include "app/core/state/application_data_reader.h"
#include "app/core/state/application_data_writer.h"
#include "app/core/state/application_state.h"
#include "base/text.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace kelmora;

// The reply as the session would keep it: one turn of a conversation in the data file.
ApplicationState stateWith(const TutorReply& reply)
{
    ConversationTurn turn;
    turn.id = QStringLiteral("turn-1");
    turn.userMessage = QStringLiteral("I go home.");
    turn.tutorReply = reply;
    ApplicationState::Values values;
    values.conversations.insertOrAssign(QStringLiteral("tobias"), TurnList{turn});
    values.completedTurnCount = 1;
    return ApplicationState(std::move(values));
}

} // namespace

// Any text as a model's tutor-reply answer, read as a persona, plain or training reply, ends in
// a reply or in the reader's own failures (a FormatError for no leading object, a
// LanguageModelException with a repair instruction for a failed check); any other exception ends
// the run. An accepted reply is trimmed and not blank, and goes into the data file and back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TutorReplyReading reading{.persona = mode == 0, .training = mode == 2, .correctionPairInstruction = [] {
                                        return QStringLiteral("pair");
                                    }};
    TutorReply reply;
    try {
        reply = tutorReplyFromAnswer(decodeLeadingJsonObject(answer), reading);
    } catch (const LanguageModelException& rejection) {
        if (!rejection.failure().repairInstruction)
            __builtin_trap();
        return 0;
    } catch (const FormatError&) {
        return 0;
    }
    if (reply.reply.isEmpty() || reply.reply != text::trim(reply.reply)
        || reply.correctionEnglishForm.has_value() != reply.correctionExplanation.has_value()
        || (reading.training && reply.correctionEnglishForm))
        __builtin_trap();
    if (reading.persona)
        reply.reply = QuestionParagraphGuard::apply(reply.reply);

    const QByteArray written = applicationDataBytes(stateWith(reply));
    const ApplicationState loaded = decodeApplicationData(written);
    const TutorReply& back = loaded.conversations().find(QStringLiteral("tobias"))->at(0).tutorReply;
    if (applicationDataBytes(loaded) != written || back.reply != reply.reply
        || back.correctionEnglishForm != reply.correctionEnglishForm || back.errorScan != reply.errorScan)
        __builtin_trap();
    return 0;
}
