// Writes the data file of a learner who is set up and returns to the first tutor's conversation
// (tests/support/stored_history.h), so that the real program's soak starts in a conversation.
//
//   kelmora-returning-learner-data-file <path> [<turns already stored>]

#include "app/core/state/application_data_writer.h"
#include "base/atomic_file.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/stored_history.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace kelmora;
    using namespace kelmora::test;
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool turnsRead = arguments.size() == 2;
    const int turns = arguments.size() == 3 ? arguments.at(2).toInt(&turnsRead) : 0;
    if (!turnsRead || turns < 0) {
        std::fprintf(stderr, "usage: kelmora-returning-learner-data-file <path> [<turns already stored>]\n");
        return 2;
    }
    try {
        loadAppSharedEnglishTexts();
        const StoredHistory history{.tutors = 1, .turnsEach = turns, .returnsToConversation = true};
        replaceFileAtomically(arguments.at(1), applicationDataBytes(storedHistoryState(history)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmora-returning-learner-data-file: %s\n", error.what());
        return 1;
    }
    return 0;
}
