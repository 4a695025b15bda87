#pragma once

#include "app/core/state/application_state.h"

namespace kelmora::test {

// What a learner who has used the app for long has stored: set up with American English and this
// machine's espeak-ng voices, a profile, and `turnsEach` turns with each of the first `tutors`
// catalogue tutors, every turn like a real one (about 1,500 bytes in the file: a correction, a
// dialect note, a translation, topic notes). Needs the shared English texts (the catalogue).
struct StoredHistory {
    int tutors = 0;
    int turnsEach = 0;
    // As after a permission-recovery restart: the start returns to the first tutor's conversation.
    bool returnsToConversation = false;
};

ApplicationState storedHistoryState(const StoredHistory& history);

} // namespace kelmora::test
