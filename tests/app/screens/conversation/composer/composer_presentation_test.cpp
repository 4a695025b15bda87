/*
 * Checks composerPresentationOf, which turns the composer's props into what the widget should
 * show: the presented mode, the leading control, send, hint, counter and field border. No widget
 * or event loop is involved; tables of props go in and fields of the result are compared. The
 * tables matter most where several props compete, such as an error during recording or a daily
 * limit during a profile edit, because they fix which one wins.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/screens/conversation/composer/composer_presentation.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Leading = ComposerLeadingControl;
using Mode = ComposerMode;

// A reached limit with a scope and no second value. The tables below combine it with other props
// to see which of them it overrides.
const DailyUsageView deviceLimit(DailyLimitScope::device, std::nullopt);

// Each 'a' is one UTF-16 unit, so the string's size() equals count and the limit can be hit
// exactly.
QString units(qsizetype count)
{
    return QString(count, QLatin1Char('a'));
}

TEST(ComposerPresentation, ControlsFollowThePresentedModeAndTheHintTheRealOne)
{
    // The presented mode is stated apart from props.mode because the two may differ, and visualId
    // follows the presented one. The name only labels a failure.
    struct Case {
        const char* name;
        ConversationComposerProps props;
        Mode presented;
        Leading leading;
        bool showBody;
        bool showSend;
        bool sendEnabled;
        ComposerHint hint;
        const char* visualId;
    };
    // A transcribed mode with an empty draft is presented as idle, yet its hint is still review,
    // since the hint follows the real mode. An error turns the leading control into rerecord, even
    // while recording. Send is hidden while recording or processing, but stays visible and
    // disabled while the transcript is awaited. A reached limit disables send and removes the
    // hint, except in a profile edit, where the draft "Emma" can still be sent.
    const Case cases[] = {
        {"idle, empty", {}, Mode::idle, Leading::microphone, true, true, false, ComposerHint::idle, "composer-idle"},
        {"idle with text",
         {.draft = "Hello"},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         true,
         ComposerHint::idle,
         "composer-idle"},
        {"blank draft",
         {.draft = "  \n "},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         false,
         ComposerHint::idle,
         "composer-idle"},
        {"transcribed, empty draft",
         {.mode = Mode::transcribed},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         false,
         ComposerHint::review,
         "composer-idle"},
        {"transcribed",
         {.draft = "Hi", .mode = Mode::transcribed},
         Mode::transcribed,
         Leading::rerecord,
         true,
         true,
         true,
         ComposerHint::review,
         "composer-transcribed"},
        {"recording",
         {.mode = Mode::recording},
         Mode::recording,
         Leading::stopRecording,
         true,
         false,
         false,
         ComposerHint::recording,
         "composer-recording"},
        {"recording with an error",
         {.mode = Mode::recording, .errorText = "No microphone"},
         Mode::recording,
         Leading::rerecord,
         true,
         false,
         false,
         ComposerHint::recording,
         "composer-recording"},
        {"processing",
         {.draft = "Hi", .mode = Mode::processing},
         Mode::processing,
         Leading::processing,
         false,
         false,
         false,
         ComposerHint::processing,
         "composer-processing"},
        {"awaiting the transcript",
         {.draft = "Hi", .mode = Mode::awaitingTranscript},
         Mode::awaitingTranscript,
         Leading::processing,
         false,
         true,
         false,
         ComposerHint::awaitingTranscript,
         "composer-awaiting-transcript"},
        {"turn in flight",
         {.enabled = false, .draft = "Hi"},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         false,
         ComposerHint::idle,
         "composer-idle"},
        {"limit reached",
         {.draft = "Hi", .usage = deviceLimit},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         false,
         ComposerHint::none,
         "composer-idle"},
        {"profile edit ignores the limit",
         {.draft = "Emma", .profileEdit = ProfileEdit::name, .usage = deviceLimit},
         Mode::idle,
         Leading::microphone,
         true,
         true,
         true,
         ComposerHint::idle,
         "composer-idle"},
        {"profile edit processing",
         {.mode = Mode::processing, .profileEdit = ProfileEdit::name},
         Mode::processing,
         Leading::processing,
         false,
         false,
         false,
         ComposerHint::none,
         "composer-processing"},
        {"profile edit with an error",
         {.profileEdit = ProfileEdit::name, .errorText = "Try again"},
         Mode::idle,
         Leading::rerecord,
         true,
         true,
         false,
         ComposerHint::review,
         "composer-idle"},
    };
    for (const Case& c : cases) {
        // Names the failing row, as the expectations below are shared by all of them.
        SCOPED_TRACE(c.name);
        const ComposerPresentation shown = composerPresentationOf(c.props);
        EXPECT_EQ(shown.presentedMode, c.presented);
        EXPECT_EQ(shown.leading, c.leading);
        EXPECT_EQ(shown.showBody, c.showBody);
        EXPECT_EQ(shown.showSend, c.showSend);
        EXPECT_EQ(shown.sendEnabled, c.sendEnabled);
        EXPECT_EQ(shown.hint, c.hint);
        EXPECT_EQ(shown.visualId, QString::fromLatin1(c.visualId));
    }
}

TEST(ComposerPresentation, TheMessageLimitCountsTrimmedUnits)
{
    // The counter is the trimmed length, the same number that decides tooLong, so the figure shown
    // and the verdict cannot disagree.
    struct Case {
        QString draft;
        bool tooLong;
        bool sendEnabled;
        qsizetype counter;
        QRgb border;
    };
    // The limit is inclusive: 9000 units pass and 9001 do not. The second row holds 2 + 9000 + 2 =
    // 9004 raw units and still passes, because the blanks at both ends are trimmed before
    // counting. In the last row 8999 + 2 = 9001, so one emoji is enough to cross the limit.
    const Case cases[] = {
        {units(9000), false, true, 9000, Palette::controlBorder},
        {QStringLiteral("  ") + units(9000) + QStringLiteral("\n "), false, true, 9000, Palette::controlBorder},
        {units(9001), true, false, 9001, Palette::errorRed},
        // A surrogate pair counts as two units.
        {units(8999) + QString::fromUtf8("😀"), true, false, 9001, Palette::errorRed},
    };
    for (const Case& c : cases) {
        const ComposerPresentation shown = composerPresentationOf({.draft = c.draft});
        EXPECT_EQ(shown.tooLong, c.tooLong) << c.counter;
        EXPECT_EQ(shown.sendEnabled, c.sendEnabled) << c.counter;
        EXPECT_EQ(shown.counterLength, c.counter);
        EXPECT_EQ(shown.fieldBorder, c.border);
    }
    // The name edit has no message limit and no counter.
    const ComposerPresentation name = composerPresentationOf({.draft = units(9001), .profileEdit = ProfileEdit::name});
    // These 9001 units would block a message, so the result depends on the profile edit alone and
    // not on the length.
    EXPECT_FALSE(name.tooLong);
    EXPECT_EQ(name.counterLength, std::nullopt);
}

TEST(ComposerPresentation, CounterReadsTheLiveTranscriptOnlyWhileTheSessionListens)
{
    struct Case {
        ConversationComposerProps props;
        std::optional<qsizetype> counter;
    };
    // The lengths are chosen so that the source of the count shows: "Old draft" has 9 units, while
    // " live words " has 12 and trims to 10. Recording with no live text gives no counter at all
    // and does not fall back to 9. Live text left over in processing is ignored, and a blank draft
    // yields no counter where a 0 might be expected.
    const Case cases[] = {
        {{.draft = "Old draft", .mode = Mode::recording, .listeningText = QStringLiteral(" live words ")}, 10},
        {{.draft = "Old draft", .mode = Mode::recording}, std::nullopt},
        {{.draft = "Old draft", .mode = Mode::processing, .listeningText = QStringLiteral("live")}, std::nullopt},
        {{.draft = "Old draft", .mode = Mode::awaitingTranscript}, std::nullopt},
        {{.draft = "   "}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composerPresentationOf(c.props).counterLength, c.counter) << c.props.draft.toStdString();
}

TEST(ComposerPresentation, MicrophoneIsInertWhileBlockedBusyOrRecognising)
{
    // Here acting means that a press does something, which includes stopping a recording.
    struct Case {
        ConversationComposerProps props;
        bool acts;
    };
    // Both limit scopes, device and service, block the microphone just as enabled = false does.
    // The last row shows an error winning over a busy mode: awaiting a transcript would make the
    // control inert, but after a failure it must act so that the user can record again.
    const Case cases[] = {
        {{}, true},
        {{.mode = Mode::recording}, true},
        {{.enabled = false}, false},
        {{.usage = deviceLimit}, false},
        {{.usage = DailyUsageView(DailyLimitScope::service, std::nullopt)}, false},
        {{.mode = Mode::processing}, false},
        {{.mode = Mode::awaitingTranscript, .errorText = "Failed"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composerPresentationOf(c.props).microphoneActs, c.acts) << memberName(c.props.mode).toStdString();
}

TEST(ComposerPresentation, FieldBorderByCase)
{
    struct Case {
        ConversationComposerProps props;
        QRgb border;
    };
    // The rows with two causes fix the order of precedence: a draft over the length limit stays
    // red even at the daily limit, and the daily limit in turn replaces the training colour. An
    // error text reddens the border only in a profile edit; a failed dictation leaves the ordinary
    // border, as the draft itself is not at fault.
    const Case cases[] = {
        {{}, Palette::controlBorder},
        {{.training = true}, Palette::trainingBorder},
        {{.training = true, .usage = deviceLimit}, Palette::hairline},
        {{.draft = units(9001), .usage = deviceLimit}, Palette::errorRed},
        {{.profileEdit = ProfileEdit::name, .errorText = "Unreadable"}, Palette::errorRed},
        {{.errorText = "Dictation failed"}, Palette::controlBorder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composerPresentationOf(c.props).fieldBorder, c.border);
}

} // namespace
} // namespace kelmora::test
