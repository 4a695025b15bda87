/*
 * Lays out the whole conversation screen and checks which parts stand in it, and where, for a
 * given set of props. The fixture creates a surface in a stage window through show, and apply then
 * feeds new props to that same surface, so a test can follow a change from one state to the next.
 * Optional parts are reached through accessors that return null while the part is absent, and both
 * presence and absence are asserted. Parameter tables cover the turn states, the dock's height cap
 * and the window sizes, where edges are compared in the surface's coordinates.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/pill_button.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/composer/dock_status_rows.h"
#include "app/screens/conversation/composer/sending_status_composer.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"
#include "app/screens/conversation/focus_row/conversation_mode_pill.h"
#include "app/screens/conversation/header/conversation_header.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/screens/conversation/surface/dock_height_cap.h"
#include "app/texts/app_localizations.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The common starting point: an idle turn, no focus row, no training and no limit reached. Each
// test copies it and changes just the fields it is about.
ConversationSurfaceProps idleProps()
{
    ConversationSurfaceProps props;
    props.header.tutor.id = QStringLiteral("surface-test-tutor");
    props.header.tutor.name = QStringLiteral("Mia");
    props.header.profile = {.name = QStringLiteral("Ann"), .englishLevel = EnglishLevel::beginner};
    props.history.greeting = QStringLiteral("Hello, Ann. What shall we talk about?");
    // Without a scope no limit notice is shown; tests that want the notice pass a scope and 0
    // instead.
    props.dock.usage = DailyUsageView(std::nullopt, 3600);
    return props;
}

ConversationFocusRowData focusRow()
{
    return {.actionsAvailable = true};
}

// Holds one surface per test. The stage window is its Qt parent and owner, and the surface pointer
// here only refers to it, staying null until show has run.
class Surface : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite, ahead of its first test. The suites derived from this
    // fixture inherit it, and the accessible names compared below are the English ones.
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }

    // Sizes the window and the surface before anything is shown, so the first layout already
    // happens at the final size. Call it once per test: a second call would put another surface
    // into the same window and move the pointer to it. Later changes go through apply.
    ConversationSurface* show(const ConversationSurfaceProps& props, QSize size = QSize(1440, 1004))
    {
        stage.window()->resize(size);
        surface = new ConversationSurface(props, actions(), stage.window());
        surface->setGeometry(QRect(QPoint(), size));
        stage.show();
        pumpFrames(stage.frames(), 2);
        return surface;
    }

    // Needs a surface made by show. Parts may be removed or created by the new props, so callers
    // fetch widgets again afterwards rather than keep older pointers.
    void apply(const ConversationSurfaceProps& props)
    {
        surface->apply(props);
        pumpFrames(stage.frames(), 2);
    }

    ConversationSurfaceActions actions()
    {
        ConversationSurfaceActions actions;
        actions.replayTrainingSentence = [this](const QString& sentence) { replayed.append(sentence); };
        return actions;
    }

    QWidget* find(const char* id) { return ui::find(stage.window(), QString::fromLatin1(id)); }

    ComponentStage stage;
    ConversationSurface* surface = nullptr;
    QStringList replayed;
};

// The status and composerShown are inputs; the other flags are expectations. The dots flag is read
// only where a status card is expected, and composerEnabled only where the dock is, so their
// values in other rows have no effect.
struct DockCase {
    const char* name;
    HistoryTurnStatus status;
    bool composerShown;
    bool sending;
    bool dots;
    bool dockLine;
    bool dock;
    bool composerEnabled;
};

// Surface already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DockByTurn : public Surface, public ::testing::WithParamInterface<DockCase> { };

TEST_P(DockByTurn, TheDockFollowsTheTurnInFlight)
{
    const DockCase& expected = GetParam();
    ConversationSurfaceProps props = idleProps();
    props.history.sessionState = {.status = expected.status, .text = QStringLiteral("I goed home.")};
    props.dock.composerShown = expected.composerShown;
    props.dock.focusRow = focusRow();
    show(props);
    // Asserted rather than expected, because the pointer is used right below when the card should
    // exist.
    ASSERT_EQ(surface->sendingStatus() != nullptr, expected.sending);
    if (expected.sending) {
        // isVisibleTo asks about visibility relative to the surface, so the answer does not depend
        // on the window around it being shown.
        EXPECT_EQ(surface->sendingStatus()->dots()->isVisibleTo(surface), expected.dots);
        // The status card carries the focus row as well.
        EXPECT_NE(surface->sendingStatus()->rows()->focusRow(), nullptr);
    }
    EXPECT_EQ(surface->dockLine() != nullptr, expected.dockLine);
    EXPECT_EQ(find("chat-composer-dock-line") != nullptr, expected.dockLine);
    ASSERT_EQ(surface->dock() != nullptr, expected.dock);
    if (expected.dock) {
        EXPECT_EQ(surface->composer()->props().enabled, expected.composerEnabled);
        EXPECT_TRUE(surface->composer()->props().insideDock);
        EXPECT_NE(surface->dockFocusRow(), nullptr);
    }
    // The header is busy exactly when the status card stands, which includes waiting, where the
    // dots are still hidden.
    EXPECT_EQ(surface->header()->props().busy, expected.sending);
}

// While waiting, the status card stands alone without dots. While sending or saving it shares the
// screen with the dock, whose composer is disabled. After a failure just the dock line is left.
// The names become parts of the test names, so they must be unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Surface, DockByTurn,
    ::testing::Values(DockCase{"idle", HistoryTurnStatus::idle, true, false, false, false, true, true},
                      DockCase{"waiting", HistoryTurnStatus::waiting, false, true, false, false, false, false},
                      DockCase{"sending", HistoryTurnStatus::sending, true, true, true, false, true, false},
                      DockCase{"saving", HistoryTurnStatus::saving, true, true, true, false, true, false},
                      DockCase{"failed", HistoryTurnStatus::failed, false, false, false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Surface, TheDockLineHoldsTheStatusRowsAloneAfterAFailedReply)
{
    ConversationSurfaceProps props = idleProps();
    props.history.sessionState = {.status = HistoryTurnStatus::failed, .text = QStringLiteral("Hi")};
    props.dock.composerShown = false;
    props.dock.focusRow = focusRow();
    // The limit is reached as well, so the dock line has to carry both status rows although there
    // is no composer below them.
    props.dock.usage = DailyUsageView(DailyLimitScope::device, 0);
    show(props);
    ASSERT_NE(surface->dockLine(), nullptr);
    auto* rows = surface->dockLine()->findChild<DockStatusRows*>();
    ASSERT_NE(rows, nullptr);
    EXPECT_NE(rows->limitNotice(), nullptr);
    EXPECT_NE(rows->focusRow(), nullptr);
    EXPECT_EQ(surface->composer(), nullptr);
}

TEST_F(Surface, TheLimitNoticeAndTheFocusRowStandAboveTheComposerInTheDock)
{
    ConversationSurfaceProps props = idleProps();
    props.dock.focusRow = focusRow();
    props.dock.usage = DailyUsageView(DailyLimitScope::service, 0);
    show(props);
    ASSERT_NE(surface->dockLimitNotice(), nullptr);
    ASSERT_NE(surface->dockFocusRow(), nullptr);
    const int notice = surface->dockLimitNotice()->geometry().bottom();
    const QRect row = surface->dockFocusRow()->geometry();
    // QRect::bottom() is the last row inside the box, so the next free one is bottom + 1: a notice
    // 40 high at the top ends at 39, and the focus row starts at 40 plus the gap.
    EXPECT_EQ(row.top(), notice + 1 + ConversationSurface::dockRowGap);
    EXPECT_EQ(surface->composer()->geometry().top(), row.bottom() + 1 + ConversationSurface::dockRowGap);
    saveScreenshot(stage.window(), QStringLiteral("conversation-surface-limit-reached"));

    props.dock.focusRow.reset();
    props.dock.usage = DailyUsageView(std::nullopt, 3600);
    apply(props);
    EXPECT_EQ(surface->dockLimitNotice(), nullptr);
    EXPECT_EQ(surface->dockFocusRow(), nullptr);
    // With both rows gone the composer moves up to 0, so their gaps have to vanish along with
    // them.
    EXPECT_EQ(surface->composer()->geometry().top(), 0);
}

TEST_F(Surface, AudioIdleMarkerHasNoSizeAndIsRemovedRatherThanHidden)
{
    ConversationSurfaceProps props = idleProps();
    show(props);
    QWidget* marker = find("conversation-audio-idle");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    // The marker stays visible to accessibility readers while taking no room in the layout.
    EXPECT_EQ(marker->size(), QSize(0, 0));
    const AccessibleReading reading = readAccessible(marker);
    EXPECT_EQ(reading.name, QStringLiteral("Conversation audio ready"));

    props.dock.audioIdle = false;
    apply(props);
    EXPECT_EQ(find("conversation-audio-idle"), nullptr);
}

TEST_F(Surface, ProfileEditsReplaceTheMessageDock)
{
    ConversationSurfaceProps props = idleProps();
    props.dock.focusRow = focusRow();
    // The limit is reached from the start and never changed in this test. That makes the later
    // checks on usage meaningful: the composer of the name edit must ignore it, and the one back
    // in the dock must block again.
    props.dock.usage = DailyUsageView(DailyLimitScope::device, 0);
    props.history.profileEdit = ProfileEdit::level;
    show(props);
    EXPECT_EQ(surface->dock(), nullptr);
    ASSERT_NE(find("profile-edit-modal-level"), nullptr);
    EXPECT_NE(find("profile-level-dock"), nullptr);
    EXPECT_EQ(surface->composer(), nullptr);
    EXPECT_EQ(readAccessible(find("profile-edit-modal-level")).name, QStringLiteral("Edit profile"));
    EXPECT_TRUE(surface->header()->props().profileEditActive);

    props.history.profileEdit = ProfileEdit::name;
    apply(props);
    EXPECT_EQ(find("profile-edit-modal-level"), nullptr);
    ASSERT_NE(find("profile-edit-modal-name"), nullptr);
    // The name edit has a composer of its own outside the dock, whereas the level edit above has
    // none.
    ASSERT_NE(surface->composer(), nullptr);
    EXPECT_FALSE(surface->composer()->props().insideDock);
    EXPECT_EQ(surface->composer()->props().profileEdit, ProfileEdit::name);
    // The name edit is never blocked by the daily limit.
    EXPECT_FALSE(surface->composer()->props().usage.blocks());

    props.history.profileEdit = ProfileEdit::none;
    apply(props);
    EXPECT_EQ(find("profile-edit-modal-name"), nullptr);
    ASSERT_NE(surface->dock(), nullptr);
    EXPECT_TRUE(surface->composer()->props().insideDock);
    EXPECT_TRUE(surface->composer()->props().usage.blocks());
}

TEST_F(Surface, TrainingShowsTheTaskCardOnTheBandAndHighlightsTheDock)
{
    ConversationSurfaceProps props = idleProps();
    props.dock.training = true;
    props.dock.trainingSentence = QStringLiteral("I went home.");
    show(props);
    ASSERT_NE(surface->trainingCard(), nullptr);
    EXPECT_LT(surface->trainingCard()->geometry().top(), surface->history()->geometry().top());
    // Only the dock's training fields were set in the props, so the surface itself must pass the
    // state on to the header and the composer, and turn off the history's main conversation.
    EXPECT_TRUE(surface->header()->props().training);
    EXPECT_TRUE(surface->composer()->props().training);
    EXPECT_TRUE(surface->history()->props().mainConversation == false);
    EXPECT_EQ(surface->dock()->surface()->props(), ComposerDockCard::surfacePropsFor(true));
    saveScreenshot(stage.window(), QStringLiteral("conversation-surface-training"));

    // A removed source turn leaves no sentence and no card.
    props.dock.trainingSentence.reset();
    // Training itself is still on here; the missing sentence alone must be enough to remove the
    // card.
    apply(props);
    EXPECT_EQ(surface->trainingCard(), nullptr);
}

struct CapCase {
    int height;
    bool focusRow;
    bool limitNotice;
    int cap;
};

class DockCap : public ::testing::TestWithParam<CapCase> { };

TEST_P(DockCap, HalfTheAreaButNeverBelowTheRowsFloors)
{
    const CapCase& c = GetParam();
    // The cap is half the height, raised to a floor where that is larger. The floor is 140, plus
    // 50 for the focus row and 72 for the limit notice, so both rows give 262. At 300 with both
    // rows, half is 150 and 262 wins; with neither row, 150 beats 140. A negative height also ends
    // at the floor.
    EXPECT_EQ(dockHeightCap({.availableHeight = c.height, .focusRow = c.focusRow, .limitNotice = c.limitNotice}),
              c.cap);
}

INSTANTIATE_TEST_SUITE_P(Surface, DockCap,
                         ::testing::Values(CapCase{800, false, false, 400}, CapCase{800, true, true, 400},
                                           CapCase{300, true, true, 262}, CapCase{300, false, false, 150},
                                           CapCase{100, false, false, 140}, CapCase{100, true, false, 190},
                                           CapCase{100, false, true, 212}, CapCase{-60, true, true, 262}));

// In a phone's width the dock takes what its wrapped rows need, up to three fifths of the area.
TEST(DockCapInANarrowWindow, TheRowsNeedAreGivenUpToThreeFifths)
{
    // At 500 the half is 250 and three fifths are 300. A need of 280 lies between them and is
    // granted, 400 is cut to 300, and 200 still gets the half. In the last check three fifths of
    // 300 are only 180, so the floor of 262 for both rows decides.
    EXPECT_EQ(dockHeightCap({.availableHeight = 500, .focusRow = true, .narrowContentHeight = 280}), 280);
    EXPECT_EQ(dockHeightCap({.availableHeight = 500, .focusRow = true, .narrowContentHeight = 400}), 300);
    EXPECT_EQ(dockHeightCap({.availableHeight = 500, .focusRow = true, .narrowContentHeight = 200}), 250);
    EXPECT_EQ(
        dockHeightCap({.availableHeight = 300, .focusRow = true, .limitNotice = true, .narrowContentHeight = 290}),
        262);
}

TEST_F(Surface, A400PixelWindowKeepsTheCapFloorsAndNoNegativeSize)
{
    ConversationSurfaceProps props = idleProps();
    props.dock.focusRow = focusRow();
    props.dock.usage = DailyUsageView(DailyLimitScope::device, 0);
    show(props, QSize(800, 400));
    ASSERT_NE(surface->dock(), nullptr);
    // Half of a 400 pixel window is at most 200, so the floor for both rows applies.
    EXPECT_EQ(surface->dock()->maximumHeight(), 262);
    for (const QWidget* widget : surface->findChildren<QWidget*>()) {
        EXPECT_GE(widget->width(), 0) << widget->objectName().toStdString();
        EXPECT_GE(widget->height(), 0) << widget->objectName().toStdString();
    }
    surface->resize(800, 1400);
    pumpFrames(stage.frames(), 2);
    // Now half the area exceeds the floor. The expected value is taken from the area's real
    // height, since the header uses up part of the 1400.
    EXPECT_EQ(surface->dock()->maximumHeight(), surface->area()->height() / 2);
}

struct WindowCase {
    const char* name;
    QSize size;
    ConversationHeader::Form form;
};

class SurfaceInWindow : public Surface, public ::testing::WithParamInterface<WindowCase> { };

// Below 640 high, and in a phone's width, the header takes one band (its controls row beside the
// tutor, above the pills), the dock card and its rows close up and the mode pill takes one line;
// from 640 up nothing of that changes.
TEST_P(SurfaceInWindow, AShortWindowClosesUpTheHeaderAndTheDock)
{
    const WindowCase& c = GetParam();
    ConversationSurfaceProps props = idleProps();
    props.dock.focusRow = focusRow();
    show(props, c.size);
    // Both band forms count as short, so the phone case does too, although its 720 pixels of
    // height are above the limit of 640.
    const bool shortWindow = c.form != ConversationHeader::Form::full;
    ConversationHeader* header = surface->header();
    EXPECT_EQ(header->form(), c.form);
    EXPECT_EQ(surface->shortWindow(), shortWindow);
    EXPECT_EQ(header->primaryBand()->isVisible(), !shortWindow);
    ASSERT_NE(header->controlsRow(), nullptr);
    EXPECT_TRUE(header->controlsRow()->isVisible());
    // The controls row changes its parent with the form, from the primary band to the tutor's
    // band. The two ancestor checks are opposites, so it can never be in both.
    EXPECT_EQ(header->identity()->isAncestorOf(header->controlsRow()), shortWindow);
    EXPECT_EQ(header->primaryBand()->isAncestorOf(header->controlsRow()), !shortWindow);
    if (shortWindow) {
        // The controls' run stands above the pills' run, both inside the tutor's band.
        const QRect identity(header->identity()->mapTo(surface, QPoint()), header->identity()->size());
        // These widgets have different parents, so their boxes are mapped to the surface before
        // they are compared.
        const QRect controls(header->controlsRow()->mapTo(surface, QPoint()), header->controlsRow()->size());
        const QRect pills(header->profilePill()->mapTo(surface, QPoint()), header->profilePill()->size());
        EXPECT_TRUE(identity.contains(controls)) << controls.y() << " " << controls.height();
        EXPECT_TRUE(identity.contains(pills));
        EXPECT_LE(controls.bottom(), pills.top());
        EXPECT_EQ(header->height(), header->identity()->height());
    }

    ASSERT_NE(surface->dock(), nullptr);
    EXPECT_EQ(surface->dock()->surface()->props().padding.top(), shortWindow ? 10 : 18);
    EXPECT_EQ(surface->dock()->layout()->contentsMargins().bottom(), shortWindow ? 8 : 16);
    const ConversationModePill* pill = surface->dockFocusRow()->modePill();
    const QRect lead = pill->lead()->geometry();
    const QRect value = pill->value()->geometry();
    // In a short window the lead and the value share a line, side by side with level bottoms;
    // otherwise the value stands below the lead.
    if (shortWindow) {
        EXPECT_EQ(pill->height(), ConversationModePill::minimumHeight);
        EXPECT_LE(lead.right(), value.left());
        EXPECT_EQ(lead.bottom(), value.bottom());
    } else {
        EXPECT_LE(lead.bottom(), value.top());
    }
    const QRect focus(surface->dockFocusRow()->mapTo(surface, QPoint()), surface->dockFocusRow()->size());
    const QRect composer(surface->composer()->mapTo(surface, QPoint()), surface->composer()->size());
    // The extra 1 again allows for the inclusive bottom edge, so the difference is the number of
    // free pixels between the rows.
    EXPECT_EQ(composer.top() - focus.bottom() - 1,
              shortWindow ? ConversationSurface::shortDockRowGap : ConversationSurface::dockRowGap);
}

// The 640 case sits right on the boundary and must still be full, while 540 and 533 fall below it.
// The phone case is tall enough and gets its form from its width of 360.
INSTANTIATE_TEST_SUITE_P(Surface, SurfaceInWindow,
                         ::testing::Values(WindowCase{"design", {1024, 700}, ConversationHeader::Form::full},
                                           WindowCase{"justTallEnough", {1024, 640}, ConversationHeader::Form::full},
                                           WindowCase{"scaled960", {960, 540}, ConversationHeader::Form::oneBand},
                                           WindowCase{"scaled853", {853, 533}, ConversationHeader::Form::oneBand},
                                           WindowCase{"phone", {360, 720}, ConversationHeader::Form::phoneBand}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window made taller again takes the design's form back, laid out as if it had opened there.
TEST_F(Surface, AWindowGrowingOutOfShortLooksAsIfItHadOpenedTall)
{
    ConversationSurfaceProps props = idleProps();
    props.dock.focusRow = focusRow();
    // A second stage holds a surface opened directly at the target size. It serves as the
    // reference, so no coordinates have to be written down here.
    ComponentStage tallStage;
    tallStage.window()->resize(1024, 700);
    auto* tall = new ConversationSurface(props, actions(), tallStage.window());
    tall->setGeometry(0, 0, 1024, 700);
    tallStage.show();
    pumpFrames(tallStage.frames(), 2);

    show(props, QSize(853, 533));
    // Without this check the test could pass on a surface that had never been short and so had
    // nothing to change back.
    ASSERT_EQ(surface->header()->form(), ConversationHeader::Form::oneBand);
    stage.window()->resize(1024, 700);
    // The surface is placed by hand in the window, as in show, so it gets the new size explicitly
    // as well.
    surface->setGeometry(0, 0, 1024, 700);
    pumpFrames(stage.frames(), 2);

    EXPECT_EQ(surface->header()->form(), ConversationHeader::Form::full);
    EXPECT_TRUE(surface->header()->primaryBand()->isAncestorOf(surface->header()->controlsRow()));
    for (const char* id : {"chat-primary-header", "variant-pill", "voice-change-entry", "chat-secondary-header",
                           "learner-profile-summary", "chat-composer-dock", "conversation-mode-change", "composer-hint",
                           "chat-messages"}) {
        const QWidget* grown = ui::find(surface, QString::fromLatin1(id));
        const QWidget* opened = ui::find(tall, QString::fromLatin1(id));
        ASSERT_TRUE(grown && opened) << id;
        // Each box is mapped into its own surface, so position and size can be compared across the
        // two windows.
        EXPECT_EQ(QRect(grown->mapTo(surface, QPoint()), grown->size()),
                  QRect(opened->mapTo(tall, QPoint()), opened->size()))
            << id;
    }
}

} // namespace
} // namespace kelmora::test
