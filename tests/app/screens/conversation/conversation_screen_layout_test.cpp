/*
 * Checks how speech failures are shown and how the built conversation screen reacts when its
 * layout props change. Parameterised cases send a failure either to the composer's error line or
 * to the dictation settings panel, and a separate test covers looking up the practice sentence.
 * The widget tests build a screen on a component stage, hand it changed props through apply, and
 * pump frames before reading the widgets. Animation time is driven by hand, so the panel's fade
 * can be checked at exact points.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/conversation_speech_feedback.h"
#include "app/screens/conversation/dictation_settings_panel.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::test {
namespace {

const QString recognitionError
    = QStringLiteral("Speech couldn't be recognized. Try recording again or type your message.");
const QString conflictError
    = QStringLiteral("Speech recognition is already in use. Wait a moment, then choose “Try again”.");
const QString busyError = QStringLiteral(
    "Another app is using the microphone. Close the app that is recording or in a call, then record again or type "
    "your message.");

// Wraps a code in the exception type that the feedback mapping recognises as a capability failure.
// It returns a pointer rather than throwing, because the conversation state stores its speech
// error in that form.
std::exception_ptr capabilityFailure(const char* code)
{
    return std::make_exception_ptr(ExternalCapabilityFailure(QString::fromLatin1(code)));
}

struct FeedbackCase {
    // Becomes part of the generated test name, so it must be unique and hold just ASCII letters,
    // digits or underscores.
    const char* name;
    SpeechInputFeedback feedback;
    std::exception_ptr error;
    // Exact line expected under the composer; nullopt means that no line is shown.
    std::optional<QString> text;
    // Numeric code expected in the configuration failure; nullopt means that the panel is not
    // needed. In these cases text and code are never both set.
    std::optional<qint64> configurationCode;
};

class SpeechFeedback : public ::testing::TestWithParam<FeedbackCase> {
protected:
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }
    ComponentStage stage;
};

TEST_P(SpeechFeedback, TheComposerLineOrThePanelFollowTheFailure)
{
    const FeedbackCase& c = GetParam();
    ConversationState state;
    state.speechFeedback = c.feedback;
    state.speechError = c.error;
    const ConversationSpeechFeedback shown = conversationSpeechFeedback(state, *AppLocalizations::of(stage.window()));
    EXPECT_EQ(shown.errorText, c.text);
    // Stops the test on a mismatch, because the code below is read through the optional and must
    // not be touched when it is empty.
    ASSERT_EQ(shown.configurationFailure.has_value(), c.configurationCode.has_value());
    if (c.configurationCode) {
        EXPECT_EQ(shown.configurationFailure->code, *c.configurationCode);
    }
}

// The result depends on the feedback kind and on the error together. The code audio_input_busy
// gives the busy message after failed, but the general message after noSpeech. The kLSRErrorDomain
// codes 201 and 102 give a configuration failure and no line. The last case carries the text
// audio_input_busy in a plain runtime_error and gets the general message, so the exception's type
// counts and not just its words.
INSTANTIATE_TEST_SUITE_P(
    Layout, SpeechFeedback,
    ::testing::Values(FeedbackCase{"nothing", SpeechInputFeedback::none, {}, std::nullopt, std::nullopt},
                      FeedbackCase{"no_speech", SpeechInputFeedback::noSpeech, capabilityFailure("audio_input_busy"),
                                   recognitionError, std::nullopt},
                      FeedbackCase{"no_speech_configuration", SpeechInputFeedback::noSpeech,
                                   capabilityFailure("speech_native_error.kLSRErrorDomain.201"), std::nullopt, 201},
                      FeedbackCase{"failed_configuration", SpeechInputFeedback::failed,
                                   capabilityFailure("speech_native_error.kLSRErrorDomain.102"), std::nullopt, 102},
                      FeedbackCase{"failed_conflict", SpeechInputFeedback::failed,
                                   capabilityFailure("speech_native_error.kAFAssistantErrorDomain.1100"), conflictError,
                                   std::nullopt},
                      FeedbackCase{"failed_busy_microphone", SpeechInputFeedback::failed,
                                   capabilityFailure("audio_input_busy"), busyError, std::nullopt},
                      FeedbackCase{"failed_other_capability", SpeechInputFeedback::failed,
                                   capabilityFailure("speech_native_error.kAFAssistantErrorDomain.203"),
                                   recognitionError, std::nullopt},
                      FeedbackCase{"failed_not_a_capability", SpeechInputFeedback::failed,
                                   std::make_exception_ptr(std::runtime_error("audio_input_busy")), recognitionError,
                                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrainingSentence, IsTheCorrectionOfTheSourceTurnWhileItStillExists)
{
    ConversationTurn corrected;
    corrected.id = QStringLiteral("turn-2");
    corrected.tutorReply.correctionEnglishForm = QStringLiteral("I went home.");
    ConversationTurn plain;
    plain.id = QStringLiteral("turn-1");
    TurnList turns;
    turns.append(plain);
    turns.append(corrected);
    EXPECT_EQ(trainingSentenceOf(turns, QStringLiteral("turn-2")), QStringLiteral("I went home."));
    // The turn exists but carries no correction, which gives the same nullopt as a turn that is
    // gone.
    EXPECT_EQ(trainingSentenceOf(turns, QStringLiteral("turn-1")), std::nullopt);
    // Cleared from the main conversation.
    EXPECT_EQ(trainingSentenceOf(TurnList(), QStringLiteral("turn-2")), std::nullopt);
}

class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }

    // Smallest set of props the screen tests need. Each call returns a fresh copy, so a test can
    // change its own layout without affecting another.
    static ConversationScreenLayoutProps props()
    {
        ConversationScreenLayoutProps props;
        props.surface.header.tutor.id = QStringLiteral("layout-test-tutor");
        props.surface.header.tutor.name = QStringLiteral("Mia");
        props.surface.header.profile.name = QStringLiteral("Ann");
        props.surface.history.greeting = QStringLiteral("Hello, Ann.");
        return props;
    }

    // Builds the screen with actions that record their presses, sizes it to the stage window, and
    // pumps two frames so that it has been laid out before a test reads it. Call it before apply,
    // which uses the screen pointer stored here.
    ConversationScreen* show(const ConversationScreenLayoutProps& props)
    {
        ConversationScreenLayoutActions actions;
        actions.openDictationSettings = [this] { pressed.append(QStringLiteral("open")); };
        actions.recheckDictationSettings = [this] { pressed.append(QStringLiteral("recheck")); };
        screen = new ConversationScreen(props, actions, stage.window());
        screen->setGeometry(stage.window()->rect());
        stage.show();
        pumpFrames(stage.frames(), 2);
        return screen;
    }

    // Replaces the props of the screen already shown, so the tests exercise an update and not a
    // fresh build. The frames are pumped for the same reason as in show.
    void apply(const ConversationScreenLayoutProps& props)
    {
        screen->apply(props);
        pumpFrames(stage.frames(), 2);
    }

    // Animations move only when a test says so.
    ManualAnimationDriver animations;
    ComponentStage stage;
    // Null until show runs; the fixture itself never deletes it.
    ConversationScreen* screen = nullptr;
    // Names of the pressed dictation actions in the order they arrived, so a test can check order
    // as well as presence.
    QStringList pressed;
};

TEST_F(Screen, DictationPanelCoversTheConversationUntilTheFailureGoes)
{
    ConversationScreenLayoutProps layout = props();
    // The failure is built from a native code. The trailing 201 selects the text about turning
    // dictation on, and 102 further down selects the text about adding a language.
    layout.dictationSetupFailure = SpeechRecognitionFailure::fromNativeCode(
        QStringLiteral("speech_native_error.kLSRErrorDomain.201"), QStringLiteral("conversation"));
    show(layout);
    DictationSettingsPanel* panel = screen->dictationPanel();
    ASSERT_NE(panel, nullptr);
    // The panel must fill the whole parent of the surface, otherwise parts of the conversation
    // would stay visible and clickable beside it.
    EXPECT_EQ(panel->geometry(), screen->surface()->parentWidget()->rect());
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("stt-configuration-heading"))->plainText(),
              QStringLiteral("Turn on Dictation"));
    EXPECT_EQ(panel->body()->plainText(),
              QStringLiteral("Turn on dictation in your system's settings, then check again."));
    QTest::mouseClick(findElement(stage.window(), QStringLiteral("open-dictation-settings")), Qt::LeftButton);
    QTest::mouseClick(findElement(stage.window(), QStringLiteral("recheck-dictation-settings")), Qt::LeftButton);
    EXPECT_EQ(pressed, (QStringList{"open", "recheck"}));

    layout.dictationSetupFailure = SpeechRecognitionFailure::fromNativeCode(
        QStringLiteral("speech_native_error.kLSRErrorDomain.102"), QStringLiteral("conversation"));
    // The dialect supplies the language name in the heading and body, so it is changed together
    // with the code: uk gives English (United Kingdom).
    layout.surface.header.configuration.currentEnglishDialect = EnglishDialect::uk;
    apply(layout);
    // The panel is fetched from the screen again after the update instead of reusing the earlier
    // pointer, which the update may have made stale.
    EXPECT_EQ(screen->dictationPanel()->heading()->plainText(),
              QStringLiteral("Add English (United Kingdom) to Dictation"));
    EXPECT_EQ(screen->dictationPanel()->body()->plainText(),
              QStringLiteral("Add English (United Kingdom) to the dictation languages in your system's settings.\n"
                             "Then check again."));
    // Fades in over 200 ms, then paints without the effect.
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(screen->dictationPanel()->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    // Still zero although frames were pumped, because the hand-driven clock has not moved yet.
    EXPECT_DOUBLE_EQ(opacity->opacity(), 0);
    // Half of the fade: 200 ms / 2 = 100 ms, which gives an opacity of 0.5. The second half below
    // completes it, and the effect is then removed.
    animations.advanceBy(std::chrono::milliseconds(DictationSettingsPanel::fadeMilliseconds / 2));
    EXPECT_DOUBLE_EQ(opacity->opacity(), 0.5);
    animations.advanceBy(std::chrono::milliseconds(DictationSettingsPanel::fadeMilliseconds / 2));
    EXPECT_EQ(screen->dictationPanel()->graphicsEffect(), nullptr);
    saveScreenshot(stage.window(), QStringLiteral("conversation-screen-dictation-panel"));

    // Clearing the failure is enough to take the panel away; the test makes no separate call to
    // close it.
    layout.dictationSetupFailure.reset();
    apply(layout);
    EXPECT_EQ(screen->dictationPanel(), nullptr);
}

TEST_F(Screen, TheUsageScopeIsBlockedForEitherLimitScope)
{
    ConversationScreenLayoutProps layout = props();
    show(layout);
    // The blocked flag is read from the history widget although it is set through the dock's
    // usage, which shows that the scope reaches beyond the dock. The same widget pointer is used
    // after each update, so apply has to keep the history alive.
    QWidget* history = screen->surface()->history();
    EXPECT_FALSE(ui::UiEnvironment::dailyUsageBlockedOf(history));
    // The first pass goes from unblocked to blocked, and the second changes the limit's scope
    // while the screen stays blocked.
    for (const DailyLimitScope scope : {DailyLimitScope::device, DailyLimitScope::service}) {
        layout.surface.dock.usage = DailyUsageView(scope, 0);
        apply(layout);
        EXPECT_TRUE(ui::UiEnvironment::dailyUsageBlockedOf(history));
    }
    // No limit scope and 1200 seconds left, so the block must be lifted again and not stick after
    // the first limit.
    layout.surface.dock.usage = DailyUsageView(std::nullopt, 1200);
    apply(layout);
    EXPECT_FALSE(ui::UiEnvironment::dailyUsageBlockedOf(history));
    saveScreenshot(stage.window(), QStringLiteral("conversation-screen-main"));
}

} // namespace
} // namespace kelmora::test
