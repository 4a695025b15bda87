/*
 * Lays out a sending-status card on a test stage and checks what stands above its status text and
 * where the dots sit. The fixture creates the card, shows the stage and pumps frames, so positions
 * are read after layout; later changes go through apply() on the same card. Expected rows are
 * compared by element id in their on-screen order.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/screens/conversation/composer/sending_status_composer.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class SendingStatus : public ::testing::Test {
protected:
    SendingStatusComposer* show(const SendingStatusComposerProps& props)
    {
        auto* card = new SendingStatusComposer(props, stage.window());
        card->setGeometry(0, 500, 1200, 400);
        stage.show();
        pumpFrames(stage.frames());
        return card;
    }

    // Null rows are dropped and the rest sorted by y(), so the names follow the layout and not the
    // order of the accessors. y() is relative to the parent widget, so the rows can be compared
    // only while they share one parent. Each row must carry at least one element tag, because
    // first() needs a non-empty list.
    static QStringList rowsTopDown(const DockStatusRows& rows)
    {
        QList<QWidget*> shown;
        for (QWidget* row : {static_cast<QWidget*>(rows.limitNotice()), static_cast<QWidget*>(rows.focusRow()),
                             static_cast<QWidget*>(rows.timeLeft())})
            if (row)
                shown.append(row);
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList names;
        for (QWidget* row : shown)
            names.append(ui::elementTagsOf(row).first()->spec().id);
        return names;
    }

    ComponentStage stage;
};

TEST_F(SendingStatus, RowsAboveTheStatusFollowTheLimitAndTheFocusRow)
{
    struct Case {
        const char* name;
        DockStatusRowsProps rows;
        QStringList ids;
    };
    const QString notice = QStringLiteral("composer-limit-notice");
    const QString focus = QStringLiteral("conversation-focus");
    const QString timeLeft = QStringLiteral("composer-time-left");
    // The cases run in this order on one card, so they also cover rows going away: the service
    // stop follows the device limit and must drop the time-left row again.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"low time", {.usage = DailyUsageView(std::nullopt, 5 * 60)}, {timeLeft}},
        {"device limit with focus",
         {.focusRow = ConversationFocusRowData{}, .usage = DailyUsageView(DailyLimitScope::device, std::nullopt)},
         {notice, focus, timeLeft}},
        {"service stop with focus",
         {.focusRow = ConversationFocusRowData{}, .usage = DailyUsageView(DailyLimitScope::service, std::nullopt)},
         {notice, focus}},
        {"focus only", {.focusRow = ConversationFocusRowData{}}, {focus}},
    };
    SendingStatusComposer* card = show({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card->apply({.rows = c.rows});
        pumpFrames(stage.frames());
        EXPECT_EQ(rowsTopDown(*card->rows()), c.ids);
        EXPECT_EQ(card->rows()->isVisible(), !c.ids.isEmpty());
        if (!c.ids.isEmpty()) {
            // Both widgets are mapped into the card because their own y() may count from different
            // parents. The status starts exactly one rowGap below the bottom of the rows.
            EXPECT_EQ(card->status()->mapTo(card, QPoint()).y(),
                      card->rows()->mapTo(card, QPoint()).y() + card->rows()->height() + DockStatusRows::rowGap);
        }
        if (TimeLeftIndicator* time = card->rows()->timeLeft()) {
            // QRect::right() is x + width - 1, so a row flush with the right edge ends at width -
            // 1.
            EXPECT_EQ(time->geometry().right(), card->rows()->width() - 1);
        }
    }
}

TEST_F(SendingStatus, CardCarriesItsIdsAndShowsDotsOnlyWhileSending)
{
    SendingStatusComposer* card = show({.showDots = true});
    EXPECT_NE(ui::find(stage.window(), QStringLiteral("chat-composer-divider")), nullptr);
    QWidget* element = findElement(stage.window(), QStringLiteral("chat-sending-status"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ui::elementTagsOf(element).first()->spec().role, QStringLiteral("text"));
    EXPECT_EQ(card->status()->plainText(), QStringLiteral("Message sent"));
    EXPECT_TRUE(card->dots()->isVisible());
    // 21 + 14 + 6 = 41 pixels.
    EXPECT_EQ(card->dots()->width(), 3 * 7 + 2 * 7 + 6);
    // right() is the last pixel inside the dots, so + 1 gives the first one past them, where the
    // gap begins.
    EXPECT_EQ(card->status()->x(), card->dots()->geometry().right() + 1 + SendingStatusComposer::dotsGap);
    EXPECT_EQ(card->card()->surface()->x(), 48);
    card->apply({.showDots = false, .highlighted = true});
    // No frame is pumped after apply(), so the dots must be hidden by the time it returns.
    EXPECT_FALSE(card->dots()->isVisible());
}

TEST_F(SendingStatus, Screenshot)
{
    SendingStatusComposer* card = show({.rows = {.focusRow = ConversationFocusRowData{.actionsAvailable = false},
                                                 .usage = DailyUsageView(std::nullopt, 4 * 60)}});
    // Passes as soon as saveScreenshot returns something non-empty; the look of the card is not
    // judged here.
    EXPECT_FALSE(saveScreenshot(card, QStringLiteral("sending-status-composer")).isEmpty());
}

} // namespace
} // namespace kelmora::test
