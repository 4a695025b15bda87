/*
 * Builds a real ApplicationScreenHost over a test navigator and store and checks which page it
 * shows during the start and the entry flow. A test passes in a bootstrap coroutine, usually one
 * that waits at a shared gate before loading a state, then pumps frames, because the host swaps
 * pages in a frame and not inside the call that caused the change. The host's callbacks write to
 * counters and a list of screen names in the fixture, which the tests compare with the page on
 * display. What the first screen needs, such as the language choice, is set before the host is
 * built.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/screens/setup/ui_language/ui_language_screen.h"
#include "app/screens/setup/welcome/welcome_screen.h"
#include "app/shell/application_screen_host.h"
#include "app/shell/product_status_page.h"
#include "base/detached_task.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/navigator_world.h"
#include "tests/support/pending_events.h"
#include "tests/support/recording_ui_language_platform.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// A start from this state skips the UI language screen and lands on the welcome screen, so tests
// that use it need no learner language choice.
ApplicationState passedUiLanguage()
{
    return ApplicationState::empty().copyWith({.uiLanguageScreenPassed = true});
}

// Holds one stage, one world and the recordings of one host. Several members refer to others, so
// their declaration order matters.
class ScreenHost : public ::testing::Test {
protected:
    // The tests compare English wording, such as "The app could not start: ..." and "Choose a
    // tutor", so the texts must be loaded before a page is built.
    void SetUp() override { loadAppSharedEnglishTexts(); }

    // Creates the host as a child of the stage window, so the tests take the plain pointer and do
    // not delete it. Only the navigator, the store and the error callback are supplied as
    // destination services; a screen that needs more cannot be built here. The error callback
    // drops the exception and counts it, so a test learns how many errors came but not which.
    ApplicationScreenHost* makeHost(std::function<QCoro::Task<void>()> bootstrap, QSize size = QSize(1440, 1004))
    {
        auto* host
            = new ApplicationScreenHost({.destinations = {.navigator = &world.navigator,
                                                          .store = &world.store,
                                                          .recordError = [this](std::exception_ptr) { ++recorded; }},
                                         .bootstrap = std::move(bootstrap),
                                         .setScreen = [this](const QString& screen) { screens.append(screen); },
                                         .firstNormalSurface = [this] { ++firstSurfaces; }},
                                        stage.window());
        host->setGeometry(QRect(QPoint(), size));
        host->show();
        stage.show();
        return host;
    }

    // Loads the state (through the world) when released.
    std::function<QCoro::Task<void>()> gatedLoad(ApplicationState state)
    {
        // The captured state is read after the co_await, through the lambda object and not from
        // the coroutine frame, so that function object has to stay alive until the load is done.
        return [this, state]() -> QCoro::Task<void> {
            // The copy waits on the same completion as the fixture's member. If the test completed
            // it beforehand, the load runs on without a pause there.
            const SharedCompletion<void> gate = release;
            co_await gate;
            world.state = state;
            co_await world.store.load();
        };
    }

    // Call this before the host gets to the UI language screen. The choice is found through the
    // environment of the stage window, and without it that screen cannot be built.
    void provideChoice() { ui::UiEnvironment::of(stage.window())->setLearnerLanguageChoice(&choice); }

    // Returns the text key of the status page, which tells two loading pages apart whatever their
    // wording. For any other page the cast gives null and the result is an empty string, so a
    // comparison fails instead of dereferencing null.
    QString statusKey(ApplicationScreenHost* host)
    {
        auto* page = qobject_cast<ProductStatusPage*>(host->page());
        return page ? ui::keyTagOf(page->text())->key() : QString();
    }

    ComponentStage stage;
    NavigatorWorld world;
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("en")))};
    RecordingUiLanguagePlatform platform;
    // Built from the source and the platform, so both must stay declared above it.
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("en")), platform, [](std::exception_ptr) {}};
    // The gate in gatedLoad. Tests that are not about the wait complete it before they make the
    // host.
    SharedCompletion<void> release;
    // Names in the order the host reported them. A name can be added without a new page being
    // built, so read this together with the page itself.
    QStringList screens;
    int recorded = 0;
    // Counts calls and does not stop at one, so tests check for at least one call, for none, or
    // for no change since an earlier reading.
    int firstSurfaces = 0;
};

TEST_F(ScreenHost, LoadingStatusUntilTheBootstrapThenTheDestination)
{
    provideChoice();
    ApplicationScreenHost* host
        = makeHost(gatedLoad(ApplicationState::empty().copyWith({.uiLanguageScreenPassed = false})));
    pumpFrames(stage.frames(), 2);
    // The load is still parked at the gate, so the host has no state to choose a destination from:
    // it reports neither a screen name nor a normal surface.
    EXPECT_EQ(statusKey(host), QStringLiteral("application-bootstrap-loading"));
    EXPECT_EQ(firstSurfaces, 0);
    EXPECT_TRUE(screens.isEmpty());

    release.complete();
    pumpFrames(stage.frames(), 2);
    EXPECT_TRUE(host->bootstrapped());
    // The loaded state says that the UI language screen was not passed, which makes it the first
    // destination.
    EXPECT_NE(qobject_cast<UiLanguageScreen*>(host->page()), nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("uiLanguage"));
    EXPECT_GE(firstSurfaces, 1);
    EXPECT_EQ(recorded, 0);
}

TEST_F(ScreenHost, ABootstrapFailureIsTheStartupFailure)
{
    ApplicationScreenHost* host = makeHost([]() -> QCoro::Task<void> {
        throw FormatError(QStringLiteral("$.conversations must be an object"));
        // Unreachable, but it makes the lambda a coroutine. The exception is then stored in the
        // task and met by whoever awaits it; without this line it would be thrown straight out of
        // the call.
        co_return;
    });
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(statusKey(host), QStringLiteral("application-startup-failure"));
    // The message of the thrown error follows the fixed English prefix unchanged, so the path of
    // the broken value stays readable on the page.
    EXPECT_EQ(static_cast<ProductStatusPage*>(host->page())->text()->plainText(),
              QStringLiteral("The app could not start: $.conversations must be an object"));
    // A failure page does not count as a normal surface, and no destination was named on the way
    // to it.
    EXPECT_EQ(firstSurfaces, 0);
    EXPECT_TRUE(screens.isEmpty());
}

// A damage the check after the load finds replaces whatever shows with the start-up failure.
TEST_F(ScreenHost, ADamageFoundAfterTheFirstDestinationIsTheStartupFailure)
{
    release.complete();
    // The check is held back so that the load can finish and the first destination can appear.
    // Both flags are set before the host exists, because the load starts from its bootstrap.
    world.holdChecks = true;
    world.lateDamage = true;
    ApplicationScreenHost* host = makeHost(gatedLoad(passedUiLanguage()));
    pumpFrames(stage.frames(), 2);
    // Must hold before the check is released, or the test would not show a real screen being
    // replaced.
    ASSERT_NE(qobject_cast<WelcomeScreen*>(host->page()), nullptr);

    world.checkRelease.complete();
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(statusKey(host), QStringLiteral("application-startup-failure"));
    EXPECT_EQ(static_cast<ProductStatusPage*>(host->page())->text()->plainText(),
              QStringLiteral("The app could not start: $.conversations.maya[70].userMessage must be a string"));
}

// The prompt tables load beside the start; when they fail after the first destination, the start
// ends as it does for a late damage in the file.
TEST_F(ScreenHost, APromptTableFailureAfterTheFirstDestinationIsTheStartupFailure)
{
    release.complete();
    SharedCompletion<void> promptTables;
    // Registered before the host is made, so it is in place when the bootstrap calls load. The
    // lambda captures a copy that shares its outcome with the local variable, which is how the
    // fail call below reaches it.
    world.store.addLoadCheck([promptTables]() -> QCoro::Task<void> { co_await promptTables; });
    ApplicationScreenHost* host = makeHost(gatedLoad(passedUiLanguage()));
    pumpFrames(stage.frames(), 2);
    ASSERT_NE(qobject_cast<WelcomeScreen*>(host->page()), nullptr);

    // Ends the waiting check with this exception: the co_await inside the check throws it again,
    // and its text turns up on the page.
    promptTables.fail(std::make_exception_ptr(
        FormatError(QStringLiteral("persona_prompts.json yaoshen: lacks the placeholder {level_guide}"))));
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(statusKey(host), QStringLiteral("application-startup-failure"));
    EXPECT_EQ(static_cast<ProductStatusPage*>(host->page())->text()->plainText(),
              QStringLiteral("The app could not start: persona_prompts.json yaoshen: lacks the placeholder "
                             "{level_guide}"));
    // The failure outlasts the page change: a later save through the store throws a FormatError
    // too, although a state had been loaded and shown.
    EXPECT_THROW(runCoroutine(world.store.saveUiLanguageScreenPassed()), FormatError) << "nothing is saved";
}

TEST_F(ScreenHost, ChangesCoalesceAndAScreenIsRecreatedOnlyForANewDestination)
{
    release.complete();
    ApplicationScreenHost* host = makeHost(gatedLoad(passedUiLanguage()));
    pumpFrames(stage.frames(), 2);
    QWidget* welcome = host->page();
    ASSERT_NE(qobject_cast<WelcomeScreen*>(welcome), nullptr);
    // The count so far is the baseline, so the test does not depend on how often the start
    // reported a screen.
    const qsizetype builds = screens.size();

    // Two notifications in one turn are one refresh, in the next frame, never inside them.
    world.navigator.beginTutorSelection();
    // The navigator has already moved on, yet the page is the old one, which shows that the
    // refresh is put off.
    EXPECT_EQ(host->page(), welcome);
    // Back and forth in the same turn, ending on the tutor selection. If the count was 1 before,
    // it must be 2 after the frame; a build for each of the three calls would make it 4.
    world.navigator.returnToWelcome();
    world.navigator.beginTutorSelection();
    pumpFrames(stage.frames());
    EXPECT_EQ(screens.size(), builds + 1);
    QWidget* selection = host->page();
    EXPECT_NE(qobject_cast<TutorSelectionScreen*>(selection), nullptr);

    // A change that keeps the destination keeps the screen, and still names it.
    Q_EMIT world.navigator.changed();
    pumpFrames(stage.frames());
    EXPECT_EQ(host->page(), selection);
    EXPECT_EQ(screens.last(), QStringLiteral("tutorSelection"));
}

TEST_F(ScreenHost, MissingValuesAndUnbuiltScreensShowTheLoadingStatus)
{
    release.complete();
    // No choice in scope: the UI language screen cannot be built.
    ApplicationScreenHost* host
        = makeHost(gatedLoad(ApplicationState::empty().copyWith({.uiLanguageScreenPassed = false})));
    pumpFrames(stage.frames(), 2);
    // This key differs from application-bootstrap-loading: the bootstrap is over, and the status
    // now stands in for a screen that could not be built.
    EXPECT_EQ(statusKey(host), QStringLiteral("application-loading"));
    // The failed build reaches the error callback once. It shows no start-up failure, and the
    // screen name is reported all the same.
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(firstSurfaces, 0);
    EXPECT_EQ(screens.last(), QStringLiteral("uiLanguage"));
}

TEST_F(ScreenHost, ADestinationWithoutItsScreenYetShowsTheLoadingStatus)
{
    release.complete();
    ApplicationScreenHost* host = makeHost(gatedLoad(passedUiLanguage()));
    pumpFrames(stage.frames(), 2);
    // The welcome screen may already have counted as a surface, so the later check compares with
    // this number and not with zero.
    const int surfaces = firstSurfaces;
    // The host was given no conversation services, so it names the destination but shows the
    // loading status in its place.
    world.inConversation();
    pumpFrames(stage.frames());
    EXPECT_EQ(screens.last(), QStringLiteral("conversation"));
    EXPECT_EQ(statusKey(host), QStringLiteral("application-loading"));
    EXPECT_EQ(firstSurfaces, surfaces);
}

TEST_F(ScreenHost, TheEntryFlowFromTheUiLanguageToTheDialectChoice)
{
    provideChoice();
    release.complete();
    ApplicationScreenHost* host
        = makeHost(gatedLoad(ApplicationState::empty().copyWith({.uiLanguageScreenPassed = false})));
    pumpFrames(stage.frames(), 2);
    ASSERT_NE(qobject_cast<UiLanguageScreen*>(host->page()), nullptr);

    // Continue confirms the language, then the navigator records the screen as passed.
    QTest::mouseClick(findElement(host, QStringLiteral("ui-language-continue"))->findChild<QAbstractButton*>(),
                      Qt::LeftButton);
    // The click starts asynchronous work, the confirmation and then the save. It has to run before
    // the frames that show the next page.
    runPendingEvents();
    pumpFrames(stage.frames(), 2);
    // Both effects of Continue are checked: the store holds the passed flag, and the platform was
    // asked to save a language exactly once.
    EXPECT_TRUE(world.store.data()->uiLanguageScreenPassed());
    EXPECT_EQ(platform.saved.size(), 1);
    ASSERT_NE(qobject_cast<WelcomeScreen*>(host->page()), nullptr);

    QTest::mouseClick(findElement(host, QStringLiteral("welcome-start"))->findChild<QAbstractButton*>(),
                      Qt::LeftButton);
    pumpFrames(stage.frames());
    ASSERT_NE(qobject_cast<TutorSelectionScreen*>(host->page()), nullptr);

    const QString id = tutorCatalog().front().id;
    // This identifier belongs to the element that takes the click, unlike the two above, where the
    // button is a child of the identified element.
    QTest::mouseClick(findElement(host, QStringLiteral("select-tutor-") + id), Qt::LeftButton);
    pumpFrames(stage.frames());
    ASSERT_NE(qobject_cast<DialectSelectionScreen*>(host->page()), nullptr);
    EXPECT_EQ(screens.last(), QStringLiteral("dialectSelection"));

    QTest::mouseClick(findElement(host, QStringLiteral("back-button")), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_NE(qobject_cast<TutorSelectionScreen*>(host->page()), nullptr);
}

// Gives an empty string both when nothing has the focus and when the focused widget has no
// identifier, so a comparison fails cleanly in either case.
QString focusedIdentifier()
{
    return QApplication::focusWidget() ? ui::accessibilityIdentifierOf(QApplication::focusWidget()).value_or(QString())
                                       : QString();
}

TEST_F(ScreenHost, TheEntryScreensWorkWithTheKeyboardAlone)
{
    provideChoice();
    release.complete();
    ApplicationScreenHost* host
        = makeHost(gatedLoad(ApplicationState::empty().copyWith({.uiLanguageScreenPassed = false})));
    pumpFrames(stage.frames(), 3);
    ASSERT_NE(qobject_cast<UiLanguageScreen*>(host->page()), nullptr);
    // Each screen starts on its main action.
    EXPECT_EQ(focusedIdentifier(), QStringLiteral("ui-language-continue"));
    expectEveryTabStopUsable("ui-language");

    // The key goes to whatever holds the focus, not to a button looked up by name. The check of
    // the focused identifier above is what ties this press to Continue.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    runPendingEvents();
    pumpFrames(stage.frames(), 3);
    ASSERT_NE(qobject_cast<WelcomeScreen*>(host->page()), nullptr);
    EXPECT_EQ(focusedIdentifier(), QStringLiteral("welcome-start"));
    EXPECT_EQ(readAccessible(QApplication::focusWidget()).name, QStringLiteral("Choose a tutor"));
    expectEveryTabStopUsable("welcome");
    saveScreenshot(stage.window(), QStringLiteral("keyboard_focus_welcome"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    pumpFrames(stage.frames(), 3);
    ASSERT_NE(qobject_cast<TutorSelectionScreen*>(host->page()), nullptr);
    expectEveryTabStopUsable("tutor selection");
    const QList<TabStop> grid = tabAround();
    // The twelve "Start talking" buttons tell their tutors apart by description.
    QSet<QString> described;
    // A set merges equal descriptions, so its size shows whether they differ: twelve buttons of
    // which two share a text would give 11. One empty description would still count as an entry,
    // hence the separate check for it.
    for (const TabStop& stop : grid)
        if (stop.name == QStringLiteral("Start talking"))
            described.insert(QAccessible::queryAccessibleInterface(stop.widget)->text(QAccessible::Description));
    EXPECT_EQ(described.size(), qsizetype(tutorCatalog().size()));
    EXPECT_FALSE(described.contains(QString()));

    const QString first = tutorCatalog().front().id;
    // Puts the focus on the first tutor directly instead of tabbing there, with the tab reason so
    // that the widget is focused as it would be from the keyboard.
    findElement(host, QStringLiteral("tutor-selection-") + first)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    pumpFrames(stage.frames(), 3);
    ASSERT_NE(qobject_cast<DialectSelectionScreen*>(host->page()), nullptr);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus must have moved into the new page and must not rest on its back button, where the
    // next key press would undo the step.
    EXPECT_TRUE(host->page()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(focusedIdentifier(), QStringLiteral("back-button"));
    expectEveryTabStopUsable("dialect selection");
}

TEST_F(ScreenHost, FixedWindowPutsScreensTopCentre)
{
    ui::UiEnvironment::of(stage.window())->setWindowMode(ui::ProductWindowMode::fixed);
    release.complete();
    ApplicationScreenHost* host = makeHost(gatedLoad(passedUiLanguage()), QSize(1600, 1004));
    pumpFrames(stage.frames(), 2);
    ASSERT_NE(qobject_cast<WelcomeScreen*>(host->page()), nullptr);
    // The page keeps 1440 by 900 in a host of 1600 by 1004. The spare width is split, (1600 -
    // 1440) / 2 = 80 on the left, while the spare 104 in height stays below because the page sits
    // at the top.
    EXPECT_EQ(host->page()->geometry(), QRect(80, 0, 1440, 900));
}

} // namespace
} // namespace kelmora::test
