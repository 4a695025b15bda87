/*
 * Builds a stored application state of a chosen size out of one fixed example turn.
 * storedHistoryState fills in the configuration, then gives each of the first tutors in the
 * catalogue a list of turns made by realisticTurn. One running number passes through all the
 * lists, so turn ids stay unique across tutors. The catalogue has to be loaded before the call,
 * since its entries are read by index.
 */
#include "tests/support/stored_history.h"

#include "app/texts/tutor_catalog.h"

namespace kelmora::test {

namespace {

// Only the id and the number in the user message depend on the index, so turns are nearly equal in
// size.
ConversationTurn realisticTurn(int index)
{
    ConversationTurn turn;
    turn.id = QStringLiteral("turn-%1").arg(index);
    turn.userMessage
        = QStringLiteral("Yesterday I goed to the cinema with my flatmate, number %1. We sat in the back row "
                         "because the film had already started, and afterwards we walked home through the "
                         "park and talked about the ending for a long time.")
              .arg(index);
    TutorReply& reply = turn.tutorReply;
    reply.reply = QStringLiteral("That sounds fun! What did you see?\n\nWalking home through the park after a film is "
                                 "one of the nicest ways to end an evening. Did you both like the ending, or did you "
                                 "argue about it?");
    reply.learnerTranslations.insertOrAssign(
        QStringLiteral("pl"),
        QStringLiteral("Brzmi świetnie! Co oglądaliście? Spacer przez park po filmie to jeden z "
                       "najmilszych sposobów na zakończenie wieczoru. Podobało się wam "
                       "zakończenie, czy kłóciliście się o nie?"));
    // The correction and the error scan refer to "goed" and the dialect note to "flatmate", both
    // in the user message above, so change these texts together.
    reply.correctionKind = CorrectionKind::grammar;
    reply.correctionEnglishForm = QStringLiteral("Yesterday I \"went\" to the cinema.");
    reply.correctionExplanation = QStringLiteral("\"Go\" is irregular: its past tense is \"went\".");
    reply.dialectDifferences.append({.americanEnglishForm = QStringLiteral("roommate"),
                                     .britishEnglishForm = QStringLiteral("flatmate"),
                                     .meaningSentence = QStringLiteral("Someone you share a home with.")});
    reply.topicNotes = TopicNotes{
        .mainMatter = QStringLiteral("an evening at the cinema with a flatmate"),
        .explored = QStringLiteral("the film, the walk home through the park, the ending"),
        .earlierTopics = {QStringLiteral("weekend plans"), QStringLiteral("a new flat")},
        .usedStories = {QStringLiteral("the rainy-day film story")},
    };
    reply.move = QStringLiteral("ask about the ending");
    reply.errorScan = QStringList{QStringLiteral("goed|past tense of go")};
    return turn;
}

} // namespace

ApplicationState storedHistoryState(const StoredHistory& history)
{
    ApplicationState::Values values;
    values.userConfiguration = UserConfiguration{
        .currentEnglishDialect = EnglishDialect::us,
        .usFemaleVoiceId = QStringLiteral("espeak-ng.en-us.female"),
        .usMaleVoiceId = QStringLiteral("espeak-ng.en-us.male"),
        .userProfile = UserProfile{.name = QStringLiteral("Ola"), .englishLevel = EnglishLevel::intermediate},
        .speechInputSetup = {.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true},
    };
    values.uiLanguageScreenPassed = true;
    int number = 0;
    for (int t = 0; t < history.tutors; ++t) {
        TurnList turns;
        // With two tutors and three turns each, the first tutor gets turn-1 to turn-3 and the
        // second turn-4 to turn-6, and the completed count becomes 6.
        for (int i = 0; i < history.turnsEach; ++i)
            turns.append(realisticTurn(++number));
        // The number of tutors must not exceed the catalogue's size, as t indexes it directly.
        values.conversations.insertOrAssign(tutorCatalog()[t].id, std::move(turns));
    }
    values.completedTurnCount = number;
    if (history.returnsToConversation)
        values.returnScreenId = QStringLiteral("conversation/") + tutorCatalog()[0].id;
    return ApplicationState(std::move(values));
}

} // namespace kelmora::test
