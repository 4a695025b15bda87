/*
 * Checks how the screen's fields, drafts and daily usage become the props of the composer and the
 * history. The tests call one mapping function with hand-built fields and compare the result, so
 * no controller or widget is involved. They cover which controls are shown or enabled in each
 * state, how a profile edit replaces the message in the composer, and what the history receives
 * about the turn in flight. Several tests leave values in the fields that must not be shown, to
 * prove that they are filtered out.
 */
#include "app/screens/conversation/conversation_screen_props.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Sets the four inputs that the table below varies. The defaults describe a quiet screen with no
// feedback, no recording and no edit, so a case names just what differs from that.
ConversationScreenFields withState(ConversationStatus status, SpeechInputFeedback feedback = SpeechInputFeedback::none,
                                   ComposerMode mode = ComposerMode::idle, ProfileEdit edit = ProfileEdit::none)
{
    ConversationScreenFields fields;
    fields.sessionState.status = status;
    fields.sessionState.speechFeedback = feedback;
    fields.composerMode = mode;
    fields.profileEdit.edit = edit;
    return fields;
}

TEST(ConversationScreenProps, TheComposerAndTheFocusActionsFollowTheTurnTheModeAndTheLimit)
{
    using Status = ConversationStatus;
    struct Case {
        const char* name;
        ConversationScreenFields fields;
        // True stands for a reached device limit with 0 seconds left, false for a default usage
        // view.
        bool blocked;
        bool composerShown;
        bool focusActions;
        bool composerEnabled;
    };
    // Shown and enabled are separate answers. Sending keeps the composer visible but disabled,
    // while a failed turn hides it although it counts as enabled. Speech feedback brings it back
    // during waiting, and a profile edit brings it back after a failure. Reaching the daily limit
    // takes away the focus actions but leaves the composer enabled.
    const QList<Case> cases{
        {"idle", withState(Status::idle), false, true, true, true},
        {"sending", withState(Status::sending), false, true, false, false},
        {"waiting", withState(Status::waiting), false, false, false, false},
        {"waiting with speech feedback", withState(Status::waiting, SpeechInputFeedback::failed), false, true, false,
         false},
        {"failed", withState(Status::failed), false, false, false, true},
        {"failed during a profile edit",
         withState(Status::failed, SpeechInputFeedback::none, ComposerMode::idle, ProfileEdit::name), false, true, true,
         true},
        {"recording", withState(Status::listening, SpeechInputFeedback::none, ComposerMode::recording), false, true,
         false, true},
        {"transcribed", withState(Status::idle, SpeechInputFeedback::none, ComposerMode::transcribed), false, true,
         true, true},
        {"daily limit reached", withState(Status::idle), true, true, false, true},
    };
    for (const Case& c : cases) {
        const DailyUsageView usage = c.blocked ? DailyUsageView(DailyLimitScope::device, 0) : DailyUsageView();
        const ConversationScreenProps props = conversationScreenProps({.fields = c.fields, .usage = usage});
        EXPECT_EQ(props.composerShown, c.composerShown) << c.name;
        EXPECT_EQ(props.focusActionsAvailable, c.focusActions) << c.name;
        EXPECT_EQ(props.composer.enabled, c.composerEnabled) << c.name;
    }
}

TEST(ConversationScreenProps, AProfileEditShowsItsDraftItsErrorAndNoDailyTime)
{
    // A recording with live words during an edit: the state in which the message's listening text
    // could leak into the profile answer.
    ConversationScreenFields fields = withState(ConversationStatus::listening, SpeechInputFeedback::none,
                                                ComposerMode::recording, ProfileEdit::level);
    fields.sessionState.text = QStringLiteral("live words");
    fields.profileEdit.error = QStringLiteral("Your details couldn't be saved");
    fields.profileEdit.selectedLevel = EnglishLevel::advanced;
    // Both drafts and 300 seconds of usage are passed in. The edit must pick its own draft and
    // hide the live words and the remaining time.
    const ConversationScreenProps editing = conversationScreenProps({.fields = fields,
                                                                     .messageDraft = QStringLiteral("message"),
                                                                     .profileDraft = QStringLiteral("answer"),
                                                                     .usage = DailyUsageView(std::nullopt, 300)});
    EXPECT_EQ(editing.composer.draft, QStringLiteral("answer"));
    EXPECT_EQ(editing.composer.errorText, fields.profileEdit.error);
    EXPECT_EQ(editing.composer.listeningText, std::nullopt);
    EXPECT_EQ(editing.composer.usage.remainingSeconds(), std::nullopt);
    EXPECT_EQ(editing.history.profileEdit, ProfileEdit::level);
    EXPECT_EQ(editing.history.selectedLevel, EnglishLevel::advanced);

    // Just the edit kind is reset, while the error and the live words stay in the fields. The
    // error must vanish because it belongs to an edit, and the words must now appear.
    fields.profileEdit.edit = ProfileEdit::none;
    const ConversationScreenProps messaging = conversationScreenProps(
        {.fields = fields, .messageDraft = QStringLiteral("message"), .usage = DailyUsageView(std::nullopt, 300)});
    EXPECT_EQ(messaging.composer.draft, QStringLiteral("message"));
    EXPECT_EQ(messaging.composer.errorText, std::nullopt);
    EXPECT_EQ(messaging.composer.listeningText, QStringLiteral("live words"));
    EXPECT_EQ(messaging.composer.usage.remainingSeconds(), 300);
}

TEST(ConversationScreenProps, TheHistoryGetsTheTurnInFlightTheFailureClassAndTheCurrentLanguagesTranslations)
{
    ConversationScreenFields fields = withState(ConversationStatus::failed);
    fields.sessionState.text = QStringLiteral("Is it far?");
    fields.sessionState.canRetry = false;
    // The failure is stored as an exception pointer, and the history receives the class taken from
    // it, here timeout.
    fields.sessionState.failure = std::make_exception_ptr(TutorReplyFailure(TutorReplyFailureClass::timeout));
    fields.translations.learnerLanguageTag = QStringLiteral("de");
    // Two languages hold a text under the same key. The learner's tag is de, so the history must
    // receive the single map with Hallo and nothing from pl.
    fields.translations.staticTexts
        = {{"pl", {{"greeting-translation", "Cześć"}}}, {"de", {{"greeting-translation", "Hallo"}}}};
    // One seeded flag must mark all translations as failed, although a good static translation is
    // present.
    fields.seeded.replyTranslationError = true;
    const ConversationScreenProps props = conversationScreenProps({.fields = fields, .training = true});
    EXPECT_EQ(props.history.sessionState.status, HistoryTurnStatus::failed);
    EXPECT_EQ(props.history.sessionState.text, QStringLiteral("Is it far?"));
    EXPECT_EQ(props.history.sessionState.failureClass, TutorReplyFailureClass::timeout);
    EXPECT_FALSE(props.history.sessionState.canRetry);
    EXPECT_FALSE(props.history.mainConversation);
    EXPECT_TRUE(props.history.allTranslationsFailed);
    EXPECT_EQ(props.history.staticTranslations, (QHash<QString, QString>{{"greeting-translation", "Hallo"}}));

    // Replaces the whole session state, so the failure from above is gone. Speaking means that the
    // turn is already settled: the history must see idle and an empty text even though the state
    // still holds one.
    fields.sessionState = ConversationState{.status = ConversationStatus::speaking, .text = QStringLiteral("spoken")};
    const ConversationScreenProps speaking = conversationScreenProps({.fields = fields});
    EXPECT_EQ(speaking.history.sessionState.status, HistoryTurnStatus::idle);
    EXPECT_EQ(speaking.history.sessionState.text, QString()) << "no learner text stands below a settled turn";
}

} // namespace
} // namespace kelmora::test
