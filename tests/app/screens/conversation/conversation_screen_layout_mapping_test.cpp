/*
 * Checks how the conversation screen's fields, screen props, tutor, texts and configuration are
 * turned into layout props. The fixture supplies the same tutor, configuration and practice
 * sentence to each call, so a test varies just the fields, the training flag and the screen props.
 * The returned props are plain values that the tests read directly, without building a widget.
 * Together the tests cover the dock, the header and the composer's error line.
 */
#include "app/screens/conversation/conversation_screen_layout_mapping.h"
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class ConversationScreenLayoutMapping : public ::testing::Test {
protected:
    ConversationScreenLayoutMapping() { loadAppSharedEnglishTexts(); }

    // The practice sentence is passed even when training is false. A main conversation that shows
    // no sentence therefore proves that the mapping dropped it, not that none was supplied.
    ConversationScreenLayoutProps map(const ConversationScreenFields& fields, bool training,
                                      const ConversationScreenProps& screen = {}) const
    {
        return conversationScreenLayoutProps({.screen = screen,
                                              .fields = fields,
                                              .texts = *english,
                                              .tutor = Tutor{.id = QStringLiteral("mila")},
                                              .training = training,
                                              .trainingSentence = QStringLiteral("I went home."),
                                              .configuration = configuration});
    }

    std::shared_ptr<const AppLocalizations> english{AppLocalizations::delegate.load(Locale(QStringLiteral("en")))};
    UserConfiguration configuration{.currentEnglishDialect = EnglishDialect::uk,
                                    .userProfile = UserProfile{.name = QStringLiteral("Ola")}};
};

TEST_F(ConversationScreenLayoutMapping, TheFocusRowAndThePractisedSentenceFollowTheConversationAndTheEdit)
{
    struct Case {
        const char* name;
        bool training;
        ProfileEdit edit;
        bool focusRow;
        bool sentence;
    };
    // The focus row needs both no training and no profile edit, while the sentence depends on
    // training alone. With training true and a name edit open, the row is absent but the sentence
    // stays.
    const QList<Case> cases{
        {"main conversation", false, ProfileEdit::none, true, false},
        {"main conversation, editing the name", false, ProfileEdit::name, false, false},
        {"practice", true, ProfileEdit::none, false, true},
        {"practice, editing the name", true, ProfileEdit::name, false, true},
    };
    for (const Case& c : cases) {
        ConversationScreenFields fields;
        fields.profileEdit.edit = c.edit;
        // Set in each case, so an absent focus row shows that an open menu does not bring the row
        // back.
        fields.modeMenuOpen = true;
        ConversationScreenProps screen;
        screen.focusActionsAvailable = true;
        const ConversationScreenLayoutProps props = map(fields, c.training, screen);
        EXPECT_EQ(props.surface.dock.focusRow.has_value(), c.focusRow) << c.name;
        // The row is an optional, so it may be read just in the case that produces one. The
        // has_value check above has already reported a wrong presence.
        if (props.surface.dock.focusRow) {
            EXPECT_TRUE(props.surface.dock.focusRow->actionsAvailable) << c.name;
            EXPECT_TRUE(props.surface.dock.focusRow->menuOpen) << c.name;
        }
        EXPECT_EQ(props.surface.dock.trainingSentence.has_value(), c.sentence) << c.name;
        EXPECT_EQ(props.surface.dock.training, c.training) << c.name;
    }
}

TEST_F(ConversationScreenLayoutMapping, TheHeaderShowsTheStoredProfileAndTheScreensMenus)
{
    ConversationScreenFields fields;
    fields.profileOpen = true;
    fields.finishOpen = true;
    fields.seeded.voiceName = QStringLiteral("Ava");

    const ConversationHeaderProps header = map(fields, false).surface.header;

    EXPECT_EQ(header.tutor.id, QStringLiteral("mila"));
    EXPECT_EQ(header.profile.name, QStringLiteral("Ola"));
    EXPECT_EQ(header.configuration.currentEnglishDialect, EnglishDialect::uk);
    EXPECT_TRUE(header.profileMenuOpen);
    EXPECT_TRUE(header.finishConfirmOpen);
    // No field asked for this confirmation. It must stay closed while the finish confirmation, set
    // above, is open.
    EXPECT_FALSE(header.clearConfirmOpen);
    EXPECT_EQ(header.seededVoiceName, QStringLiteral("Ava"));
}

TEST_F(ConversationScreenLayoutMapping, AMissedDictationShowsItsLineUnderTheMessageButNotOverAProfileError)
{
    ConversationScreenFields fields;
    fields.sessionState.speechFeedback = SpeechInputFeedback::noSpeech;
    EXPECT_EQ(map(fields, false).surface.dock.composer.errorText, english->conversationSpeechRecognitionError());
    // A missed dictation without a stored error belongs to the composer line, so it must not also
    // raise the setup failure.
    EXPECT_EQ(map(fields, false).dictationSetupFailure, std::nullopt);

    // The speech feedback from above is still set, so two messages now compete for one line. The
    // error already in the screen props has to win during the edit.
    fields.profileEdit.edit = ProfileEdit::name;
    ConversationScreenProps screen;
    screen.composer.errorText = QStringLiteral("Say your name.");
    EXPECT_EQ(map(fields, false, screen).surface.dock.composer.errorText, QStringLiteral("Say your name."));
}

} // namespace
} // namespace kelmora::test
