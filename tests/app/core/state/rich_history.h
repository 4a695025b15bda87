#pragma once

#include "app/core/state/application_state.h"

namespace kelmora::test {

using namespace Qt::StringLiterals;

// A turn with every member the file holds, varied by its number, or a dialect-change marker.
inline ConversationTurn richTurn(int number)
{
    if (number % 29 == 0)
        return ConversationTurn::dialectChangeMarker(u"variant-%1"_s.arg(number), u"Now British — 英国"_s);
    TutorReply reply{.reply = u"Reply %1: ünïcödé 😀 \"quoted\"\n\ttabbed"_s.arg(number)};
    reply.learnerTranslations.insertOrAssign(u"zh_Hant"_s, u"回覆 %1"_s.arg(number));
    reply.learnerTranslations.insertOrAssign(u"pl"_s, u"Odpowiedź %1"_s.arg(number));
    if (number % 3 != 0) {
        reply.correctionKind = number % 2 ? CorrectionKind::natural : CorrectionKind::grammar;
        reply.correctionEnglishForm = u"Form %1"_s.arg(number);
        reply.correctionExplanation = u"Wyjaśnienie"_s;
    }
    reply.dialectDifferences = {
        DialectDifference{.americanEnglishForm = u"color"_s,
                          .britishEnglishForm = u"colour"_s,
                          .kind = DialectDifferenceKind::spelling,
                          .meaningSentence = u"The same word."_s,
                          .englishExplanation = number % 2 ? std::optional(u"Spoken"_s) : std::nullopt},
    };
    reply.topicNotes = TopicNotes{.mainMatter = u"Weekend %1"_s.arg(number),
                                  .explored = number % 2 ? std::optional(u"hiking"_s) : std::nullopt,
                                  .earlierTopics = {u"work"_s, u"family"_s},
                                  .usedStories = number % 4 ? QStringList{u"the dog"_s} : QStringList{}};
    reply.move = u"ask"_s;
    reply.errorScan = number % 5 ? QStringList{u"I goed|verb form"_s} : QStringList{};
    reply.learnerGoal = number % 2 ? LearnerGoal::sortThoughts : LearnerGoal::chat;
    reply.goalEvidence = u"said so"_s;
    reply.topicChanged = number % 2 == 0;
    return ConversationTurn{.id = u"turn-%1"_s.arg(number),
                            .userMessage = u"Message %1 — ąę"_s.arg(number),
                            .tutorReply = std::move(reply),
                            .inputChannel = number % 2 ? LearnerInputChannel::speech : LearnerInputChannel::typed};
}

// A long history built by plain appends, as the app builds it while in use.
inline ApplicationState longHistory(int turns)
{
    TurnList conversation;
    for (int number = 1; number <= turns; ++number)
        conversation.append(richTurn(number));
    return ApplicationState::empty().copyWith(
        {.conversations = OrderedMap<TurnList>{{u"maya"_s, conversation}, {u"zoe"_s, TurnList{richTurn(1)}}}});
}

} // namespace kelmora::test
