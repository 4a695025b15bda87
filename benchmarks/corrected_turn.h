/*
 * Builds the sample turn that benchmarks repeat to fill a history, varying only the id and the
 * learner's message with the index.
 */
#pragma once

#include "app/core/model/conversation_turn.h"

namespace kelmora::test {

// A turn of a two-paragraph reply with a correction and a dialect note, numbered by `index`.
inline ConversationTurn correctedTurn(int index)
{
    ConversationTurn turn;
    // Index 7 gives the id "turn-7" and a message ending in "number 7."; distinct indexes keep the
    // ids distinct.
    turn.id = QStringLiteral("turn-%1").arg(index);
    turn.userMessage = QStringLiteral("Yesterday I goed to the cinema with my flatmate, number %1.").arg(index);
    TutorReply& reply = turn.tutorReply;
    reply.reply = QStringLiteral("That sounds fun! What did you see?\n\nI love a good film on a rainy day.");
    reply.correctionEnglishForm = QStringLiteral("Yesterday I \"went\" to the cinema.");
    reply.correctionExplanation = QStringLiteral("\"Go\" is irregular: its past tense is \"went\".");
    // The note's British form is the word used in the learner's message above.
    reply.dialectDifferences.append({.americanEnglishForm = QStringLiteral("roommate"),
                                     .britishEnglishForm = QStringLiteral("flatmate"),
                                     .meaningSentence = QStringLiteral("Someone you share a home with.")});
    return turn;
}

} // namespace kelmora::test
