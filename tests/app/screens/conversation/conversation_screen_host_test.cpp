/*
 * Checks the hosted screen as a learner meets it: where the history stands, where the focus goes,
 * what live regions say, and which texts and faces follow the UI language. Each test starts with
 * twenty stored exchanges, enough to make the history scroll, and acts through the controller, a
 * session signal or the stage's locale. It then calls settleHost before looking at widgets,
 * because frames, timers and eased scrolls advance only when the test drives them.
 */
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/eased_scroll.h"
#include "app/components/foundation/product_theme.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/screens/conversation/composer/composer_text_field.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/conversation_screen_host.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "app/screens/conversation/history/history_scroll_bar_position.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/localization_scope.h"
#include "tests/app/screens/conversation/conversation_screen_host_fixture.h"
#include "tests/support/component_stage.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/glyph_faces.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// The hosted screen over twenty exchanges.
class ConversationScreenHostTest : public HostedConversationScreenTest {
protected:
    void SetUp() override
    {
        HostedConversationScreenTest::SetUp();
        openHost(stateWith(exchangeTurns(20)));
    }

    // What the screen's live regions say to a screen reader now.
    QStringList spokenByLiveRegions() const
    {
        // Visits the host's descendants at every depth and keeps the labels of live regions that
        // have one. It is a snapshot: a label replaced before the call is not found.
        QStringList spoken;
        for (const QWidget* widget : host->findChildren<QWidget*>()) {
            const ui::SemanticsTag* tag = ui::semanticsTagOf(widget);
            if (tag && tag->spec().role == ui::SemanticsRole::live && tag->spec().label)
                spoken.append(*tag->spec().label);
        }
        return spoken;
    }
};

TEST_F(ConversationScreenHostTest, TheHistoryOpensAtItsEndAndASentTurnIsBroughtIntoView)
{
    // The controller must scroll the very position object the list uses; with another one, its
    // scrolling would not move what is on screen.
    EXPECT_EQ(host->controller().historyEndScroller().position(), history()->scrollPosition());
    settleHost();
    QScrollBar* bar = history()->scrollBar();
    // With nothing to scroll, value and maximum would both be 0 and the next check would pass
    // without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(replyShown(QStringLiteral("turn-20")));

    // The answer is scripted before sending, since the send asks the model for it.
    replies.answers = {{.reply = TutorReply{"Tea is lovely."}}};
    host->controller().messageDraft()->setTextWithCaretAtEnd(QStringLiteral("Do you like tea?"));
    host->controller().send();
    settleHost();
    // Twenty stored turns and the one just sent. This stops the test before last() is read if the
    // turn was not stored.
    ASSERT_EQ(storedTurns().size(), 21);
    EXPECT_TRUE(replyShown(storedTurns().last().id));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("conversation-at-its-end")).isEmpty());
}

TEST_F(ConversationScreenHostTest, StartingADictationLeavesNoControlOfTheScreenWithTheKeyboardFocus)
{
    settleHost();
    focusField();
    screen().microphone();
    settleHost();
    const QWidget* focused = QApplication::focusWidget();
    // No focused widget at all is also a pass, as is one outside the host. The message reads the
    // class name only when the check fails, and then focused cannot be null.
    EXPECT_FALSE(focused && host->isAncestorOf(focused)) << focused->metaObject()->className();
}

TEST_F(ConversationScreenHostTest, TheFieldTakesTheFocusBackOnceTheReplyIsSpoken)
{
    settleHost();
    // The focus is first put on the view itself, so that finding it in the field afterwards shows
    // that it moved.
    host->view()->setFocus(Qt::OtherFocusReason);
    // The speaking state is raised as a signal, without sending a message or asking the model for
    // a reply.
    Q_EMIT screen().session().stateChanged(
        ConversationState{.status = ConversationStatus::speaking, .turn = exchangeTurn(QStringLiteral("turn-1"))});
    settleHost();
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(ConversationScreenHostTest, TheLowTimeNoticeIsSpokenByTheScreen)
{
    // The two readings lie on either side of ten minutes, which is 600 seconds: 1200 is twenty
    // minutes, 590 is nine minutes and fifty seconds.
    dailyLimit.remainingSecondsObserved(1200, std::nullopt);
    dailyLimit.remainingSecondsObserved(590, std::nullopt);
    settleHost();
    EXPECT_TRUE(spokenByLiveRegions().contains(QStringLiteral("Less than 10 minutes of conversation left today.")));
}

TEST_F(ConversationScreenHostTest, AnotherUiLanguageDropsTheTranslationMarksOfTheFormerOne)
{
    // Taken before the change, to compare with afterwards; an unset tag becomes an empty string.
    const QString startTag = screen().fields().translations.learnerLanguageTag.value_or(QString());
    // One failure of each kind, a fixed text and a tutor reply, because the two are marked in
    // separate collections.
    Q_EMIT screen().session().staticTranslationFailed(QStringLiteral("greeting-translation"));
    Q_EMIT screen().session().translationFailed(QStringLiteral("turn-1"));
    // If no mark had been set, finding the collection empty at the end would say nothing about the
    // change of language.
    ASSERT_FALSE(screen().fields().translations.failedStatic.isEmpty());

    // The language is changed on the stage's scope, the way the window gets it, and not through
    // the fixture's languageTag.
    stage.scope()->setAppLocale(Locale(QStringLiteral("de")));
    settleHost();

    EXPECT_NE(screen().fields().translations.learnerLanguageTag, startTag);
    EXPECT_TRUE(screen().fields().translations.failedStatic.isEmpty());
    EXPECT_TRUE(screen().fields().translations.failedReplies.isEmpty());
}

// What the application's frame does on a change of UI language: the texts, then the theme's faces.
void changeUiLanguage(ComponentStage& stage, const Locale& locale)
{
    stage.scope()->setAppLocale(locale);
    applyProductTheme(stage.window(), buildProductTheme(locale));
}

TEST_F(ConversationScreenHostTest, AChangeOfUiLanguageSetsItsTextsInItsFacesButNeverTheWordmarkOrTheTutorsEnglish)
{
    settleHost();
    struct Step {
        Locale uiLanguage;
        QStringList uiTextFaces;
    };
    // Japanese comes first because its face differs from the one used for the tutor's English, so
    // a text in the wrong group shows up. Going on to English then proves that the UI texts return
    // to their Latin face.
    const Step steps[] = {
        {Locale(QStringLiteral("ja")), {QStringLiteral("Noto Sans CJK JP")}},
        {Locale(QStringLiteral("en")), {QStringLiteral("Instrument Sans")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.uiLanguage.toString().toStdString());
        changeUiLanguage(stage, step.uiLanguage);
        settleHost();
        const auto* wordmark = findElement<ui::TextView>(host, QStringLiteral("app-wordmark-text"));
        const auto* topic = findElement<ui::TextView>(host, QStringLiteral("conversation-topic-value"));
        const QList<TutorBubble*> replies = history()->findChildren<TutorBubble*>();
        // Stops before the pointers and last() are used: a lookup that found nothing would
        // otherwise crash the test.
        ASSERT_TRUE(wordmark && topic && !replies.isEmpty());
        const TutorBubble* reply = replies.last();
        // The wordmark and the reply below have fixed expectations, while the button and the topic
        // follow the step. In the English step the reply and the UI texts share a face, so only
        // the Japanese step tells them apart.
        EXPECT_EQ(facesSetting(*wordmark), QStringList(QStringLiteral("Instrument Serif")));
        EXPECT_EQ(facesSetting(*reply->text()->findChild<ui::TextView*>()),
                  QStringList(QStringLiteral("Instrument Sans")));
        EXPECT_EQ(facesSetting(*reply->listenButton()->label()), step.uiTextFaces);
        EXPECT_EQ(facesSetting(*topic), step.uiTextFaces) << topic->plainText().toStdString();
        // The language is part of the name, so the second step does not overwrite the first one's
        // picture.
        saveScreenshot(stage.window(), QStringLiteral("conversation-ui-language-") + step.uiLanguage.toString());
    }
}

} // namespace
} // namespace kelmora::test
