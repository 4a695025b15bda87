/*
 * Follows translations of fixed tutor texts and of tutor replies from request to result, with the
 * test answering or failing each model request by hand. A request leaves a pending mark under its
 * key or turn id; the outcome removes it and leaves either a text or a failed mark. Fixed texts
 * are kept per language in the screen's fields, while a reply's translation is stored with its
 * turn. Requests are answered oldest first, which the overlapping cases rely on.
 */
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ConversationScreenTest, ALocaleChangeEmptiesTheMarksButKeepsTranslatedTexts)
{
    openScreen();
    controller->translations().translateStaticTutorText(QStringLiteral("greeting-translation"),
                                                        QStringLiteral("Hi, I'm Mila!"));
    settleScreen(100ms);
    model.answers.translations.answer(QStringLiteral("Cześć, jestem Mila!"));
    controller->translations().translateStaticTutorText(QStringLiteral("notice-translation"), QStringLiteral("Names"));
    settleScreen(100ms);
    // The second request stays unanswered on purpose, so there is a mark for the locale change to
    // empty.
    ASSERT_TRUE(fields().translations.pendingStatic.contains(QStringLiteral("notice-translation")));

    languageTag = QStringLiteral("de");
    controller->dependenciesChanged();
    EXPECT_TRUE(fields().translations.pendingStatic.isEmpty());
    // Texts are filed by language first, so the Polish one survives under "pl" while the props,
    // which show only the current language, have none for German.
    EXPECT_EQ(fields().translations.staticTexts.value("pl").value("greeting-translation"),
              QStringLiteral("Cześć, jestem Mila!"));
    EXPECT_TRUE(controller->props().history.staticTranslations.isEmpty()) << "nothing is translated into German yet";
    // Answers the notice request still waiting from before the change, so that it does not stay
    // open.
    model.answers.translations.answer(QStringLiteral("Imiona"));
}

TEST_F(ConversationScreenTest, AStaticTranslationFinishingAfterALocaleChangeKeepsItsTextButNotTheNewerPendingMark)
{
    const QString key = QStringLiteral("greeting-translation");
    openScreen();
    controller->translations().translateStaticTutorText(key, QStringLiteral("Hi, I'm Mila!"));
    settleScreen(100ms);
    languageTag = QStringLiteral("de");
    controller->dependenciesChanged();
    // The same key can be asked again because the locale change emptied its mark. Two requests now
    // wait under one key, Polish first and German second.
    controller->translations().translateStaticTutorText(key, QStringLiteral("Hi, I'm Mila!"));
    settleScreen(100ms);
    ASSERT_EQ(model.answers.translations.waiting(), 2);

    model.answers.translations.answer(QStringLiteral("Cześć!"));
    settleScreen(100ms);
    EXPECT_EQ(fields().translations.staticTexts.value("pl").value(key), QStringLiteral("Cześć!"));
    // The Polish answer is stored under the language it was asked for, but the mark belongs to the
    // German request. If the late answer removed it, the text would look idle while its
    // translation is still on the way.
    EXPECT_TRUE(fields().translations.pendingStatic.contains(key));

    model.answers.translations.answer(QStringLiteral("Hallo!"));
    settleScreen(100ms);
    EXPECT_EQ(controller->props().history.staticTranslations.value(key), QStringLiteral("Hallo!"));
    EXPECT_FALSE(fields().translations.pendingStatic.contains(key));
}

TEST_F(ConversationScreenTest, AFailedStaticTranslationIsMarkedAndItsErrorGoesToTheSink)
{
    const QString key = QStringLiteral("notice-translation");
    openScreen();
    controller->translations().translateStaticTutorText(key, QStringLiteral("Names"));
    settleScreen(100ms);
    model.answers.translations.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
    settleScreen(100ms);
    EXPECT_TRUE(fields().translations.failedStatic.contains(key));
    EXPECT_FALSE(fields().translations.pendingStatic.contains(key));
    // A fixed text's failure is both marked and reported, whereas a failed reply translation is
    // only marked, as the next test shows.
    EXPECT_EQ(sunkContexts(), QStringList{"conversation_screen.static_translation"});
}

TEST_F(ConversationScreenTest, AReplyTranslationIsMarkedPendingThenFailedWithoutReachingTheSink)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen();
    controller->translations().translateTutorReply(exchangeTurn("turn-1"));
    settleScreen(100ms);
    EXPECT_TRUE(fields().translations.pendingReplies.contains("turn-1"));
    // Comes while the first request is pending and is ignored, so the single failure below settles
    // everything.
    controller->translations().translateTutorReply(exchangeTurn("turn-1"));
    model.answers.translations.fail(std::make_exception_ptr(modelFailure(QStringLiteral("worker_timeout"))));
    settleScreen(100ms);
    EXPECT_EQ(model.answers.translatedTexts.size(), 1) << "a pending translation is not asked for twice";
    EXPECT_TRUE(fields().translations.failedReplies.contains("turn-1"));
    EXPECT_TRUE(fields().translations.pendingReplies.isEmpty());
    EXPECT_TRUE(sunk.isEmpty());

    // A failed mark does not block another try; success removes it and writes the text into the
    // stored turn under the learner's language.
    controller->translations().translateTutorReply(exchangeTurn("turn-1"));
    settleScreen(100ms);
    model.answers.translations.answer(QStringLiteral("Fajnie!"));
    settleScreen(500ms);
    EXPECT_FALSE(fields().translations.failedReplies.contains("turn-1"));
    EXPECT_EQ(storedTurns().at(0).tutorReply.learnerTranslations.find("pl")->toStdString(), "Fajnie!");
}

} // namespace
} // namespace kelmora::test
