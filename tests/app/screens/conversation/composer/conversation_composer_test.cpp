/*
 * Runs the real composer widget in a stage window and checks what a user or a screen reader meets
 * in each state. The fixture plays the owning screen: it keeps the current props, and when the
 * field reports a new draft it stores the text and applies the props again, so typing makes a full
 * round trip. Tests call show() once, then move the same composer on through apply(), which also
 * exercises the change from one state to the next. Both pump frames, so geometry and visibility
 * are settled when they are read.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/surfaces/send_button.h"
#include "app/screens/conversation/composer/composer_text_field.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// A composer driven as the screen drives it: every draft change comes back in the props.
class ComposerWidget : public ::testing::Test {
protected:
    // Must run before apply() or leadingId(), which use the composer pointer set here. The width
    // of 1000 is the wide case; tests of narrow layouts resize the widget afterwards.
    ConversationComposer* show(ConversationComposerProps props)
    {
        props_ = props;
        composer = new ConversationComposer(props, actions(), stage.window());
        composer->setGeometry(40, 200, 1000, 300);
        stage.show();
        pumpFrames(stage.frames());
        return composer;
    }

    // Replaces the props whole, so a field left out falls back to its default. A test that wants
    // to keep the draft has to pass it again.
    void apply(ConversationComposerProps props)
    {
        props_ = props;
        composer->apply(props);
        pumpFrames(stage.frames());
    }

    // The callbacks read the fixture when they run, not when they are made, so sent records the
    // draft in props_ at the moment of the press.
    ConversationComposerActions actions()
    {
        return {.microphone = [this] { ++microphonePresses; },
                .send = [this] { sent.append(props_.draft); },
                .cancelProfileEdit = [this] { ++cancels; },
                .draftChanged =
                    [this](const QString& text) {
                        // Stored before the composer is updated, as apply() is given props_. In
                        // the other order it would get the old draft back and undo the typing. No
                        // frames are pumped here, because this runs inside the field's own change
                        // notification.
                        props_.draft = text;
                        composer->apply(props_);
                    }};
    }

    QString leadingId() const { return ui::elementTagsOf(composer->leadingControl()).first()->spec().id; }

    ComponentStage stage;
    // Null until show() has run. The screenshot test builds its own composers and leaves this
    // unset.
    ConversationComposer* composer = nullptr;
    // Stands for the owner's state: an expectation on props_.draft proves that the change was
    // reported, not merely drawn in the field.
    ConversationComposerProps props_;
    int microphonePresses = 0;
    int cancels = 0;
    QStringList sent;
};

const DailyUsageView deviceLimit(DailyLimitScope::device, std::nullopt);

TEST_F(ComposerWidget, ModesShowTheirIdsControlsAndSend)
{
    // The field flag means the text field alone. While recording it is false even though the
    // composer still has a body, as the meter takes the field's place.
    struct Case {
        ConversationComposerProps props;
        const char* composerId;
        const char* leadingId;
        bool field;
        bool send;
    };
    const Case cases[] = {
        {{}, "composer-idle", "composer-mic-button", true, true},
        {{.mode = ComposerMode::transcribed}, "composer-idle", "composer-mic-button", true, true},
        {{.draft = "We went out", .mode = ComposerMode::transcribed},
         "composer-transcribed",
         "composer-rerecord-button",
         true,
         true},
        {{.mode = ComposerMode::recording}, "composer-recording", "composer-stop-recording", false, false},
        {{.mode = ComposerMode::processing}, "composer-processing", "composer-processing-control", false, false},
        {{.mode = ComposerMode::awaitingTranscript},
         "composer-awaiting-transcript",
         "composer-processing-control",
         false,
         true},
    };
    // One composer runs through all rows, so each row also checks that nothing of the row before
    // it remains.
    show({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composerId);
        apply(c.props);
        EXPECT_EQ(ui::elementTagsOf(composer->content()).first()->spec().id, QString::fromLatin1(c.composerId));
        // The content carries the id of the presented mode, so looking up the new id must lead to
        // that same widget.
        EXPECT_EQ(ui::find(stage.window(), QString::fromLatin1(c.composerId)), composer->content());
        EXPECT_EQ(leadingId(), QString::fromLatin1(c.leadingId));
        EXPECT_EQ(composer->fieldArea()->isVisible(), c.field);
        EXPECT_EQ(composer->sendButton()->isVisible(), c.send);
        // Only the transcribed text is sendable here.
        EXPECT_EQ(composer->sendButton()->isEnabled(), !c.props.draft.isEmpty());
    }
}

TEST_F(ComposerWidget, TypingFeedsTheDraftBackAndEnterSendsOnlyASendableDraft)
{
    show({});
    ComposerTextField* field = composer->field();
    composer->focusField();
    // The draft is still empty, so Enter has nothing to send and must not reach the send action.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
    QTest::keyClicks(field, QStringLiteral("Hi there"));
    EXPECT_EQ(props_.draft, QStringLiteral("Hi there"));
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    EXPECT_EQ(composer->counter()->plainText(), QStringLiteral("8 / 9,000 characters"));
    // Shift+Enter is the way to get a line break, since plain Enter sends.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("again"));
    EXPECT_EQ(props_.draft, QStringLiteral("Hi there\nagain"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    // Enter and the button send the same text. It appears twice because sending does not clear the
    // draft: the composer leaves that to its owner, and this fixture keeps it.
    EXPECT_EQ(sent, QStringList({QStringLiteral("Hi there\nagain"), QStringLiteral("Hi there\nagain")}));

    // A turn in flight: the field is disabled and Enter does nothing.
    apply({.enabled = false, .draft = QStringLiteral("Next")});
    EXPECT_FALSE(field->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(ComposerWidget, ClearEmptiesTheDraftAndLeavesTheCaretInTheField)
{
    show({});
    composer->focusField();
    QTest::keyClicks(composer->field(), QStringLiteral("Hi there"));
    QWidget* clear = ui::find(composer, QStringLiteral("composer-clear"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing goes through the draft callback like typing does; the frames let the button's
    // visibility follow before it is checked.
    pumpFrames(stage.frames());
    EXPECT_EQ(props_.draft, QString());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(composer->field()->hasFocus());
    // Typing on without another click shows that the caret really works, and the exact result
    // shows that nothing of "Hi there" was left behind.
    QTest::keyClicks(composer->field(), QStringLiteral("Again"));
    EXPECT_EQ(props_.draft, QStringLiteral("Again"));
}

TEST_F(ComposerWidget, OverTheLimitTheCounterTurnsRedAndNothingSends)
{
    // Exactly at the limit: the counter keeps its muted colour and the draft can still be sent.
    show({.draft = QString(9000, QLatin1Char('a'))});
    EXPECT_EQ(composer->counter()->plainText(), QStringLiteral("9,000 / 9,000 characters"));
    EXPECT_EQ(composer->counter()->textStyle().color, DesignTokens::color(Palette::mutedInk));
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    // The error widget exists from the start and is only hidden, so it can be found before the
    // limit is crossed.
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("composer-length-error"))->isVisible(), false);

    composer->focusField();
    // Moving the cursor also drops any selection, so the key adds a unit instead of replacing
    // text: 9000 + 1 = 9001.
    composer->field()->moveCursor(QTextCursor::End);
    QTest::keyClick(composer->field(), Qt::Key_B);
    EXPECT_EQ(props_.draft.size(), 9001);
    EXPECT_EQ(composer->counter()->plainText(), QStringLiteral("9,001 / 9,000 characters"));
    EXPECT_EQ(composer->counter()->textStyle().color, DesignTokens::color(Palette::errorRed));
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("composer-length-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->plainText(), QStringLiteral("The message is too long - shorten it"));
    // Enter takes a path of its own to the send action, so a disabled button alone does not prove
    // that it is blocked.
    QTest::keyClick(composer->field(), Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ComposerWidget, TheDailyLimitMakesEverythingInertAndDropsTheFocus)
{
    show({.draft = QStringLiteral("Almost sent")});
    composer->focusField();
    ASSERT_TRUE(composer->field()->hasFocus());
    // The draft is passed again so that only the limit changes. The field has to give up the focus
    // it held, or the caret would stay in a field that takes no text.
    apply({.draft = QStringLiteral("Almost sent"), .usage = deviceLimit});
    EXPECT_FALSE(composer->field()->hasFocus());
    // Read-only and not disabled: the draft stays readable, and a screen reader can still get its
    // value.
    EXPECT_TRUE(composer->field()->isReadOnly());
    EXPECT_TRUE(composer->field()->placeholderText().isEmpty());
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    EXPECT_EQ(composer->hint(), nullptr);
    EXPECT_FALSE(composer->microphone()->look().interactive);
    QTest::mouseClick(composer->microphone(), Qt::LeftButton);
    EXPECT_EQ(microphonePresses, 0);
    EXPECT_TRUE(composer->timeLeft()->isVisible());
    // The limit was given without a second value, and the label still reads 0 min.
    EXPECT_EQ(composer->timeLeft()->label()->plainText(), QStringLiteral("Left today: 0 min"));

    const AccessibleReading value = readAccessible(composer->field());
    EXPECT_EQ(value.identifier, QStringLiteral("chat-input-value"));
    EXPECT_EQ(value.name, QStringLiteral("Message field unavailable - daily conversation limit"));
    EXPECT_EQ(value.value, QStringLiteral("Almost sent"));
    // Assistive tools set text through this interface and not by keys, so the limit has to hold on
    // this route as well.
    QAccessible::queryAccessibleInterface(composer->field())->setText(QAccessible::Value, QStringLiteral("Sneaked in"));
    EXPECT_EQ(props_.draft, QStringLiteral("Almost sent"));
    // The clear button stays usable while the draft is editable.
    QTest::mouseClick(composer->clearButton(), Qt::LeftButton);
    EXPECT_EQ(props_.draft, QString());
}

TEST_F(ComposerWidget, AccessibilitySetsTheDraftWhileInputIsEnabled)
{
    show({});
    const AccessibleReading value = readAccessible(composer->field());
    EXPECT_EQ(value.name, QStringLiteral("Write a message…"));
    QAccessible::queryAccessibleInterface(composer->field())
        ->setText(QAccessible::Value, QStringLiteral("Set by a reader"));
    EXPECT_EQ(props_.draft, QStringLiteral("Set by a reader"));
    // The caret ends up behind the new text, so typing would go on from there and not in front of
    // it.
    EXPECT_EQ(composer->field()->textCursor().position(), props_.draft.size());
    EXPECT_EQ(readAccessible(composer->field()).value, QStringLiteral("Set by a reader"));
    EXPECT_EQ(readAccessible(composer->sendButton()).name, QStringLiteral("Send message"));
    EXPECT_TRUE(composer->clearButton()->isVisible());
    apply({.enabled = false, .draft = QStringLiteral("Set by a reader")});
    // The same call that worked a moment ago must now be ignored, as the field is disabled while a
    // turn is in flight.
    QAccessible::queryAccessibleInterface(composer->field())->setText(QAccessible::Value, QStringLiteral("Too late"));
    EXPECT_EQ(props_.draft, QStringLiteral("Set by a reader"));
}

TEST_F(ComposerWidget, MicrophoneLabelsAndPressesFollowTheControl)
{
    // The visible label and the spoken name are kept apart because they may differ: "Start
    // recording" is read out as "Press to speak".
    struct Case {
        ConversationComposerProps props;
        const char* label;
        const char* spoken;
        bool acts;
    };
    // The row with the error has to stay last, since the check after the loop looks for the error
    // text it leaves on the composer.
    const Case cases[] = {
        {{}, "Start recording", "Press to speak", true},
        {{.mode = ComposerMode::recording}, "Stop recording", "Stop recording", true},
        {{.mode = ComposerMode::processing}, "Recognizing speech", "Speech recognition in progress", false},
        {{.draft = "Text", .mode = ComposerMode::transcribed}, "Record again", "Record again", true},
        {{.mode = ComposerMode::recording, .errorText = "The microphone stopped"},
         "Record again",
         "Record again",
         true},
    };
    show({});
    for (const Case& c : cases) {
        apply(c.props);
        // Counted from zero for each row, so a press that acts gives exactly 1 and an inert
        // control gives 0.
        microphonePresses = 0;
        EXPECT_EQ(composer->microphone()->label()->plainText(), QString::fromUtf8(c.label));
        // This key belongs to the microphone itself and differs from the id of the control around
        // it, which is composer-stop-recording while recording. The string_view makes the
        // comparison go by characters and not by pointer.
        EXPECT_EQ(ui::keyTagOf(composer->microphone())->key(),
                  c.label == std::string_view("Record again") ? QStringLiteral("composer-rerecord-button")
                                                              : QStringLiteral("chat-microphone"));
        // The control a key presses is the node a screen reader meets; while nothing can be
        // pressed the live region around it speaks.
        QWidget* node = c.acts ? static_cast<QWidget*>(composer->microphone()) : composer->leadingControl();
        EXPECT_EQ(readAccessible(node).name, QString::fromUtf8(c.spoken));
        // Only one of the two nodes may speak: the microphone is hidden from screen readers just
        // when the region around it takes over.
        EXPECT_EQ(ui::isHiddenFromAccessibility(composer->microphone()), !c.acts);
        QTest::mouseClick(composer->microphone(), Qt::LeftButton);
        EXPECT_EQ(microphonePresses, c.acts ? 1 : 0) << c.label;
    }
    auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("composer-stt-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->plainText(), QStringLiteral("The microphone stopped"));
}

TEST_F(ComposerWidget, RowKeepsTheFieldsHeightWhileTheFieldIsReplacedForTheSameDraft)
{
    const QString draft = QStringLiteral("One line\nTwo lines\nThree lines\nFour lines");
    show({.draft = draft});
    const int fieldHeight = composer->fieldArea()->height();
    // Four lines must make the field taller than the minimum; otherwise a row that forgot the
    // height would pass too.
    ASSERT_GT(fieldHeight, ConversationComposer::minimumRowHeight);
    apply({.draft = draft, .mode = ComposerMode::processing});
    // The field is gone from view, but the row keeps its height, so the layout does not jump while
    // the same draft waits.
    EXPECT_EQ(composer->mainRow()->height(), fieldHeight);
    // The remembered height belongs to one draft. Another text drops it, and the row's minimum
    // falls back to the constant.
    apply({.draft = QStringLiteral("Other"), .mode = ComposerMode::processing});
    EXPECT_EQ(composer->rowMinimumHeight(), ConversationComposer::minimumRowHeight);
}

TEST_F(ComposerWidget, AnEditThatKeepsTheFieldsHeightIsRememberedForTheRerecording)
{
    show({.draft = QStringLiteral("One line\nTwo lines\nThree lines\nFour lines")});
    const int fieldHeight = composer->fieldArea()->height();
    ASSERT_GT(fieldHeight, ConversationComposer::minimumRowHeight);
    composer->focusField();
    // The extra letter lengthens the last line without adding one, so the draft changes while the
    // height does not. A height noted only when the field is resized would still belong to the old
    // draft, and the row would shrink.
    QTest::keyClick(composer->field(), Qt::Key_S);
    pumpFrames(stage.frames());
    // Also confirms that focusField() left the caret at the end, on which the next steps depend.
    ASSERT_EQ(props_.draft, QStringLiteral("One line\nTwo lines\nThree lines\nFour liness"));
    ASSERT_EQ(composer->fieldArea()->height(), fieldHeight);
    apply({.draft = props_.draft, .mode = ComposerMode::processing});
    EXPECT_EQ(composer->mainRow()->height(), fieldHeight);
}

TEST_F(ComposerWidget, ListeningStandsBesideTheMeterOrUnderItWhereTheRowIsNarrow)
{
    struct Case {
        int width;
        bool beside;
    };
    // The meter is 156 wide; 300 leaves its body less than meter, gap and "Listening…".
    const Case cases[] = {{1000, true}, {300, false}};
    show({.mode = ComposerMode::recording});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Only the width changes. The frames must run before the boxes are read, as the choice
        // between beside and below follows from the new width.
        composer->resize(c.width, composer->height());
        pumpFrames(stage.frames());
        const QWidget* meter = ui::find(stage.window(), QStringLiteral("composer-meter"));
        const auto* listening
            = static_cast<const ui::TextView*>(ui::find(stage.window(), QStringLiteral("composer-recording-status")));
        ASSERT_TRUE(meter && listening);
        // Both boxes are mapped to the window, so they can be compared even if the widgets have
        // different parents.
        const QRect meterBox(meter->mapTo(stage.window(), QPoint()), meter->size());
        const QRect textBox(listening->mapTo(stage.window(), QPoint()), listening->size());
        // Whole, never broken or cut.
        EXPECT_EQ(textBox.width(), listening->sizeHint().width());
        EXPECT_GE(composer->mainRow()->mapTo(stage.window(), QPoint(composer->mainRow()->width(), 0)).x(),
                  textBox.right());
        if (c.beside) {
            // QRect::right() is the last pixel inside, so 1 is added to reach the first one
            // outside. A meter 156 wide starting at 100 has right() = 255, and the text begins at
            // 256 plus the gap.
            EXPECT_EQ(textBox.left(), meterBox.right() + 1 + ConversationComposer::rowGap);
            EXPECT_EQ(textBox.center().y(), meterBox.center().y());
        } else {
            EXPECT_EQ(textBox.left(), meterBox.left());
            // Counted the same way downwards: the first row of pixels below the meter, then a gap
            // of 4.
            EXPECT_EQ(textBox.top(), meterBox.bottom() + 1 + 4);
        }
    }
}

TEST_F(ComposerWidget, AFieldTooNarrowForItsHintEndsItInAnEllipsisOnItsOneLine)
{
    show({.draft = QString()});
    // Kept from the wide state, to compare with once the field has been narrow and wide again.
    const QString whole = composer->field()->placeholderText();
    ASSERT_FALSE(whole.isEmpty());
    // A phone's width leaves the field less than its hint: Qt would wrap it past the field.
    composer->resize(300, composer->height());
    pumpFrames(stage.frames());
    const QString narrow = composer->field()->placeholderText();
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    // An ellipsis at the end does not prove that the hint fits, so its width in pixels is measured
    // against the visible part of the field.
    EXPECT_LE(composer->field()->fontMetrics().horizontalAdvance(narrow), composer->field()->viewport()->width());

    composer->resize(1000, composer->height());
    pumpFrames(stage.frames());
    // The full hint must be shortened anew for each width; shortening the text already on show
    // could never bring the rest back.
    EXPECT_EQ(composer->field()->placeholderText(), whole) << "a wider field shows it whole again";
}

TEST_F(ComposerWidget, NameEditHasItsFooterPlaceholderAndErrorId)
{
    show({.draft = QString(),
          .profileEdit = ProfileEdit::name,
          .errorText = QStringLiteral("Your name couldn't be read.")});
    EXPECT_EQ(composer->field()->placeholderText(), QStringLiteral("Answer in English, e.g. “My name is Emma”…"));
    EXPECT_NE(ui::find(stage.window(), QStringLiteral("profile-composer-footer")), nullptr);
    QWidget* error = findElement(stage.window(), QStringLiteral("profile-error-name"));
    ASSERT_NE(error, nullptr);
    // Both positions are relative to a parent, so this holds only while the error and the row
    // share one. The gap below the row is 10 pixels.
    EXPECT_EQ(error->y(), composer->mainRow()->geometry().bottom() + 1 + 10);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("composer-char-counter"))->isVisible(), false);
    auto* hint = qobject_cast<ui::TextView*>(composer->hint());
    ASSERT_NE(hint, nullptr);
    // The draft is empty here, so the request to check the text comes from the error alone.
    EXPECT_EQ(hint->plainText(),
              QStringLiteral("Check the text before sending - you can correct it or record it again."));
    QTest::mouseClick(findElement<ActionButton>(stage.window(), QStringLiteral("profile-edit-cancel")), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // Outside a dock the composer brings its own card.
    EXPECT_NE(composer->ownDockCard(), nullptr);
    EXPECT_EQ(composer->ownDockCard()->surface()->geometry().left(), 48);
    // Everything but insideDock falls back to its default, so the profile edit ends as well. The
    // card goes, and the content must survive it by moving directly under the composer.
    apply({.insideDock = true});
    EXPECT_EQ(composer->ownDockCard(), nullptr);
    EXPECT_EQ(composer->content()->parentWidget(), composer);
}

TEST_F(ComposerWidget, Screenshot)
{
    // All states stand in one column for a single picture, so the fixture's show() and its
    // composer pointer are not used.
    auto* column = new QWidget(stage.window());
    auto* layout = new QVBoxLayout(column);
    const ConversationComposerProps states[] = {
        {.draft = "I goed to the market yesterday and buyed some apples.",
         .mode = ComposerMode::transcribed,
         .usage = DailyUsageView(std::nullopt, 5 * 60)},
        {.mode = ComposerMode::recording, .listeningText = QStringLiteral("I went")},
        {.draft = QString(9001, QLatin1Char('a')).left(9001)},
        {.draft = "Blocked", .usage = deviceLimit},
        {.profileEdit = ProfileEdit::name, .errorText = QStringLiteral("Your name couldn't be read.")},
    };
    // The actions are empty, which is enough for composers that are only drawn and never pressed.
    for (const ConversationComposerProps& props : states)
        layout->addWidget(new ConversationComposer(props, {}, column));
    // Takes up the spare height, so the composers keep their own heights at the top instead of
    // being stretched.
    layout->addStretch();
    column->setGeometry(0, 0, 1440, 1004);
    stage.show();
    pumpFrames(stage.frames());
    EXPECT_FALSE(saveScreenshot(column, QStringLiteral("conversation-composer")).isEmpty());
}

} // namespace
} // namespace kelmora::test
