/*
 * Checks the two widgets that tell a learner about the daily conversation time: a small indicator
 * of the minutes left and a notice for when a limit has been reached. Both take a DailyUsageView,
 * made of an optional limit scope and optional remaining seconds, and derive words, colour, glyph
 * and accessible name from it. The tests apply one view after another to the same widget, so each
 * change must also undo the look before it. Layout is checked in pixels, and a last test saves a
 * picture of the variants together.
 */
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/screenshot.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class DailyUsageViews : public ::testing::Test {
protected:
    ComponentStage stage{QSize(600, 400)};
};

// Time is left and no limit has been reached, so the view has no scope.
DailyUsageView remaining(qint64 seconds)
{
    return DailyUsageView(std::nullopt, seconds);
}

TEST_F(DailyUsageViews, IndicatorWordsAndInkFollowTheRemainingTime)
{
    struct Case {
        DailyUsageView view;
        const char* text; // nullptr: nothing shows
        const char* spoken;
        QRgb ink;
        QFont::Weight weight;
        bool clock;
    };
    const QFont::Weight bold = QFont::Bold;
    const QFont::Weight medium = QFont::Medium;
    // Minutes are rounded down, and the rows sit on both sides of each edge. 30 * 60 + 59 = 1859 s
    // still reads 30 min, while 1860 s shows nothing. 660 s is 11 min in muted ink; 659 s is 10
    // min and turns warm, bold and gains the clock. Below 60 s the words change. A reached device
    // limit reads 0 min without seconds being given, and a service stop shows nothing even with
    // 600 s left.
    const Case cases[] = {
        {DailyUsageView(), nullptr, nullptr, 0, medium, false},
        {remaining(31 * 60), nullptr, nullptr, 0, medium, false},
        {remaining(30 * 60 + 59), "Left today: 30 min", "Conversation time left today: 30 min", Palette::mutedInk,
         medium, false},
        {remaining(11 * 60), "Left today: 11 min", "Conversation time left today: 11 min", Palette::mutedInk, medium,
         false},
        {remaining(10 * 60 + 59), "Left today: 10 min", "Conversation time left today: 10 min", Palette::warmAccent,
         bold, true},
        {remaining(60), "Left today: 1 min", "Conversation time left today: 1 min", Palette::warmAccent, bold, true},
        {remaining(59), "Left today: less than 1 min", "Conversation time left today: less than 1 min",
         Palette::warmAccent, bold, true},
        {DailyUsageView(DailyLimitScope::device, std::nullopt), "Left today: 0 min",
         "Conversation time left today: 0 min", Palette::softInk, medium, false},
        {DailyUsageView(DailyLimitScope::service, 600), nullptr, nullptr, 0, medium, false},
    };
    auto* indicator = new TimeLeftIndicator(DailyUsageView(), stage.window());
    stage.show();
    for (const Case& c : cases) {
        indicator->apply(c.view);
        // Nothing lays the indicator out here, so it is resized by hand before the label's
        // position is read.
        indicator->adjustSize();
        const AccessibleReading reading = readAccessible(indicator);
        if (!c.text) {
            EXPECT_FALSE(indicator->label()->isVisible());
            // With nothing to say, the indicator takes no room in a layout and has no accessible
            // name, so a screen reader finds no empty timer.
            EXPECT_EQ(indicator->sizeHint(), QSize(0, 0));
            EXPECT_EQ(reading.name, QString());
            continue;
        }
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(indicator->label()->isVisible());
        EXPECT_EQ(indicator->label()->plainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(reading.name, QString::fromUtf8(c.spoken));
        // Label and clock are not exposed as children; otherwise the time would be read out twice,
        // once in the short and once in the long wording.
        EXPECT_EQ(reading.childCount, 0);
        EXPECT_EQ(indicator->label()->textStyle().color, DesignTokens::color(c.ink));
        EXPECT_EQ(indicator->label()->textStyle().weight, c.weight);
        EXPECT_EQ(indicator->clock()->isVisible(), c.clock);
        if (c.clock) {
            EXPECT_EQ(indicator->clock()->props().color, DesignTokens::color(c.ink));
            // The label moves right only while the clock shows, and the else branch checks that it
            // returns to 0 instead of leaving a gap.
            EXPECT_EQ(indicator->label()->x(), TimeLeftIndicator::clockSize + TimeLeftIndicator::clockGap);
        } else {
            EXPECT_EQ(indicator->label()->x(), 0);
        }
    }
    const ui::VisualElementSpec spec = ui::elementTagsOf(indicator).first()->spec();
    EXPECT_EQ(spec.id, QStringLiteral("composer-time-left"));
    EXPECT_EQ(spec.role, QStringLiteral("timer"));
    EXPECT_TRUE(spec.exposeSemanticsIdentifier);
}

TEST_F(DailyUsageViews, NoticeWordsTheLearnersOwnLimitAndTheServiceStopApart)
{
    struct Case {
        DailyLimitScope scope;
        const char* sentence;
        Glyph glyph;
    };
    const Case cases[] = {
        {DailyLimitScope::device, "Today's conversation time is up. The limit resets at midnight.", Glyph::moon},
        {DailyLimitScope::service,
         "Conversations are temporarily unavailable today because of high demand. Try again tomorrow.", Glyph::info},
    };
    auto* notice = new LimitNotice(DailyUsageView(DailyLimitScope::device, 0), stage.window());
    stage.show();
    for (const Case& c : cases) {
        // The seconds are left out: the scope alone picks the sentence and the glyph.
        notice->apply(DailyUsageView(c.scope, std::nullopt));
        EXPECT_EQ(notice->text()->plainText(), QString::fromUtf8(c.sentence));
        EXPECT_EQ(readAccessible(notice).name, QString::fromUtf8(c.sentence));
        // The whole sentence is the notice's own name, so its inner text must not appear as a
        // second accessible element.
        EXPECT_EQ(readAccessible(notice).childCount, 0);
        EXPECT_EQ(notice->glyph()->props().glyph, c.glyph);
    }
    const ui::VisualElementSpec outer = ui::elementTagsOf(notice).first()->spec();
    EXPECT_EQ(outer.id, QStringLiteral("composer-limit-notice"));
    EXPECT_EQ(outer.role, QStringLiteral("status"));
    const ui::VisualElementSpec text = ui::elementTagsOf(notice->text()).first()->spec();
    EXPECT_EQ(text.id, QStringLiteral("composer-limit-notice-text"));
    // The inner text has an id of its own but keeps it out of the semantics.
    EXPECT_FALSE(text.exposeSemanticsIdentifier);
}

TEST_F(DailyUsageViews, JapaneseAndChineseJoinTheNoticeWithoutASpace)
{
    // Says whether a space stands between the two sentences of the notice in this language.
    struct Case {
        Locale locale;
        bool spaced;
    };
    const Case cases[] = {{Locale(QStringLiteral("ja")), false},
                          {Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")), false},
                          {Locale(QStringLiteral("pl")), true}};
    auto* notice = new LimitNotice(DailyUsageView(DailyLimitScope::device, 0), stage.window());
    stage.show();
    for (const Case& c : cases) {
        // The locale changes under a living notice and apply is not called again, so the notice
        // has to rebuild its words by itself.
        stage.scope()->setAppLocale(c.locale);
        const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(notice);
        // Built from the same two parts the notice joins, so the test checks the joint and not the
        // wording of a translation.
        const QString expected = texts->limitNoticePersonalLead() + (c.spaced ? QStringLiteral(" ") : QString())
            + texts->limitNoticePersonalRest();
        EXPECT_EQ(notice->text()->plainText(), expected) << c.locale.languageCode().toStdString();
        EXPECT_EQ(readAccessible(notice).name, expected);
    }
}

TEST_F(DailyUsageViews, NoticeWrapsItsTextBesideTheBadgeAndGrowsWithIt)
{
    auto* notice = new LimitNotice(DailyUsageView(DailyLimitScope::service, std::nullopt), stage.window());
    stage.show();
    const int wide = notice->heightForWidth(900);
    const int narrow = notice->heightForWidth(260);
    // The text gets what the side padding (16 each), the badge (34) and the gap (12) leave: 900 -
    // 78 = 822 pixels. The taller of badge and text sets the height, so a single short line still
    // leaves room for the badge.
    EXPECT_EQ(wide,
              LimitNotice::padding.top()
                  + std::max(LimitNotice::badgeSide, notice->text()->heightForWidth(900 - 16 - 16 - 34 - 12))
                  + LimitNotice::padding.bottom());
    // At 260 the text has only 182 pixels and wraps onto more lines, which must raise the height.
    EXPECT_GT(narrow, wide);
    notice->setGeometry(0, 0, 260, narrow);
    EXPECT_EQ(notice->badge()->geometry().left(), 16);
    EXPECT_EQ(notice->text()->x(), 16 + 34 + 12);
    // QRect::bottom() is the last row inside the rectangle, so text that ends right at the 12
    // pixel padding gives narrow - 13 and stays within this bound.
    EXPECT_LE(notice->text()->geometry().bottom(), narrow - 12);
}

TEST_F(DailyUsageViews, Screenshot)
{
    auto* column = new QWidget(stage.window());
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(new LimitNotice(DailyUsageView(DailyLimitScope::device, 0), column));
    layout->addWidget(new LimitNotice(DailyUsageView(DailyLimitScope::service, std::nullopt), column));
    // The four indicators cover the looks in turn: muted with 25 min, warm with a clock at 5 min,
    // under a minute, and 0 min once the limit is reached.
    layout->addWidget(new TimeLeftIndicator(remaining(25 * 60), column), 0, Qt::AlignRight);
    layout->addWidget(new TimeLeftIndicator(remaining(5 * 60), column), 0, Qt::AlignRight);
    layout->addWidget(new TimeLeftIndicator(remaining(30), column), 0, Qt::AlignRight);
    layout->addWidget(new TimeLeftIndicator(DailyUsageView(DailyLimitScope::device, 0), column), 0, Qt::AlignRight);
    layout->addStretch();
    // The column is in no layout of the window, so it needs its size set by hand before the
    // picture is taken.
    column->setGeometry(0, 0, 600, 400);
    stage.show();
    // Only the saving is checked, by a result that is not empty; the picture is not compared with
    // another.
    EXPECT_FALSE(saveScreenshot(column, QStringLiteral("daily-usage-views")).isEmpty());
}

} // namespace
} // namespace kelmora::test
