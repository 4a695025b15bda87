/*
 * These tests drive the whole onboarding screen inside a real test window. They take two routes:
 * launch debug data pins one named presentation for layout checks, while the live route clicks or
 * types through the steps with fake microphone, recognition and voice sources. In both, load()
 * puts the saved setup in place first, show() builds the screen on it, and settle() lets events
 * and frames finish before anything is read. Results are taken from the controller's presentation,
 * the widgets found by id, the focus and the accessibility readings.
 */
#include "app/components/actions/action_button.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/onboarding/active_audio_body.h"
#include "app/screens/setup/onboarding/onboarding_presentation_view.h"
#include "app/screens/setup/onboarding/onboarding_screen.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "tests/app/screens/setup/onboarding/onboarding_screen_fixture.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

namespace kelmora::test {
namespace {

using Action = OnboardingPresentationAction;
using Kind = OnboardingPresentationKind;

// The default setup has neither the microphone nor speech recognition confirmed, so a live screen
// loaded with it opens on the microphone introduction.
constexpr SpeechInputSetup nothingConfirmed{};

// Adds a window and the current screen to the shared onboarding fixture, together with helpers
// that rebuild the screen, wait for it, click by id and read text by id.
class OnboardingScreenTest : public test::OnboardingScreenFixture {
protected:
    ~OnboardingScreenTest() override
    {
        // A derived destructor's body runs before the members and the base are destroyed. The
        // screen therefore goes while the window and the fixture's objects still exist, and events
        // that are still queued run against live objects too.
        delete screen;
        runPendingEvents();
    }

    // Builds a fresh screen in the same window and may be called repeatedly in one test. A gender
    // opens the screen as a voice change for that gender; without one it is the ordinary setup.
    // The launch debug data can pin a presentation, and leaving it out passes an empty object, so
    // a page pinned by an earlier call does not carry over.
    OnboardingScreen& show(std::optional<TutorVoiceGender> gender = std::nullopt,
                           json::Json launchDebug = json::Json::object())
    {
        // The old screen and layout go first because a QWidget holds one layout at a time. On the
        // first call the screen pointer is null, and deleting null does nothing.
        delete screen;
        delete stage.window()->layout();
        // The debug data is put in place before the constructor runs, so the new screen has it
        // from its first presentation.
        useLaunchDebug(std::move(launchDebug));
        screen = new OnboardingScreen(request(gender), stage.window());
        stage.showFilledWith(screen);
        settle();
        return *screen;
    }

    void settle()
    {
        // Events can ask for a repaint, and frames can queue further events, so the queue is run
        // on both sides of the two frames. Reading widgets without this step could show the page
        // from before the change.
        runPendingEvents();
        pumpFrames(stage.frames(), 2);
        runPendingEvents();
    }

    // Clicks the button with this id and then settles, so callers can check the next page straight
    // away. A failed ASSERT returns from this helper only: the failure is recorded but the calling
    // test continues. QAbstractButton::click() does nothing on a disabled button, so a press alone
    // does not prove that the control was enabled.
    void press(const QString& id)
    {
        QWidget* control = findElement(screen, id);
        ASSERT_NE(control, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr) << id.toStdString();
        button->click();
        settle();
    }

    // Returns the element's own text if it is a text view, otherwise the texts of the text views
    // inside it joined by spaces. An unknown id gives an empty string instead of a failure,
    // because qobject_cast accepts null and the search below is skipped.
    QString textOf(const QString& id)
    {
        QWidget* element = findElement(screen, id);
        if (auto* text = qobject_cast<ui::TextView*>(element))
            return text->plainText();
        QStringList texts;
        if (element)
            for (const ui::TextView* part : element->findChildren<ui::TextView*>())
                texts.append(part->plainText());
        return texts.join(u' ');
    }
    // Tests compare this pointer before and after a change to tell a page that was redrawn in
    // place from one that was replaced.
    QWidget* page() { return screen->view()->page(); }

    ComponentStage stage;
    // Null until show() is called. Its parent is the stage's window, yet show() and the destructor
    // delete it explicitly, so widget pointers taken from it must not be used after the next
    // show().
    OnboardingScreen* screen = nullptr;
};

TEST_F(OnboardingScreenTest, EveryFrozenPageRendersWithItsIdsAndScreenshot)
{
    load(nothingConfirmed);
    // Each name is used as the debug value, as the enumerator looked up by memberNamed and as part
    // of the screenshot's file name, so it must be spelled exactly like the enumerator. The id
    // beside it is an element that page has to contain; several voice pages share the same one.
    const std::pair<const char*, const char*> pages[]{
        {"microphoneIntro", "mic-check-start"},
        {"microphoneActive", "mic-active-status"},
        {"microphoneQuiet", "mic-quiet-hint"},
        {"microphoneSuccess", "mic-check-continue"},
        {"microphonePermissionDenied", "recheck-microphone-permission"},
        {"microphoneInputBusy", "mic-error-device-heading"},
        {"microphoneDeviceUnavailable", "mic-error-device-body"},
        {"microphoneUnknownError", "open-sound-input-settings"},
        {"microphoneNoSignal", "mic-result-no-signal-heading"},
        {"microphoneTooQuiet", "mic-result-too-quiet-heading"},
        {"speechIntro", "speech-check-start"},
        {"speechActive", "stt-timer"},
        {"speechSuccess", "stt-recognized-text"},
        {"speechMismatch", "stt-mismatch-recognized-text"},
        {"speechConfigurationError", "stt-error-general-heading"},
        {"speechPermissionDenied", "recheck-speech-permission"},
        {"voiceSelection", "voice-list-scroll"},
        {"voiceSamplePlaying", "voice-list-scroll"},
        {"voiceSampleError", "voice-list-scroll"},
        {"voiceMissing", "onboarding-stepper"},
        {"summary", "setup-finish"},
    };
    for (const auto& [kind, id] : pages) {
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", kind}});
        EXPECT_EQ(screen->controller().presentation().kind, memberNamed<Kind>(std::string_view(kind)));
        EXPECT_NE(ui::find(screen, QString::fromUtf8(id)), nullptr) << kind << " lacks " << id;
        const OnboardingPageForm form = onboardingPageForm(*memberNamed<Kind>(std::string_view(kind)));
        // The voice and summary forms are built without the common check page frame, so the
        // frame's id must be missing there and present on the other forms.
        const bool skeleton = form != OnboardingPageForm::voice && form != OnboardingPageForm::summary;
        EXPECT_EQ(ui::find(screen, "onboarding-screen") != nullptr, skeleton) << kind;
        saveScreenshot(stage.window(), QStringLiteral("onboarding-") + QString::fromUtf8(kind));
    }
    // Checked once after the loop, so an entry written while showing any of the pages fails the
    // test.
    EXPECT_TRUE(journal.lines.isEmpty()) << journal.lines.join(u'\n').toStdString();
}

TEST_F(OnboardingScreenTest, TheStepperShowsTheStageAndHidesInAVoiceChange)
{
    load(nothingConfirmed);
    show(std::nullopt, json::Json{{"OnboardingScreen.presentation", "summary"}});
    const OnboardingStepperProps summary{.currentStep = 6, .completedSteps = {1, 2, 3, 4, 5}};
    // steps() counts from zero while step numbers count from one: on the summary, step 6 at index
    // 5 is current and step 5 at index 4 is done.
    EXPECT_EQ(screen->view()->stepper()->steps()[5]->props().current, true);
    EXPECT_TRUE(screen->view()->stepper()->steps()[4]->props().done);
    Q_UNUSED(summary);
    // A screen reader hears the same: done steps are checked, the current one selected.
    const AccessibleReading done = readAccessible(screen->view()->stepper()->steps()[4]);
    EXPECT_EQ(done.name, QStringLiteral("Male voice"));
    EXPECT_TRUE(done.state.checked);
    EXPECT_FALSE(done.state.selected);
    const AccessibleReading current = readAccessible(screen->view()->stepper()->steps()[5]);
    EXPECT_EQ(current.name, QStringLiteral("Summary"));
    EXPECT_TRUE(current.state.selected);
    EXPECT_FALSE(current.state.checked);

    show(TutorVoiceGender::male);
    EXPECT_FALSE(screen->view()->stepper()->isVisible()) << "a voice change has no stepper";
    // An empty catalogue leaves the voice change nothing to offer. The page turns into the missing
    // voice page, which brings the stepper back with step 5, the male voice, as the current one.
    catalogVoices.deliver({});
    settle();
    EXPECT_EQ(screen->controller().presentation().kind, Kind::voiceMissing);
    EXPECT_TRUE(screen->view()->stepper()->isVisible()) << "the missing page is never voice-change-only";
    EXPECT_TRUE(screen->view()->stepper()->steps()[4]->props().current);
}

TEST_F(OnboardingScreenTest, TheStepperStandsWhereTheDialectStepLeftIt)
{
    // Measures the stepper's container in window coordinates, so two screens with different
    // parents and nesting can be compared by one number.
    const auto stepperTop
        = [this](OnboardingStepper* stepper) { return stepper->container()->mapTo(stage.window(), QPoint()).y(); };
    // The dialect screen is placed by hand, not through show(), so it is sized to the window here
    // and deleted below before the onboarding screen fills the same window. Its stepper position
    // is the reference for the four pages that follow.
    auto* dialectStep = new DialectSelectionScreen({.onBack = [] {}}, stage.window());
    dialectStep->resize(stage.window()->size());
    stage.show();
    pumpFrames(stage.frames(), 2);
    const int firstStep = stepperTop(dialectStep->stepper());
    delete dialectStep;

    load(nothingConfirmed);
    for (const char* kind : {"microphoneIntro", "speechActive", "voiceSelection", "summary"}) {
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", kind}});
        EXPECT_EQ(stepperTop(screen->view()->stepper()), firstStep) << kind;
    }
}

// The summary's rows stand in their 480 wide column, or the window's width on a phone.
// The rows are their column's 480 wide, or what the wizard's side gutter (20 at a phone's width)
// leaves; the description keeps inside that gutter too.
TEST_F(OnboardingScreenTest, TheSummaryRowsAreTheirColumnsWidthOrWhatTheGutterLeaves)
{
    load(nothingConfirmed);
    // At 1024 the column keeps its 480 and starts at (1024 - 480) / 2 = 272. At 360 the two
    // gutters of 20 leave 320, and the same formula gives (360 - 320) / 2 = 20.
    for (const auto& [windowWidth, rowWidth] : {std::pair{1024, 480}, std::pair{360, 320}}) {
        // The window is resized before show(), so each page is laid out at the tested width from
        // the start.
        stage.window()->resize(windowWidth, 700);
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", "summary"}});
        auto* row = findElement<QWidget>(stage.window(), QStringLiteral("summary-item-stt"));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->width(), rowWidth) << "at " << windowWidth;
        EXPECT_EQ(row->mapTo(stage.window(), QPoint()).x(), (windowWidth - rowWidth) / 2) << "at " << windowWidth;
        auto* description = findElement<QWidget>(stage.window(), QStringLiteral("summary-subtitle"));
        ASSERT_NE(description, nullptr);
        const int left = description->mapTo(stage.window(), QPoint()).x();
        EXPECT_GE(left, 20) << "at " << windowWidth;
        EXPECT_LE(left + description->width(), windowWidth - 20) << "at " << windowWidth;
    }
}

TEST_F(OnboardingScreenTest, OnlyVoicePagesWidenAndOnlyOnAWideEnoughSurface)
{
    struct Case {
        const char* kind;
        int windowWidth;
        bool wide;
    };
    // The pair 1280 and 1279 pins the exact width at which voice pages widen. The two cases at
    // 1440 show that width alone is not enough: the page must also be a voice page.
    const Case cases[] = {
        {"voiceSelection", 1440, true},   {"voiceMissing", 1280, true}, {"voiceSelection", 1279, false},
        {"microphoneIntro", 1440, false}, {"summary", 1440, false},
    };
    load(nothingConfirmed);
    for (const Case& c : cases) {
        stage.window()->resize(c.windowWidth, 1004);
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", c.kind}});
        EntryProductArea* area = screen->view()->area();
        EXPECT_EQ(area->isWide(), c.wide) << c.kind << " at " << c.windowWidth;
        // A wide area caps its header at a fixed maximum; otherwise the header only has to fit
        // inside the window.
        EXPECT_LE(area->header()->width(), c.wide ? int(EntryProductArea::maximumHeaderWidth) : c.windowWidth)
            << c.kind;
    }
}

TEST_F(OnboardingScreenTest, TheLiveMicrophoneCheckIsDrivenByItsControls)
{
    load(nothingConfirmed);
    show();
    EXPECT_EQ(textOf("mic-intro-heading"), QStringLiteral("Let's check your microphone"));
    // Holding the fake's start before the press keeps the screen in its busy state, which would
    // otherwise be over by the time press() returns. complete() then lets the start finish, and
    // the hold is removed.
    microphone.heldStart.emplace();
    press("mic-check-start");
    // The control is looked up again after the press instead of being kept from before, since
    // settling may have rebuilt the page's widgets.
    auto* starting = findElement<MicrophoneControl>(screen, "mic-check-start");
    ASSERT_NE(starting, nullptr);
    EXPECT_FALSE(starting->isEnabled()) << "no primary handler while busy";
    EXPECT_EQ(starting->label()->plainText(), QStringLiteral("Starting the microphone…"));
    microphone.heldStart->complete();
    microphone.heldStart.reset();
    settle();

    QWidget* recordingPage = page();
    auto* meter = findElement<AudioLevelMeter>(screen, "mic-meter");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->height(), 40);
    EXPECT_EQ(textOf("mic-active-status"), QStringLiteral("No sound detected"));
    // The three readings walk through the levels: 0.05 brings up the quiet hint, 0.08 leaves the
    // same rows in place, and 0.5 removes the hint and shows the ok glyph.
    microphone.emitReading(0.05, 0.05);
    settle();
    EXPECT_EQ(page(), recordingPage) << "a reading keeps the page";
    EXPECT_NE(ui::find(screen, "mic-quiet-hint"), nullptr);
    // The first reading added the hint and so changed the set of rows, which is why the meter is
    // fetched again before the next check. From here the rows stay the same, and the same meter
    // object has to survive the reading.
    meter = findElement<AudioLevelMeter>(screen, "mic-meter");
    microphone.emitReading(0.08, 0.08);
    settle();
    EXPECT_EQ(findElement<AudioLevelMeter>(screen, "mic-meter"), meter) << "the same rows keep their meter";
    microphone.emitReading(0.5, 0.5);
    settle();
    EXPECT_EQ(ui::find(screen, "mic-quiet-hint"), nullptr);
    EXPECT_NE(ui::find(screen, "mic-status-glyph-ok"), nullptr);

    // The stop follows a reading of 0.5, so the check ends in success and not in one of the
    // results for silence or a weak signal.
    press("mic-check-stop");
    EXPECT_EQ(screen->controller().presentation().kind, Kind::microphoneSuccess);
    EXPECT_EQ(textOf("mic-result-heading"), QStringLiteral("Your microphone works."));
    QWidget* result = page();
    // Saving the return screen changes the application state without touching anything this page
    // shows. Replacing the page for it would throw away its widgets and their focus, so the
    // pointer must stay equal.
    runCoroutine(store.saveReturnScreenId(QStringLiteral("onboarding/microphone")));
    settle();
    EXPECT_EQ(page(), result) << "an unrelated change redraws the same page";
    press("mic-check-continue");
    EXPECT_EQ(textOf("stt-intro-kicker"), QStringLiteral("SPEECH RECOGNITION - ENGLISH US"));
    EXPECT_TRUE(journal.lines.isEmpty()) << journal.lines.join(u'\n').toStdString();
}

TEST_F(OnboardingScreenTest, EachStepTakenWithTheKeyboardHandsTheFocusToTheNextStepsMainAction)
{
    load(nothingConfirmed);
    show();
    // Gives the accessibility identifier of the focused widget, or its object name if it has none,
    // or an empty string when nothing has focus, so a lost focus shows up as a failed comparison
    // and not as a crash.
    const auto focusedId = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? ui::accessibilityIdentifierOf(focused).value_or(focused->objectName()) : QString();
    };
    EXPECT_EQ(focusedId(), QStringLiteral("mic-check-start"));
    expectEveryTabStopUsable("microphone intro");
    // Keys go to whatever holds the focus, not to a widget chosen by the test, so each key press
    // works only if the previous step handed the focus on correctly. Space and Return are both
    // used to cover the two ways of pressing a button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    microphone.emitReading(0.5, 0.5);
    settle();
    EXPECT_EQ(focusedId(), QStringLiteral("mic-check-stop")) << "not Back: a second key would undo the step";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_EQ(screen->controller().presentation().kind, Kind::microphoneSuccess);
    EXPECT_EQ(focusedId(), QStringLiteral("mic-check-continue"));
    expectEveryTabStopUsable("microphone result");
    // The result is read out as it appears.
    EXPECT_EQ(screen->view()->announcer()->text().left(22), QStringLiteral("Your microphone works."));
    // The ring has to be drawn around the widget that really has the focus, also after the page
    // was replaced under it.
    const FocusOutline* ring = KeyboardFocusRing::instance()->shownOutline();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->target(), QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(textOf("stt-intro-kicker"), QStringLiteral("SPEECH RECOGNITION - ENGLISH US"));
    EXPECT_TRUE(page()->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(OnboardingScreenTest, TheSpeechPagesShowTheTranscriptAsPlainTextWithoutItsFullStop)
{
    // A confirmed microphone makes the live screen open on the speech introduction, so the
    // microphone steps need not be repeated.
    load(SpeechInputSetup{.microphoneConfirmed = true});
    show();
    recognition.transcript = canonicalSpeechRecognitionPhrase();
    // The spoken phrase must end in a full stop, or the later check for its removal would pass
    // without proving anything.
    ASSERT_TRUE(recognition.transcript.endsWith(u'.'));
    press("speech-check-start");
    auto* meter = findElement<AudioLevelMeter>(screen, "speech-meter");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->height(), 36) << "with the timer";
    EXPECT_EQ(textOf("stt-timer"), QStringLiteral("0s"));
    press("speech-check-stop");
    ASSERT_EQ(screen->controller().presentation().kind, Kind::speechSuccess);
    EXPECT_FALSE(textOf("stt-recognized-text").contains(QStringLiteral(".”")));

    // The page is pinned with a transcript that contains markup. The tags must appear as typed
    // characters; a label that read them as rich text would show only the word between them.
    show(std::nullopt,
         json::Json{{"OnboardingScreen.presentation", "speechMismatch"},
                    {"OnboardingScreen.speechTranscript", "<b>hello</b>"}});
    EXPECT_EQ(textOf("stt-mismatch-recognized-text"), QStringLiteral("Recognized: <b>hello</b>"));
}

TEST_F(OnboardingScreenTest, CheckPagesKeepTheirSideGutterAtTheWindowsWidth)
{
    load(nothingConfirmed);
    // The box that holds the page's body between its gutters.
    const std::pair<const char*, std::function<QWidget*()>> pages[]{
        {"microphoneIntro",
         [this] {
             QWidget* control = findElement<MicrophoneControl>(screen, "mic-check-start");
             return control ? control->parentWidget() : nullptr;
         }},
        {"microphoneUnknownError", [this] { return ui::find(screen, "microphone-error"); }},
    };
    // These values fit 4 percent of the width kept between 20 and 56: 700 gives 28 and 1200 gives
    // 48, while 1440 would give 57.6 and becomes 56, and 400 would give 16 and becomes 20. The
    // order shrinks the window and then widens it again without a new show(), so the margins must
    // follow a resize in both directions.
    const std::pair<int, int> widths[]{{1440, 56}, {700, 28}, {400, 20}, {1200, 48}};
    for (const auto& [kind, gutterBox] : pages) {
        stage.window()->resize(1440, 1004);
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", kind}});
        for (const auto& [windowWidth, gutter] : widths) {
            stage.window()->resize(windowWidth, 1004);
            settle();
            QWidget* box = gutterBox();
            ASSERT_TRUE(box && box->layout()) << kind;
            const QMargins margins = box->layout()->contentsMargins();
            EXPECT_EQ(margins.left(), gutter) << kind << " at " << windowWidth;
            EXPECT_EQ(margins.right(), gutter) << kind << " at " << windowWidth;
        }
    }
}

TEST_F(OnboardingScreenTest, AtFourHundredPixelsHighEveryCheckPageScrolls)
{
    load(nothingConfirmed);
    stage.window()->resize(900, 400);
    for (const char* kind : {"microphoneUnknownError", "summary", "speechActive"}) {
        show(std::nullopt, json::Json{{"OnboardingScreen.presentation", kind}});
        QList<CenteredScreenSkeleton*> skeletons = page()->findChildren<CenteredScreenSkeleton*>();
        // findChildren() does not include the object it is called on, so a page that is itself the
        // skeleton is added by hand.
        if (auto* self = qobject_cast<CenteredScreenSkeleton*>(page()))
            skeletons.prepend(self);
        ASSERT_FALSE(skeletons.isEmpty()) << kind;
        // A scroll bar maximum above zero means the content is taller than the viewport and the
        // rest can be reached by scrolling.
        EXPECT_GT(skeletons.first()->verticalScrollBar()->maximum(), 0) << kind;
    }
}

TEST_F(OnboardingScreenTest, ABusyRecordingBodyReadsStoppingAndCannotBePressed)
{
    int stops = 0;
    // The body is tested alone in the window, without a screen or a loaded state, because its busy
    // state can then be set directly through its properties.
    auto* body = new ActiveAudioBody({.stop = [&] { ++stops; }, .stopLabel = "End test", .stopKey = "mic-check-stop"},
                                     stage.window());
    stage.show();
    auto* control = findElement<MicrophoneControl>(body, "mic-check-stop");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isEnabled());
    // apply() updates the existing body, and the control found above is read again afterwards, so
    // the button has to be changed in place. The stop handler is still supplied: it is the busy
    // flag that must block the click and keep the counter at zero.
    body->apply({.stop = [&] { ++stops; }, .busy = true, .stopLabel = "End test", .stopKey = "mic-check-stop"});
    EXPECT_EQ(control->label()->plainText(), QStringLiteral("Stopping…"));
    EXPECT_FALSE(control->isEnabled());
    control->click();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(body->meter()->height(), 40) << "no timer, the taller meter";
}

TEST_F(OnboardingScreenTest, BackFromTheMaleVoiceScrollsTheSavedFemaleVoiceIntoView)
{
    // Adds 24 female voices numbered 00 to 23, padded to two digits, which makes the list longer
    // than the view.
    for (int i = 0; i < 24; ++i)
        installed.append(test::usVoice(qPrintable(QStringLiteral("us-f-extra-%1").arg(i, 2, 10, QChar(u'0'))),
                                       qPrintable(QStringLiteral("Voice %1").arg(i, 2, 10, QChar(u'0'))),
                                       TutorVoiceGender::female, VoiceQuality::basic));
    // With a female voice already saved, the screen opens on the male voice step, so Back is what
    // leads to the female list. The saved voice is the last one added, which puts it out of view
    // until the list scrolls.
    load(SpeechInputSetup{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true},
         {.usFemaleVoiceId = QStringLiteral("us-f-extra-23")});
    show();
    ASSERT_EQ(screen->controller().presentation().stage, OnboardingStage::maleVoice);
    press("back-button");
    settle();
    ASSERT_EQ(screen->controller().presentation().stage, OnboardingStage::femaleVoice);
    EXPECT_EQ(screen->controller().presentation().selectedVoiceId, QStringLiteral("us-f-extra-23"));
    ASSERT_NE(screen->voiceScroll()->animation(), nullptr) << "the saved voice is below the fold";
    // An end value above zero means the list is going to move down from its top. The target is
    // read from the animation, so the test need not wait for the scrolling to finish.
    EXPECT_GT(screen->voiceScroll()->animation()->endValue().toInt(), 0);
    EXPECT_EQ(screen->voiceScroll()->animation()->duration(), 180);
}

TEST_F(OnboardingScreenTest, AVoiceChangeOpensWithTheCurrentVoiceInView)
{
    for (int i = 0; i < 24; ++i)
        installed.append(test::usVoice(qPrintable(QStringLiteral("us-f-extra-%1").arg(i, 2, 10, QChar(u'0'))),
                                       qPrintable(QStringLiteral("Voice %1").arg(i, 2, 10, QChar(u'0'))),
                                       TutorVoiceGender::female, VoiceQuality::basic));
    load(SpeechInputSetup{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true},
         {.usFemaleVoiceId = QStringLiteral("us-f-extra-12")});
    // The driver is created before show() so that animations started while the screen opens are
    // stepped by hand. The 400 ms below is longer than the 180 ms scroll that the previous test
    // measures.
    ManualAnimationDriver animations;
    KeptRunningAnimation running;
    show(TutorVoiceGender::female);
    animations.advanceBy(std::chrono::milliseconds(400));
    settle();
    ASSERT_EQ(screen->controller().presentation().selectedVoiceId, QStringLiteral("us-f-extra-12"));
    QScrollArea* list = screen->voiceScroll()->client();
    ASSERT_NE(list, nullptr);
    const auto* row = findElement<VoicePressArea>(screen, QStringLiteral("voice-row-us-f-extra-12"));
    ASSERT_NE(row, nullptr);
    // The row is mapped into the viewport's coordinates, which already take the scroll offset into
    // account. contains() then demands the whole row, so one cut off at an edge fails.
    const QRect inView(row->mapTo(list->viewport(), QPoint()), row->size());
    EXPECT_TRUE(list->viewport()->rect().contains(inView))
        << "row at " << inView.top() << ", view " << list->viewport()->height() << " high, offset "
        << list->verticalScrollBar()->value() << " of " << list->verticalScrollBar()->maximum();
}

TEST_F(OnboardingScreenTest, AVoiceChangeFromTheConversationWorksWithTheKeyboardAlone)
{
    load(SpeechInputSetup{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true},
         {.usFemaleVoiceId = QStringLiteral("us-f-ava")});
    show(TutorVoiceGender::female);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(ui::accessibilityIdentifierOf(QApplication::focusWidget()), QStringLiteral("voice-confirm"));
    // Each voice is one focusable node named by the voice; Tab reads the intro's actions, then the list.
    expectEveryTabStopUsable("voice change");
    QStringList order;
    for (const TabStop& stop : tabAround())
        order.append(ui::accessibilityIdentifierOf(stop.widget).value_or(stop.widget->objectName()));
    // The confirm button has the focus when the screen opens and stands last here, so one walk
    // around reaches the other stops first. Each voice contributes two stops, its row and then its
    // preview button.
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(),
              "voice-download-callout-toggle voice-row-us-f-ava preview-voice-us-f-ava voice-row-us-f-sam "
              "preview-voice-us-f-sam voice-download-group-howto back-button voice-change-cancel voice-confirm");
    // The click selects the row, and the focus is then set explicitly with the Tab reason, so that
    // the reading shows what a keyboard user hears on a selected voice.
    press("voice-row-us-f-sam");
    findElement(screen, QStringLiteral("voice-row-us-f-sam"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(readAccessible(QApplication::focusWidget()).name, QStringLiteral("Samantha"));
    EXPECT_TRUE(readAccessible(QApplication::focusWidget()).state.selected);
}

TEST_F(OnboardingScreenTest, BackToTheFemaleVoicesShowsOnlyTheirRowsEachInItsOwnPlace)
{
    // Builds voices of basic quality, so that only name, locale and gender differ between them.
    const auto voice = [](const char* id, const char* name, const char* locale, TutorVoiceGender gender) {
        return SystemVoice{.id = id, .name = name, .locale = locale, .gender = gender, .quality = VoiceQuality::basic};
    };
    installed = {voice("us-f-sally", "Sally", "en-US", TutorVoiceGender::female),
                 voice("us-f-emma", "Emma", "en-US", TutorVoiceGender::female),
                 voice("gb-f-grace", "Grace", "en-GB", TutorVoiceGender::female),
                 voice("sc-f-isla", "Isla", "en-scotland", TutorVoiceGender::female),
                 voice("us-m-evan", "Evan", "en-US", TutorVoiceGender::male),
                 voice("gb-m-oliver", "Oliver", "en-GB", TutorVoiceGender::male),
                 voice("sc-m-angus", "Angus", "en-scotland", TutorVoiceGender::male)};
    load(SpeechInputSetup{.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true});
    show();
    // The starting page is not assumed: if the screen opens before the female voices, it is moved
    // on through the same primary action a user would take.
    if (screen->controller().presentation().stage != OnboardingStage::femaleVoice) {
        runCoroutine(screen->controller().performPrimaryAction(Action::continueToVoices));
        settle();
    }
    ASSERT_EQ(screen->controller().presentation().stage, OnboardingStage::femaleVoice);
    screen->controller().selectVoice(installed[0]);
    // The voice is chosen first, the consent to basic quality is set next, and only then is the
    // choice confirmed, which moves the screen on to the male voices.
    screen->controller().setBasicConsent(true);
    settle();
    runCoroutine(screen->controller().performPrimaryAction(Action::selectVoice));
    settle();
    ASSERT_EQ(screen->controller().presentation().stage, OnboardingStage::maleVoice);
    press("back-button");
    settle();
    ASSERT_EQ(screen->controller().presentation().stage, OnboardingStage::femaleVoice);

    QList<const VoiceOption*> shown;
    for (const VoiceOption* row : page()->findChildren<VoiceOption*>()) {
        // Rows that are hidden can still be children of the page, so only those that would be
        // visible within the screen are counted. A male row left showing would appear as an extra
        // name.
        if (row->isVisibleTo(screen))
            shown.append(row);
    }
    QStringList names;
    for (const VoiceOption* row : shown)
        names.append(row->props().voice.name);
    // Sorting makes the comparison independent of the order in which the rows were created or
    // grouped; only the set of names matters.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Emma", "Grace", "Isla", "Sally"}));
    for (const VoiceOption* row : shown) {
        // Direct children of one parent share its coordinate system, so their geometries can be
        // compared without mapping. Any visible sibling that overlaps a row would cover it or be
        // covered by it.
        for (const QWidget* other : row->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != row && other->isVisibleTo(screen)) {
                EXPECT_FALSE(other->geometry().intersects(row->geometry()))
                    << row->props().voice.name.toStdString() << " under " << other->metaObject()->className();
            }
        }
    }
}

TEST_F(OnboardingScreenTest, BackLeavesFromTheFirstPage)
{
    load(nothingConfirmed);
    show();
    press("back-button");
    // The first page has no earlier step to return to, so Back must leave the screen and report
    // exactly one exit.
    EXPECT_EQ(exits, QStringList{"back"});
}

} // namespace
} // namespace kelmora::test
