/*
 * Checks the voice selection panel: consent for basic voices, sample playback, its one and two
 * column forms, the download how-to and the building of rows in long lists. Tests make properties
 * with props(), hand them to makePanel() and act through click(), which finds an element by id.
 * The panel does not keep the selection or the consent itself; the fixture's callbacks store them
 * in current and apply that again, as a page would. Playback is scripted: starts, stops,
 * selections and confirmations land in one event list, so their order can be compared. Rows and
 * scrolling are reached through the row keys and the scroll controller, which the panel shares
 * with the fixture.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/setup/voice_selection/voice_download_callout.h"
#include "app/screens/setup/voice_selection/voice_download_section.h"
#include "app/screens/setup/voice_selection/voice_list_frame.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "app/screens/setup/voice_selection/voice_selection_panel.h"
#include "app/speech/output/voice_preview_session.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/shared_completion.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/scroll_bars.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Defaults to a female en-US voice, so a test spells out locale and gender just where they matter.
SystemVoice voice(const char* id, const char* name, VoiceQuality quality, const char* locale = "en-US",
                  TutorVoiceGender gender = TutorVoiceGender::female)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(locale), gender, quality};
}

// One voice of each quality. The basic one is the one that needs consent, and the third has a
// locale outside both English US and English UK.
const SystemVoice ava = voice("ava.premium", "Ava (Premium)", VoiceQuality::premium);
const SystemVoice samantha = voice("samantha", "Samantha", VoiceQuality::basic);
const SystemVoice karen = voice("karen.enhanced", "Karen (Enhanced)", VoiceQuality::enhanced, "en-AU");

// Samantha and enough further voices that the list scrolls.
QList<SystemVoice> scrollingVoices()
{
    QList<SystemVoice> voices{samantha};
    // The name doubles as the id, which is enough because these names are all different.
    for (const char* name : {"Aria", "Bella", "Clara", "Dora", "Edda", "Fay"})
        voices.append(voice(name, name, VoiceQuality::basic));
    return voices;
}

// The preview session over a scripted start and stop: what was started and stopped, in order.
class ScriptedPreview {
public:
    QStringList events;
    // The failure for the next start alone. A test sets it before the click, and the start that
    // meets it clears it.
    std::exception_ptr nextFailure;
    // What a playback waits on. No test here completes it, so a started sample does not end by
    // itself and goes on until it is stopped.
    SharedCompletion<void> finished;
    std::shared_ptr<VoicePreviewSession> session = std::make_shared<VoicePreviewSession>(
        [this](QString, QString voiceId) -> QCoro::Task<VoicePreviewPlayback> {
            // Recorded before the failure is looked at, so a start that fails still leaves its
            // event.
            events.append(QStringLiteral("start:") + voiceId);
            // Taking the failure out and leaving null makes it work once: the retry after a failed
            // sample succeeds without further setup.
            if (std::exception_ptr failure = std::exchange(nextFailure, nullptr))
                std::rethrow_exception(failure);
            co_return VoicePreviewPlayback{finished};
        },
        [this]() -> QCoro::Task<void> {
            events.append(QStringLiteral("stop"));
            co_return;
        });
};

class VoiceSelectionPanelTest : public ::testing::Test {
protected:
    VoiceSelectionPanelTest() { loadAppSharedEnglishTexts(); }

    // Takes the properties as given and does not touch current. A test that changes them after
    // props() has to copy them into current itself if a later apply(current) is to keep the
    // change.
    VoiceSelectionPanel* makePanel(VoiceSelectionPanelProps props, QSize size = QSize(1440, 1004))
    {
        stage.window()->resize(size);
        // The panel belongs to the stage's window, while the scroll controller and the row keys
        // are passed by address and stay with the fixture, which is how tests look into them.
        panel = new VoiceSelectionPanel(preview.session, &scroll, &rowKeys, stage.window());
        panel->setGeometry(QRect(QPoint(), size));
        panel->apply(props);
        panel->show();
        stage.show();
        // Frames are pumped before returning so that tests measure a finished layout and not the
        // sizes from before the first pass.
        pumpFrames(stage.frames(), 2);
        return panel;
    }

    // Builds properties whose callbacks record what happened and also fills current with them.
    // Calling it again starts current afresh, so flags set for an earlier panel are gone.
    VoiceSelectionPanelProps props(QList<SystemVoice> voices, std::optional<QString> selected = std::nullopt)
    {
        VoiceSelectionPanelProps p;
        p.voices = std::move(voices);
        p.selectedVoiceId = std::move(selected);
        // Plays the part of the page: the new selection is stored and applied back. Without the
        // apply the panel would go on showing the old selection, and a test would see no change
        // after the click.
        p.onSelect = [this](const SystemVoice& chosen) {
            preview.events.append(QStringLiteral("select:") + chosen.id);
            current.selectedVoiceId = chosen.id;
            panel->apply(current);
        };
        // Each answer is appended, not just the last one kept, so a test can also tell that a
        // single click reported once.
        p.onBasicConsentChanged = [this](bool given) {
            consents.append(given);
            current.basicConsentGiven = given;
            panel->apply(current);
        };
        p.onOpenSettings = [this] { ++settingsOpened; };
        // Records the confirmation in the same list as starts and stops, which lets a test prove
        // that the stop came before it.
        p.onConfirm = [this]() -> QCoro::Task<void> {
            preview.events.append(QStringLiteral("confirm"));
            co_return;
        };
        current = p;
        return p;
    }

    // Returns null for an absent element, so tests also use it to check that something is not
    // there.
    QWidget* find(const char* id) { return ui::find(stage.window(), QString::fromUtf8(id)); }
    void click(const char* id)
    {
        QWidget* target = findElement(stage.window(), QString::fromUtf8(id));
        // An assertion in a helper returns from the helper alone; the test goes on after a missing
        // target, with the failure recorded.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        // Runs what the click has queued, such as playback tasks and deferred deletions, and then
        // the frames that lay out the result.
        runPendingEvents();
        pumpFrames(stage.frames(), 2);
    }

    // The stage goes first: the panel stops its sample on the way out.
    ScriptedPreview preview;
    // The controller and the row keys are handed to the panel by address. Declared before the
    // stage, they are destroyed after it and so after a panel that is still in its window.
    VoiceScrollController scroll;
    VoiceRowKeys rowKeys;
    ComponentStage stage;
    // The properties last meant for the panel. Tests change single fields here and apply the whole
    // again, so a callback missing from it would be lost at the next apply.
    VoiceSelectionPanelProps current;
    // Not cleared when a test deletes the panel; makePanel() sets it again. It starts as null, so
    // deleting it before the first panel does nothing.
    VoiceSelectionPanel* panel = nullptr;
    QList<bool> consents;
    int settingsOpened = 0;
};

TEST_F(VoiceSelectionPanelTest, BasicVoiceStaysDimmedGoldUntilTheConsentIsChecked)
{
    // Samantha is basic and already selected, so the panel opens in the state that asks for
    // consent.
    makePanel(props({ava, samantha}, samantha.id));
    ActionButton* confirm = findElement<ActionButton>(stage.window(), QStringLiteral("confirm-female-voice"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(confirm->props().goldWhenDisabled);
    // The dimming is a graphics effect on the button. Once the consent is given the effect has to
    // be gone altogether, not merely set to full opacity.
    auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(confirm->graphicsEffect());
    ASSERT_NE(dimmed, nullptr);
    EXPECT_DOUBLE_EQ(dimmed->opacity(), 0.45);
    EXPECT_EQ(readAccessible(confirm).value, QStringLiteral("dimmed"));
    EXPECT_EQ(readAccessible(confirm).identifier, QStringLiteral("voice-confirm"));

    QWidget* check = find("voice-basic-consent-check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(readAccessible(check).value, QStringLiteral("unchecked"));
    EXPECT_GE(check->height(), 44);
    click("voice-basic-consent-check");
    EXPECT_EQ(consents, QList<bool>{true});
    // Looked up again, since the click made the fixture apply new properties and the old pointer
    // need not be the current box.
    EXPECT_EQ(readAccessible(find("voice-basic-consent-check")).value, QStringLiteral("checked"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(confirm->graphicsEffect(), nullptr);

    // Taking the consent back must disable the button again: the consent is a state and not a step
    // passed once.
    click("voice-basic-consent-check");
    EXPECT_EQ(consents, (QList<bool>{true, false}));
    EXPECT_FALSE(confirm->isEnabled());

    // A better voice needs no consent: the box goes away and confirm is on.
    click("select-voice-ava.premium");
    EXPECT_EQ(find("voice-basic-consent"), nullptr);
    EXPECT_TRUE(confirm->isEnabled());
}

TEST_F(VoiceSelectionPanelTest, TheConsentControlsWrapRatherThanSqueezeInANarrowColumn)
{
    // French names both controls at length; the left column of the wide form is 464 wide.
    stage.scope()->setAppLocale(Locale(QStringLiteral("fr")));
    // The locale is set before the panel is made, so its first layout already has the long texts.
    makePanel(props({ava, samantha}, samantha.id));
    ASSERT_TRUE(panel->twoColumns());
    QWidget* consent = findElement(stage.window(), QStringLiteral("voice-basic-consent"));
    QWidget* check = find("voice-basic-consent-check");
    QWidget* howTo = find("voice-basic-consent-howto");
    ASSERT_TRUE(consent && check && howTo);
    // Both boxes are mapped into the consent box, so they can be compared with each other and with
    // its edges whatever their direct parents are.
    const QRect checkBox(check->mapTo(consent, QPoint()), check->size());
    const QRect howToBox(howTo->mapTo(consent, QPoint()), howTo->size());
    EXPECT_FALSE(checkBox.intersects(howToBox));
    EXPECT_TRUE(consent->rect().contains(checkBox));
    EXPECT_TRUE(consent->rect().contains(howToBox)) << howToBox.right() << " in " << consent->width();
    // Lying apart inside the box is not enough: each control must also keep the width it asks for,
    // otherwise the text would be cut although nothing overlaps.
    EXPECT_GE(check->width(), check->sizeHint().width());
    EXPECT_GE(howTo->width(), howTo->sizeHint().width());
    EXPECT_GE(check->height(), 44);
    EXPECT_GE(howTo->height(), 44);
}

TEST_F(VoiceSelectionPanelTest, AVanishedSelectionDisablesConfirmAndRetry)
{
    // The selected id matches no voice in the list, as after a voice has been removed from the
    // system. An id being set must not be enough to enable confirming or retrying.
    VoiceSelectionPanelProps p = props({ava}, QStringLiteral("gone"));
    p.sampleErrorShown = true;
    makePanel(p);
    EXPECT_FALSE(findElement<ActionButton>(stage.window(), QStringLiteral("confirm-female-voice"))->isEnabled());
    QWidget* retry = find("retry-voice-preview");
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("voice-sample-error"))->plainText(),
              QStringLiteral("The sample couldn't be played. Try again."));
}

TEST_F(VoiceSelectionPanelTest, SelectingPlaysTheSampleAndConfirmAndCancelStopItFirst)
{
    // The callback is added after props(), so it is copied into current as well. The click on the
    // sample selects a voice and applies current, and without the copy the cancel callback would
    // be dropped there.
    VoiceSelectionPanelProps p = props({ava, samantha});
    p.onCancel = [this] { preview.events.append(QStringLiteral("cancel")); };
    current = p;
    makePanel(p);
    click("preview-voice-ava.premium");
    // One click on the sample does two things in this order: it selects the voice and then starts
    // it.
    EXPECT_EQ(preview.events, (QStringList{QStringLiteral("select:ava.premium"), QStringLiteral("start:ava.premium")}));
    auto* row = qobject_cast<VoiceOption*>(rowKeys.value(ava.id).data());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(readAccessible(row->listen()).name, QStringLiteral("Starting…"));
    EXPECT_TRUE(readAccessible(row->row()).state.selected);

    preview.events.clear();
    click("confirm-female-voice");
    // The sample has to be silent before the confirmation runs, because the page may be left from
    // there. Reversed, the voice would go on speaking during the save.
    EXPECT_EQ(preview.events, (QStringList{QStringLiteral("stop"), QStringLiteral("confirm")}));
    EXPECT_EQ(readAccessible(row->listen()).name, QStringLiteral("Listen"));

    preview.events.clear();
    click("voice-change-cancel-bottom");
    EXPECT_EQ(preview.events, QStringList{QStringLiteral("cancel")}) << "nothing was playing, nothing to stop";
}

TEST_F(VoiceSelectionPanelTest, TheStandAloneVoiceChangeSaysItHoldsForTheWholeAppAndOffersCancel)
{
    VoiceSelectionPanelProps p = props({ava, samantha}, ava.id);
    // In this mode the note names the gender and the dialect the choice holds for, so both are set
    // away from the defaults to show that they are read.
    p.voiceChangeOnly = true;
    p.gender = TutorVoiceGender::male;
    p.dialect = EnglishDialect::uk;
    p.onCancel = [this] { preview.events.append(QStringLiteral("cancel")); };
    current = p;
    makePanel(p, QSize(1000, 1004));
    auto* note = findElement<ui::TextView>(stage.window(), QStringLiteral("voice-global-save-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->plainText(),
              QStringLiteral("This choice is saved for the whole app for the male voice and English UK."));
    QWidget* cancel = find("voice-change-cancel-bottom");
    QWidget* confirm = find("confirm-male-voice");
    ASSERT_TRUE(cancel && confirm);
    const QRect cancelBox(cancel->mapTo(panel, QPoint()), cancel->size());
    const QRect confirmBox(confirm->mapTo(panel, QPoint()), confirm->size());
    // QRect::right() is the last pixel inside the left button, hence the extra 1: what counts is
    // the free space between the two.
    EXPECT_EQ(confirmBox.left() - cancelBox.right() - 1, 12) << "Cancel, then confirm, 12 apart";
    EXPECT_EQ(cancelBox.center().y(), confirmBox.center().y());
    // The left edge of the first button and the right edge of the last add up to width - 1 when
    // the row is centred. Two pixels are allowed for rounding.
    EXPECT_LE(std::abs(cancelBox.left() + confirmBox.right() - (panel->width() - 1)), 2) << "the row is centred";
    // Centred in the height, without the wizard's top padding.
    QWidget* body = find("voice-male-selection");
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->mapTo(panel, QPoint()).y(), 0);

    QWidget* node = nullptr;
    // Goes through every widget's semantics tag, as the accessible identifier differs from the id
    // that find() uses. It must lead back to the cancel button and not to a wrapper around it.
    for (QWidget* candidate : stage.window()->findChildren<QWidget*>()) {
        if (ui::semanticsTagOf(candidate) && ui::semanticsTagOf(candidate)->spec().identifier
            && *ui::semanticsTagOf(candidate)->spec().identifier == QStringLiteral("voice-change-cancel"))
            node = candidate;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, cancel) << "one node, the button itself";
    // Pressed through accessibility to show that this node can do the work itself, not just carry
    // the name.
    QAccessible::queryAccessibleInterface(node)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    runPendingEvents();
    EXPECT_EQ(preview.events, QStringList{QStringLiteral("cancel")});
}

TEST_F(VoiceSelectionPanelTest, AFailingConfirmIsJournalledAndThePageStays)
{
    VoiceSelectionPanelProps p = props({ava}, ava.id);
    // Set on p alone, which is enough here: the test clicks confirm and nothing applies current.
    p.onConfirm = []() -> QCoro::Task<void> {
        throw StateError(QStringLiteral("save failed"));
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being stored in the task and coming out where that is
        // awaited.
        co_return;
    };
    makePanel(p);
    QStringList reported;
    // Collects the context of each failed task. The sink is set just before the click, so nothing
    // from building the panel gets in.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reported.append(context); });
    click("confirm-female-voice");
    // The sink refers to the local list by reference and must not stay set after the test returns.
    setDetachedErrorSink({});
    EXPECT_EQ(reported, QStringList{QStringLiteral("voice_panel.confirm")});
    // After a failed save the button is on again, so the learner can try once more from the same
    // page.
    EXPECT_TRUE(findElement<ActionButton>(stage.window(), QStringLiteral("confirm-female-voice"))->isEnabled());
}

// Each failure code has its own sentence. The voice is selected already, and clicking its row
// again starts the sample anew, so one panel serves all three cases.
TEST_F(VoiceSelectionPanelTest, SampleFailuresNameTheirCause)
{
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"speech_synthesis_voice_unavailable",
         "This voice isn't available on this computer - install it again or choose another one."},
        {"speech_synthesis_did_not_start", "The speech engine didn't confirm that the sample started. Try again."},
        {"speech_synthesis_failed", "The sample couldn't be played. Try again."},
    };
    makePanel(props({ava}, ava.id));
    for (const Case& c : cases) {
        // Set again in every round, because the scripted start uses a failure up.
        preview.nextFailure = std::make_exception_ptr(ExternalCapabilityFailure(QString::fromUtf8(c.code)));
        click("select-voice-ava.premium");
        auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("voice-sample-error"));
        ASSERT_NE(error, nullptr) << c.code;
        EXPECT_EQ(error->plainText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(find("retry-voice-preview")->isEnabled());
    }
    preview.events.clear();
    click("retry-voice-preview");
    // A retry starts the sample directly: there is no select event, since the selection has not
    // changed.
    EXPECT_EQ(preview.events, QStringList{QStringLiteral("start:ava.premium")});
    EXPECT_EQ(find("voice-sample-error"), nullptr) << "a started sample clears the failure";
}

TEST_F(VoiceSelectionPanelTest, ALongSampleErrorWrapsAndItsRetryGoesToTheNextRun)
{
    makePanel(props({ava}, ava.id), QSize(1000, 1004));
    preview.nextFailure = std::make_exception_ptr(ExternalCapabilityFailure(QStringLiteral("speech_synthesis_failed")));
    click("select-voice-ava.premium");
    auto* error = findElement<ui::TextView>(stage.window(), QStringLiteral("voice-sample-error"));
    QWidget* retry = find("retry-voice-preview");
    ASSERT_TRUE(error && retry);
    const QRect errorBox(error->mapTo(stage.window(), QPoint()), error->size());
    const QRect retryBox(retry->mapTo(stage.window(), QPoint()), retry->size());
    // The line fits the column: the button stands beside it, 12 apart.
    EXPECT_EQ(retryBox.left() - errorBox.right() - 1, 12);
    EXPECT_EQ(error->parentWidget()->width(), retry->parentWidget()->width());

    // A column narrower than line and button together: the button wraps below, 4 under it.
    QWidget* row = error->parentWidget();
    // Wide enough for the error line but not for the button beside it: of the 40 extra pixels the
    // gap takes 12, which leaves 28.
    row->setFixedWidth(errorBox.width() + 40);
    pumpFrames(stage.frames());
    // Measured from the bottom of the text, so the distance holds however many lines the error
    // takes.
    EXPECT_EQ(retry->y() - (error->y() + error->height()), 4);
    EXPECT_EQ(retry->x(), 0);
}

TEST_F(VoiceSelectionPanelTest, LeavingThePageStopsThePlayingSample)
{
    makePanel(props({ava}));
    click("select-voice-ava.premium");
    // Drops the select and start events, so that what remains comes from the deletion alone.
    preview.events.clear();
    delete panel;
    // The stop is a task; the pending events are run so that it has happened before the list is
    // read.
    runPendingEvents();
    EXPECT_EQ(preview.events, QStringList{QStringLiteral("stop")});
}

TEST_F(VoiceSelectionPanelTest, FormFollowsTheWidthAndKeepsTheSameList)
{
    makePanel(props({ava, samantha, karen}));
    EXPECT_TRUE(panel->twoColumns());
    VoiceCatalogList* list = panel->catalogList();
    // In a box of 1180 the left column gets 464: 52 + 464 + 52 + 560 + 52 = 1180. At a width of
    // 1440 the box leaves 130 on each side, so the list starts at 130 + 52 + 464 + 52 = 698.
    EXPECT_EQ(find("voice-left-column")->width(), 464);
    EXPECT_EQ(list->frame()->width(), 560);
    EXPECT_EQ(list->frame()->mapTo(panel, QPoint()).x(), 130 + 52 + 464 + 52);
    EXPECT_EQ(find("voice-female-selection")->mapTo(panel, QPoint()).y(), 0);

    // Kept as a pointer to compare later: the switch of form has to move the widgets, not build
    // new ones, or the scroll position and built rows would be lost.
    QWidget* row = rowKeys.value(ava.id);
    panel->resize(1000, 1004);
    pumpFrames(stage.frames(), 2);
    EXPECT_FALSE(panel->twoColumns());
    EXPECT_EQ(panel->catalogList(), list);
    EXPECT_EQ(rowKeys.value(ava.id), row) << "rows survive a form switch";
    // In one column the list has a fixed size and is centred, here with (1000 - 560) / 2 = 220 on
    // each side.
    EXPECT_EQ(list->frame()->size(), QSize(560, 338));
    EXPECT_EQ(list->frame()->mapTo(panel, QPoint()).x(), (1000 - 560) / 2);
}

TEST_F(VoiceSelectionPanelTest, TheTwoColumnsFollowTheWidthTheyAreGiven)
{
    makePanel(props({ava, samantha}), QSize(1280, 1004));
    ASSERT_TRUE(panel->twoColumns());
    VoiceCatalogList* list = panel->catalogList();
    // 1180 - 3 x 51.2 - 560.
    EXPECT_EQ(find("voice-left-column")->width(), 466);
    struct Case {
        int width;
        int boxLeft;
        int top;
    };
    // The box of 1180 is centred: (1440 - 1180) / 2 = 130, (2000 - 1180) / 2 = 410 and (1300 -
    // 1180) / 2 = 60. The height is the same each time, so the top of 39 instead of 40 at 1300
    // comes from the width.
    for (const Case c : {Case{1440, 130, 40}, Case{2000, 410, 40}, Case{1300, 60, 39}}) {
        panel->resize(c.width, 1004);
        pumpFrames(stage.frames(), 2);
        ASSERT_TRUE(panel->twoColumns()) << c.width;
        EXPECT_EQ(find("voice-left-column")->width(), 464) << c.width;
        EXPECT_EQ(find("voice-left-column")->mapTo(panel, QPoint()), QPoint(c.boxLeft + 52, c.top)) << c.width;
        EXPECT_EQ(list->frame()->mapTo(panel, QPoint()).x(), c.boxLeft + 52 + 464 + 52) << c.width;
    }
}

TEST_F(VoiceSelectionPanelTest, RowsAreKeptByVoiceIdAcrossListChanges)
{
    makePanel(props({ava, samantha}));
    // QPointer turns null when its widget is deleted, so it can tell a row that was kept from one
    // that was removed.
    const QPointer<VoiceOption> avaRow = rowKeys.value(ava.id);
    const QPointer<VoiceOption> samanthaRow = rowKeys.value(samantha.id);
    // One voice is kept, one goes and one is new, and the kept one also changes its position. This
    // shows that rows are matched by voice id and not by place.
    current.voices = {karen, ava};
    panel->apply(current);
    // The removed row may be deleted later than the call to apply, so pending events run before
    // the pointer is expected to be null.
    runPendingEvents();
    EXPECT_EQ(rowKeys.value(ava.id), avaRow);
    EXPECT_TRUE(samanthaRow.isNull());
    EXPECT_FALSE(rowKeys.contains(samantha.id));
    ASSERT_TRUE(rowKeys.value(karen.id));
    // The label offers no Qt property of this name, for which property() returns an invalid value.
    // The text is therefore read through the widget's own type on the next line.
    EXPECT_EQ(find("voice-group-heading-variant")->property("plainText"), QVariant());
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("voice-group-heading-variant"))->plainText(),
              QStringLiteral("English US voices"));
}

TEST_F(VoiceSelectionPanelTest, DuplicateNamesGetTheQualityInTheirIds)
{
    // The marker in brackets is not part of the shown name, so both voices are called Daniel and
    // would get the same option id from dialect, gender and name.
    const SystemVoice basicDaniel = voice("d.basic", "Daniel", VoiceQuality::basic, "en-GB", TutorVoiceGender::male);
    const SystemVoice enhancedDaniel
        = voice("d.enhanced", "Daniel (Enhanced)", VoiceQuality::enhanced, "en-GB", TutorVoiceGender::male);
    VoiceSelectionPanelProps p = props({basicDaniel, enhancedDaniel});
    p.gender = TutorVoiceGender::male;
    p.dialect = EnglishDialect::uk;
    makePanel(p);
    // The basic voice keeps the short id and the enhanced one has its quality added, so each id
    // leads to exactly one row.
    EXPECT_EQ(find("voice-option-uk-m-daniel"), rowKeys.value(basicDaniel.id));
    EXPECT_EQ(find("voice-option-uk-m-daniel-enhanced"), rowKeys.value(enhancedDaniel.id));
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("voice-option-uk-m-daniel-enhanced-name"))
                  ->plainText(),
              QStringLiteral("Daniel"));
    // Ids of this second kind are built from the voice id, which needs no addition to be unique.
    EXPECT_NE(find("voice-row-d.enhanced-quality"), nullptr);
}

TEST_F(VoiceSelectionPanelTest, OnlyFallbacksAreListedAsAvailableVoices)
{
    VoiceSelectionPanelProps p = props({});
    // The voices for the chosen dialect are empty and only a fallback exists. The heading must not
    // promise the dialect, and the page still says that the wanted voice is missing, yet the
    // fallback can be chosen.
    p.fallbackVoices = {karen};
    makePanel(p);
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("voice-group-heading-variant"))->plainText(),
              QStringLiteral("Available voices"));
    EXPECT_NE(find("voice-unavailable-heading"), nullptr);
    EXPECT_NE(find("select-voice-karen.enhanced"), nullptr);
}

TEST_F(VoiceSelectionPanelTest, WithoutVoicesTheHowToStandsAloneAndCollapsesWhenAVoiceArrives)
{
    makePanel(props({}), QSize(1000, 1004));
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("voice-unavailable-heading"))->plainText(),
              QStringLiteral("No female voice for English US on this computer"));
    auto* card = findElement<VoiceDownloadCallout>(stage.window(), QStringLiteral("voice-download-callout"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isExpanded());
    // Climbs from the card to the frame around it; the loop ends at null if there is none, which
    // the assertion then reports.
    QWidget* frame = card;
    while (frame && !qobject_cast<VoiceListFrame*>(frame))
        frame = frame->parentWidget();
    ASSERT_NE(frame, nullptr);
    // The how-to takes the same 560 by 338 that the list has in this form, so the page does not
    // jump when voices arrive.
    EXPECT_EQ(frame->size(), QSize(560, 338));
    // The button exists but is hidden, as there is nothing to confirm; find() therefore returns it
    // and its visibility is what counts.
    EXPECT_FALSE(find("confirm-female-voice")->isVisible());
    EXPECT_NE(find("voice-list-scroll-hint"), nullptr);
    EXPECT_NE(find("voice-listen-note"), nullptr);
    click("open-voice-settings");
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(readAccessible(card->header()).name, QStringLiteral("Download a high-quality voice"));
    EXPECT_EQ(readAccessible(card->header()).identifier, QStringLiteral("voice-download-callout-toggle"));
    // The card toggles itself here.
    click("voice-download-callout-toggle");
    EXPECT_FALSE(card->isExpanded());
    EXPECT_EQ(readAccessible(card->header()).name, QStringLiteral("Download high-quality voices"));
    // Accepts both outcomes, a button that is gone and one that is merely hidden: collapsed, it
    // must not be seen.
    EXPECT_FALSE(find("open-voice-settings") && find("open-voice-settings")->isVisible());

    // A voice is installed while the page is open. The list replaces the how-to, and the card
    // inside the list starts collapsed so that the voices come first.
    current.voices = {ava};
    panel->apply(current);
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(find("voice-unavailable-heading"), nullptr);
    EXPECT_NE(find("voice-list-heading"), nullptr);
    auto* listCard = panel->catalogList()->callout();
    EXPECT_FALSE(listCard->isExpanded());
    EXPECT_TRUE(find("confirm-female-voice")->isVisible());
}

TEST_F(VoiceSelectionPanelTest, WhenNothingCouldBeOpenedTheHowToSaysSoAndKeepsItsSteps)
{
    const QString note = QStringLiteral("No software manager could be opened on this computer. Install the package "
                                        "the way you usually install software, then come back here.");
    // Runs once with the how-to standing alone and once with the card in the list, since the note
    // has to appear in both places.
    for (const bool withVoices : {false, true}) {
        // Null in the first round, where deleting it does nothing. In the second round it removes
        // the first panel before the next is built in the same window.
        delete panel;
        makePanel(props(withVoices ? QList<SystemVoice>{ava, samantha} : QList<SystemVoice>{}), QSize(1000, 1004));
        auto* card = findElement<VoiceDownloadCallout>(stage.window(), QStringLiteral("voice-download-callout"));
        ASSERT_NE(card, nullptr);
        // Alone the card is already open, while in the list it starts collapsed. Either way it has
        // to be open, as the note belongs to the open card.
        if (!card->isExpanded())
            click("voice-download-callout-toggle");
        EXPECT_EQ(card->settingsUnavailableNote(), nullptr) << withVoices;

        current.settingsUnavailable = true;
        panel->apply(current);
        // Found again, because applying the new properties may have replaced the card.
        card = findElement<VoiceDownloadCallout>(stage.window(), QStringLiteral("voice-download-callout"));
        ASSERT_NE(card->settingsUnavailableNote(), nullptr) << withVoices;
        EXPECT_EQ(card->settingsUnavailableNote()->plainText(), note);
        for (const char* step : {"voice-download-step-1", "voice-download-step-4", "open-voice-settings"})
            EXPECT_TRUE(find(step) && find(step)->isVisible()) << step << " " << withVoices;
        click("open-voice-settings");
        // The counter runs on over both rounds, so the second panel's click brings it to 2.
        EXPECT_EQ(settingsOpened, withVoices ? 2 : 1) << "the button still tries again";
    }
    click("voice-download-callout-toggle");
    EXPECT_EQ(panel->catalogList()->callout()->settingsUnavailableNote(), nullptr) << "collapsed, no note";
}

TEST_F(VoiceSelectionPanelTest, TheScrollControllerDrivesWhateverStandsInTheCatalogsPlace)
{
    ManualAnimationDriver animations;
    KeptRunningAnimation clock;
    makePanel(props({}), QSize(1000, 1004));
    auto* card = findElement<VoiceDownloadCallout>(stage.window(), QStringLiteral("voice-download-callout"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(scroll.hasClient());
    // The controller is attached to the area around the stand-alone card, so scrolling by code
    // reaches it also while there is no list.
    EXPECT_TRUE(scroll.client()->isAncestorOf(card));

    // Voices installed while the page is shown: the list takes the controller back.
    current.voices = scrollingVoices();
    // The selected voice is basic, and the list holds enough voices to leave something to scroll;
    // both are applied in one step with the voices.
    current.selectedVoiceId = samantha.id;
    panel->apply(current);
    pumpFrames(stage.frames(), 2);
    runPendingEvents();
    EXPECT_EQ(scroll.client(), panel->catalogList()->scrollArea());
    QScrollBar* bar = panel->catalogList()->scrollArea()->verticalScrollBar();
    // Moved to the end first, so that the scroll back to the top is a real movement with an
    // animation.
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    click("voice-download-group-howto");
    ASSERT_NE(scroll.animation(), nullptr);
    // 180 milliseconds is the whole length of the animation, so the bar must have arrived at the
    // top.
    animations.advanceBy(std::chrono::milliseconds(180));
    EXPECT_EQ(bar->value(), 0);

    current.voices = {};
    panel->apply(current);
    pumpFrames(stage.frames(), 2);
    ASSERT_TRUE(scroll.hasClient());
    // With the voices gone the controller must leave the hidden list. Staying attached there would
    // scroll something nobody sees.
    EXPECT_NE(scroll.client(), panel->catalogList()->scrollArea());
    EXPECT_TRUE(scroll.client()->isVisible());
    EXPECT_NE(scroll.client()->findChild<VoiceDownloadCallout*>(), nullptr);
}

TEST_F(VoiceSelectionPanelTest, TheHowToHeaderWrapsItsTextsWholeInEveryLanguage)
{
    makePanel(props({ava, samantha}));
    VoiceDownloadCallout* card = panel->catalogList()->callout();
    for (const char* code : {"en", "pl", "de"}) {
        // The language changes on a panel that is already laid out, so heights kept from the
        // previous language would show up here as cut texts.
        stage.scope()->setAppLocale(Locale(QString::fromLatin1(code)));
        panel->apply(current);
        pumpFrames(stage.frames(), 2);
        ASSERT_FALSE(card->isExpanded());
        for (const ui::TextView* text : card->header()->findChildren<ui::TextView*>()) {
            // heightForWidth gives the height the text needs when wrapped at its present width;
            // anything less would cut lines off. The checks after it make sure the texts and the
            // header also stay inside their surroundings.
            EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                << code << ": " << text->plainText().toStdString();
            EXPECT_TRUE(card->header()->rect().contains(text->geometry())) << code;
        }
        EXPECT_TRUE(card->rect().contains(card->header()->geometry())) << code;
    }
}

TEST_F(VoiceSelectionPanelTest, ShowMeHowOpensTheHowToAndScrollsToTheTop)
{
    ManualAnimationDriver animations;
    KeptRunningAnimation clock;
    VoiceSelectionPanelProps p = props(scrollingVoices(), samantha.id);
    makePanel(p, QSize(1000, 1004));
    QWidget* howTo = find("voice-download-group-howto");
    ASSERT_NE(howTo, nullptr);
    QScrollBar* bar = panel->catalogList()->scrollArea()->verticalScrollBar();
    // Starts from the end of the list, where the suggestions stand, because at the top there would
    // be nothing to scroll.
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    VoiceDownloadCallout* card = panel->catalogList()->callout();
    EXPECT_FALSE(card->isExpanded());
    EXPECT_EQ(find("open-voice-settings"), nullptr) << "the settings button only while expanded";

    // Both links lead to the same how-to: one stands with the suggestions in the list, the other
    // in the consent box, which shows because a basic voice is selected.
    for (const char* link : {"voice-download-group-howto", "voice-basic-consent-howto"}) {
        current.selectedVoiceId = samantha.id;
        // Ends collapsed from either state: an open card closes with this click, and a closed one
        // opens and is closed again by the next. The first link leaves the card open, so the
        // second round needs it.
        click("voice-download-callout-toggle");
        if (card->isExpanded())
            click("voice-download-callout-toggle");
        ASSERT_FALSE(card->isExpanded());
        // Set after the toggling, which changes the height of the content and with it the scroll
        // range.
        bar->setValue(bar->maximum());
        QWidget* target = find(link);
        ASSERT_NE(target, nullptr) << link;
        const int start = bar->value();
        ASSERT_GT(start, 0) << link;
        // Clicked directly and not through click(), so that the card and the fresh animation are
        // checked before any queued events or further frames have run.
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_TRUE(card->isExpanded()) << link;
        QVariantAnimation* animation = scroll.animation();
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->duration(), 180);
        EXPECT_EQ(animation->endValue().toInt(), 0);
        EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
        // Half of the 180 milliseconds. OutCubic has then covered 1 - 0.5 x 0.5 x 0.5 = 0.875 of
        // the way, so from 400 about 50 would be left, well under half.
        animations.advanceBy(std::chrono::milliseconds(90));
        // Eased out: past half the way at half the time, not there yet.
        EXPECT_LT(bar->value(), start / 2) << link;
        EXPECT_GT(bar->value(), 0) << link;
        animations.advanceBy(std::chrono::milliseconds(90));
        EXPECT_EQ(bar->value(), 0) << link;
        // The animation is read after it has ended, so the controller must not delete it on
        // finishing.
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped) << link;
        EXPECT_TRUE(find("open-voice-settings")->isVisible());
    }
}

TEST_F(VoiceSelectionPanelTest, SuggestionsAreDashedRowsWithTheirMissingQualityAndPackage)
{
    // With just a basic voice installed a better one is worth suggesting. The suggestion names the
    // quality it would add, enhanced, and shows no premium badge.
    makePanel(props({voice("emma", "Emma", VoiceQuality::basic)}));
    QWidget* sallySuggestion = find("voice-download-option-en-us-f-sally");
    ASSERT_NE(sallySuggestion, nullptr);
    EXPECT_NE(find("voice-download-option-en-us-f-sally-quality-enhanced"), nullptr);
    EXPECT_EQ(find("voice-download-option-en-us-f-sally-quality-premium"), nullptr);
    auto* package
        = findElement<ui::TextView>(stage.window(), QStringLiteral("voice-download-option-en-us-f-sally-package"));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->plainText(), QStringLiteral("libflite1"));
    const QPen pen = voiceDownloadOutlinePen();
    EXPECT_DOUBLE_EQ(pen.widthF(), 1.5);
    // Four pixels of dash and four of gap, in pen widths.
    EXPECT_EQ(pen.dashPattern(), (QList<qreal>{4 / 1.5, 4 / 1.5}));
    EXPECT_EQ(qobject_cast<QAbstractButton*>(sallySuggestion), nullptr) << "a suggestion has no tap";
}

TEST_F(VoiceSelectionPanelTest, WithEveryBetterVoiceInstalledNoSuggestionGroupShows)
{
    // The enhanced Sally is the voice suggested elsewhere. Once it is installed the group
    // disappears with its heading and its link, although a basic voice is still in the list.
    makePanel(props({voice("flite.cmu_us_slt", "Sally", VoiceQuality::enhanced), samantha}));
    EXPECT_EQ(find("voice-group-heading-download"), nullptr);
    EXPECT_EQ(find("voice-download-group-howto"), nullptr);
    EXPECT_NE(find("voice-download-callout"), nullptr) << "the how-to card stays";
}

TEST_F(VoiceSelectionPanelTest, ALowWindowScrollsThePage)
{
    // The list alone is 338 tall, which leaves 62 of the 400 for everything else, so the page has
    // to scroll as a whole.
    makePanel(props({ava, samantha}, samantha.id), QSize(1000, 400));
    QScrollArea* page = nullptr;
    for (QScrollArea* scroll : panel->findChildren<QScrollArea*>()) {
        // The list has a scroll area of its own, and hidden ones may exist for the other states.
        // What remains after leaving those out is the page's area.
        if (scroll != panel->catalogList()->scrollArea() && scroll->isVisibleTo(panel))
            page = scroll;
    }
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel->catalogList()->frame()->size(), QSize(560, 338)) << "the list keeps its size";
}

// At a phone's width the list takes what the 16 px sides leave, and a row whose name and badge do
// not fit beside the listen control puts the badge under the name; widened, the list is 560 again.
TEST_F(VoiceSelectionPanelTest, APhonesWidthNarrowsTheListAndWrapsARowsBadge)
{
    struct Case {
        int width;
        int listWidth;
        bool badgeUnderName;
    };
    // 360 less 16 on each side leaves 328 for the list. At 1000 the list is back at 560, so the
    // narrow state must not stick.
    const Case cases[] = {{360, 328, true}, {1000, 560, false}};
    makePanel(props({voice("long", "Alexandrina", VoiceQuality::enhanced)}), QSize(360, 1004));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        stage.window()->resize(c.width, 1004);
        panel->setGeometry(0, 0, c.width, 1004);
        pumpFrames(stage.frames(), 2);
        const QWidget* frame = panel->catalogList()->frame();
        EXPECT_EQ(frame->size(), QSize(c.listWidth, 338));
        EXPECT_EQ(frame->mapTo(stage.window(), QPoint()).x(), (c.width - c.listWidth) / 2);
        VoiceOption* row = rowKeys.value(QStringLiteral("long")).data();
        ASSERT_NE(row, nullptr);
        const QRect name = row->name()->geometry();
        // The name in this id is in lower case and carries no quality, because no second voice
        // shares it.
        const QWidget* badge = findElement<QWidget>(row, QStringLiteral("voice-option-us-f-alexandrina-quality"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(name.width(), row->name()->sizeHint().width()) << "the name shows whole";
        // Whichever of the two reaches further right, name or badge, must end before the listen
        // control begins.
        EXPECT_LE(std::max(name.right(), badge->geometry().right()), row->listen()->x());
        // Compared with the expected flag instead of merely being true, so the test also fails if
        // the badge wraps where there is room.
        EXPECT_EQ(badge->geometry().top() > name.bottom(), c.badgeUnderName);
        EXPECT_EQ(badge->geometry().left() == name.left(), c.badgeUnderName);
    }
}

TEST_F(VoiceSelectionPanelTest, VoiceNamesAreShownAsPlainText)
{
    // The name looks like markup. It has to arrive letter for letter in the label and in the
    // accessible name and must not be interpreted as rich text.
    makePanel(props({voice("x", "<img src=x>", VoiceQuality::enhanced)}));
    auto* row = rowKeys.value(QStringLiteral("x")).data();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name()->plainText(), QStringLiteral("<img src=x>"));
    EXPECT_EQ(readAccessible(row->row()).name, QStringLiteral("<img src=x>"));
}

// A list far longer than its view: rows are built as they come near it.
class LongVoiceListTest : public VoiceSelectionPanelTest {
protected:
    static constexpr int voiceCount = 60;
    // The distance from one row's top to the next: the row's height and a gap of 8. Positions of
    // rows not yet built are worked out from it.
    static constexpr int rowPitch = VoiceOption::rowHeight + 8;

    LongVoiceListTest()
    {
        for (int index = 0; index < voiceCount; ++index) {
            // Numbers are padded to two digits, so index 5 gives v05 and the ids run evenly from
            // v00 to v59.
            const QByteArray number = QByteArray::number(index).rightJustified(2, '0');
            voices.append(voice("v" + number, "Voice " + number, VoiceQuality::enhanced));
        }
    }

    void makeList(std::optional<QString> selected = std::nullopt)
    {
        makePanel(props(voices, std::move(selected)), QSize(1000, 1004));
        list = panel->catalogList();
        bar = list->scrollArea()->verticalScrollBar();
    }
    void scrollTo(int offset)
    {
        bar->setValue(offset);
        // Rows coming near the view are built while frames run, so a test must not look for them
        // before this one has passed.
        pumpFrames(stage.frames(), 1);
    }
    QWidget* content() const { return list->scrollArea()->widget(); }
    // The top within the scrolled content, which does not change with the scroll position. The row
    // must have been built already: for any other id the key yields null, which is dereferenced
    // here.
    int rowTop(const QString& voiceId) const { return rowKeys.value(voiceId)->mapTo(content(), QPoint()).y(); }

    QList<SystemVoice> voices;
    VoiceCatalogList* list = nullptr;
    QScrollBar* bar = nullptr;
};

TEST_F(LongVoiceListTest, TheListAndThePageScrollUnderTheProductsBarShownWhileScrolling)
{
    ManualAnimationDriver animations;
    // At a height of 400 the page itself has to scroll too, unlike the 1004 of makeList(), so both
    // scroll areas can be checked at once.
    makePanel(props(voices), QSize(1000, 400));
    list = panel->catalogList();
    bar = list->scrollArea()->verticalScrollBar();
    EXPECT_TRUE(platformScrollBarsShown(panel).isEmpty());
    int shownAreas = 0;
    for (QScrollArea* area : panel->findChildren<QScrollArea*>()) {
        // Areas kept hidden for other states are skipped, so they count neither for the bars nor
        // for the number expected below.
        if (!area->isVisibleTo(panel))
            continue;
        ++shownAreas;
        ui::OverlayScrollBar* overlay = overlayBarOf(area);
        ASSERT_NE(overlay, nullptr) << shownAreas;
        EXPECT_EQ(overlay->visibility(), ui::ThumbVisibility::whileScrolling);
        EXPECT_EQ(overlay->thumbOpacity(), 0.0);
    }
    EXPECT_EQ(shownAreas, 2) << "the page and the list";

    // The list's fade stops 16 short of the frame's right edge, clear of the bar.
    ui::OverlayScrollBar* listBar = overlayBarOf(list->scrollArea());
    const QRect inFrame(listBar->mapTo(list->frame(), QPoint()), listBar->size());
    EXPECT_GE(inFrame.left(), list->frame()->width() - 1 - 16);
    // The bar ends one pixel inside the frame: width - 1 would be the frame's last column and the
    // bar stops at width - 2.
    EXPECT_EQ(inFrame.right(), list->frame()->width() - 2);

    scrollTo(bar->maximum() / 2);
    EXPECT_EQ(listBar->thumbOpacity(), 1.0);
    EXPECT_FALSE(listBar->thumbRect().isEmpty());
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("voice_selection_list_scrolling")).isEmpty());
    // The thumb waits and then fades, so both times together must pass before it is invisible
    // again.
    animations.advanceBy(
        std::chrono::milliseconds(ui::OverlayScrollBar::fadeDelayMs + ui::OverlayScrollBar::fadeDurationMs));
    EXPECT_EQ(listBar->thumbOpacity(), 0.0);
}

TEST_F(LongVoiceListTest, AListEndingInARowEndsEightAndThirteenBelowIt)
{
    // Without better voices to download, the last row ends the list (its selection builds it).
    auto* catalog = new VoiceCatalogList(&scroll, &rowKeys, stage.window());
    // The list is used without a panel here. The properties left out keep their defaults, so no
    // group of suggestions follows the rows.
    catalog->apply({.voices = voices, .selectedVoiceId = voices.last().id, .onSelect = [](const SystemVoice&) {}});
    stage.show();
    pumpFrames(stage.frames(), 2);
    QWidget* content = catalog->scrollArea()->widget();
    const QPointer<VoiceOption> last = rowKeys.value(voices.last().id);
    ASSERT_TRUE(last);
    // The distance from the last row's bottom to the content's bottom is the gap of 8 after a row
    // and a further 13 that closes the list.
    EXPECT_EQ(content->height() - (last->mapTo(content, QPoint()).y() + last->height()), 8 + 13);
}

TEST_F(LongVoiceListTest, OnlyRowsNearTheViewAreBuiltAtFirst)
{
    makeList();
    EXPECT_NE(find("select-voice-v00"), nullptr);
    // The last row has no key until it is built, which is what the tests use to tell built rows
    // from those still outstanding.
    EXPECT_FALSE(rowKeys.contains(voices.last().id));
    EXPECT_EQ(find("select-voice-v59"), nullptr);
    // Half is a loose bound on purpose: it leaves room for rows built ahead around the view and
    // still shows that most were not built.
    EXPECT_LT(rowKeys.size(), voiceCount / 2);
    // Unbuilt rows stand at their full height: the list scrolls over all of them.
    EXPECT_GT(content()->height(), rowTop(voices.first().id) + voiceCount * rowPitch);
}

TEST_F(LongVoiceListTest, EveryRowOnScreenIsBuiltInPlaceWithItsIdsAtAnyScrollPosition)
{
    makeList();
    const int firstTop = rowTop(voices.first().id);
    const int viewHeight = list->scrollArea()->viewport()->height();
    const int maximum = bar->maximum();
    const int lastTop = firstTop + (voiceCount - 1) * rowPitch;
    // Makes sure the offset that puts the last row at half the view's height can be reached; the
    // scroll bar would otherwise clamp it.
    ASSERT_GT(maximum, lastTop - viewHeight / 2);
    // The two ends, a third of the way, a place with an extra 7 so that it is unlikely to match a
    // row's edge, and one with the last row at mid-view.
    for (int offset : {0, maximum / 3, maximum / 2 + 7, lastTop - viewHeight / 2, maximum}) {
        scrollTo(offset);
        ASSERT_EQ(bar->value(), offset) << "building rows leaves the scroll position where it is";
        // The range must not change either. If a built row were taller or shorter than the space
        // held for it, the content would grow or shrink while scrolling.
        ASSERT_EQ(bar->maximum(), maximum);
        for (int index = 0; index < voiceCount; ++index) {
            const int top = firstTop + index * rowPitch;
            // Skips rows entirely above or below the view. A row showing a single pixel is still
            // checked, since a gap at the edge would be visible.
            if (top + VoiceOption::rowHeight <= offset || top >= offset + viewHeight)
                continue;
            const SystemVoice& shown = voices[index];
            VoiceOption* row = rowKeys.value(shown.id);
            ASSERT_NE(row, nullptr) << "offset " << offset << ", row " << index;
            // A late row has to stand at the position calculated from its index, whatever had or
            // had not been built before it.
            EXPECT_EQ(rowTop(shown.id), top) << index;
            // The row's object name, the list's properties for that voice and the lookup by id
            // must all agree, also for rows that did not exist when the list was made.
            EXPECT_EQ(row->objectName(), list->rowProps(shown.id)->optionId);
            EXPECT_EQ(find(qPrintable(row->objectName())), row);
            EXPECT_EQ(readAccessible(row->row()).identifier, QStringLiteral("voice-row-") + shown.id);
            EXPECT_EQ(readAccessible(row->row()).name, shown.displayName());
            EXPECT_EQ(readAccessible(row->listen()).identifier, QStringLiteral("preview-voice-") + shown.id);
        }
    }
}

TEST_F(LongVoiceListTest, ARowBuiltLateActsAndFollowsTheSelectionAndStaysBuilt)
{
    makeList();
    const QPointer<VoiceOption> firstRow = rowKeys.value(voices.first().id);
    // Brings the last row's top to 100 pixels below the upper edge, or as near to that as the
    // scroll range allows, so that the row gets built.
    scrollTo(rowTop(voices.first().id) + (voiceCount - 1) * rowPitch - 100);
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("voice_selection_long_list_end")).isEmpty());
    click("preview-voice-v59");
    // A row built after scrolling is connected like the first ones: the click selects the voice
    // and then starts its sample.
    EXPECT_EQ(preview.events, (QStringList{QStringLiteral("select:v59"), QStringLiteral("start:v59")}));
    EXPECT_TRUE(readAccessible(rowKeys.value(QStringLiteral("v59"))->row()).state.selected);
    EXPECT_EQ(readAccessible(rowKeys.value(QStringLiteral("v59"))->listen()).name, QStringLiteral("Starting…"));

    scrollTo(0);
    EXPECT_EQ(rowKeys.value(voices.first().id), firstRow) << "a built row is kept";
    EXPECT_TRUE(rowKeys.value(QStringLiteral("v59"))) << "and so is one built late";
    // Removes a voice from the middle, far from the row being watched, so that keeping rows does
    // not depend on the list staying the same.
    current.voices.removeAt(30);
    panel->apply(current);
    runPendingEvents();
    EXPECT_EQ(rowKeys.value(voices.first().id), firstRow) << "a list change keeps the built rows";
}

TEST_F(LongVoiceListTest, AFarSelectedRowIsBuiltInPlaceSoThePageCanBringItIn)
{
    // The row is far below the view, so it is the selection and not the scroll position that has
    // it built.
    makeList(QStringLiteral("v50"));
    const int firstTop = rowTop(voices.first().id);
    ASSERT_TRUE(rowKeys.value(QStringLiteral("v50")));
    EXPECT_EQ(rowTop(QStringLiteral("v50")), firstTop + 50 * rowPitch);
    // The neighbour is still missing: the selected row is built by itself, not together with all
    // the rows leading to it.
    EXPECT_FALSE(rowKeys.contains(QStringLiteral("v49")));

    current.selectedVoiceId = QStringLiteral("v40");
    panel->apply(current);
    runPendingEvents();
    ASSERT_TRUE(rowKeys.value(QStringLiteral("v40")));
    EXPECT_EQ(rowTop(QStringLiteral("v40")), firstTop + 40 * rowPitch);
    EXPECT_TRUE(readAccessible(rowKeys.value(QStringLiteral("v40"))->row()).state.selected);
    // The earlier selection stays built but has to lose its mark when the new one gets it.
    EXPECT_FALSE(readAccessible(rowKeys.value(QStringLiteral("v50"))->row()).state.selected);
}

TEST_F(VoiceSelectionPanelTest, ScreenshotsOfBothFormsAndTheNoVoicePage)
{
    VoiceSelectionPanelProps p
        = props({ava, samantha, karen, voice("allison", "Allison (Enhanced)", VoiceQuality::enhanced)}, samantha.id);
    makePanel(p);
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("voice_selection_two_columns")).isEmpty());
    panel->resize(1100, 1004);
    stage.window()->resize(1100, 1004);
    pumpFrames(stage.frames(), 2);
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("voice_selection_one_column")).isEmpty());
    // Removed before the page without voices is built, since both would otherwise stand in the
    // same window and be in the picture.
    delete panel;
    makePanel(props({}), QSize(1100, 1004));
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("voice_selection_no_voice")).isEmpty());
}

// The female voices this system installs (the flite voice first, as the host lists them).
QList<SystemVoice> voicesOfThisSystem(bool withFlite)
{
    // Without the first voice there is nothing better than basic in the list, and the panel then
    // suggests that voice for download.
    QList<SystemVoice> voices;
    if (withFlite)
        voices.append(voice("flite.cmu_us_slt", "Sally", VoiceQuality::enhanced));
    voices.append({voice("espeak-ng.en-us.female", "Emma", VoiceQuality::basic),
                   voice("espeak-ng.en-gb.female", "Grace", VoiceQuality::basic, "en-GB"),
                   voice("espeak-ng.en-gb-x-rp.female", "Rose", VoiceQuality::basic, "en-GB"),
                   voice("espeak-ng.en-gb-scotland.female", "Isla", VoiceQuality::basic, "en-scotland")});
    return voices;
}

TEST_F(VoiceSelectionPanelTest, ScreenshotsOfTheVoicePageOnThisSystemInEnglishPolishAndJapanese)
{
    for (const char* locale : {"en", "pl", "ja"}) {
        // Set before the panel is built, so that each picture shows a first layout in its language
        // and not a changed one.
        stage.scope()->setAppLocale(Locale(QString::fromLatin1(locale)));
        delete panel;
        // A Basic voice chosen, the how-to open and one better voice still to install.
        VoiceSelectionPanelProps p = props(voicesOfThisSystem(false), QStringLiteral("espeak-ng.en-us.female"));
        p.settingsUnavailable = true;
        makePanel(p);
        // With voices in the list the how-to starts collapsed, so one click opens it; the
        // assertion after it makes sure that the picture shows the open card.
        click("voice-download-callout-toggle");
        ASSERT_TRUE(panel->catalogList()->callout()->isExpanded());
        EXPECT_NE(find("voice-download-option-en-us-f-sally"), nullptr) << locale;
        EXPECT_FALSE(
            saveScreenshot(stage.window(), QStringLiteral("voice_selection_linux_%1").arg(QString::fromLatin1(locale)))
                .isEmpty());
    }
}

} // namespace
} // namespace kelmora::test
