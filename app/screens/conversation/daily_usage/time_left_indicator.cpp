/*
 * Shows the remaining daily time as a label, with a clock in front of it when time is low.
 * refresh() is the one place where text, colour and visibility are set, after new usage or a
 * change of localization. The size methods and place() then read the children's visibility, so
 * refresh() must set it before it announces new geometry.
 */
#include "app/screens/conversation/daily_usage/time_left_indicator.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/texts/localization_scope.h"

#include <algorithm>

namespace kelmora {

namespace {

// A hidden indicator shares the muted ink of the normal one.
QColor inkOf(DailyIndicator indicator)
{
    switch (indicator) {
    case DailyIndicator::low:
        return DesignTokens::color(Palette::warmAccent);
    case DailyIndicator::exhausted:
        return DesignTokens::color(Palette::softInk);
    case DailyIndicator::hidden:
    case DailyIndicator::normal:
        break;
    }
    return DesignTokens::color(Palette::mutedInk);
}

} // namespace

TimeLeftIndicator::TimeLeftIndicator(const DailyUsageView& usage, QWidget* parent)
    : QWidget(parent)
    , usage_(usage)
    , clock_(new GlyphIcon({Glyph::clock, clockSize, DesignTokens::color(Palette::warmAccent), 2}, this))
    , label_(new ui::TextView(this))
{
    ui::setKey(label_, QStringLiteral("composer-time-left"));
    // Both children are hidden from accessibility so that the time is read once, from this
    // widget's own label.
    ui::hideFromAccessibility(clock_);
    ui::hideFromAccessibility(label_);
    ui::markElement(this, {.id = QStringLiteral("composer-time-left"), .role = QStringLiteral("timer")});
    refresh();
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { refresh(); });
}

void TimeLeftIndicator::apply(const DailyUsageView& usage)
{
    usage_ = usage;
    refresh();
}

void TimeLeftIndicator::refresh()
{
    const DailyUsageTexts texts = DailyUsageTexts::of(this);
    const std::optional<QString> text = texts.text(usage_);
    const DailyIndicator indicator = usage_.indicator();
    const bool low = indicator == DailyIndicator::low;
    const QColor ink = inkOf(indicator);

    clock_->apply({Glyph::clock, clockSize, ink, 2});
    // Needs a text as well as a low indicator, so the clock never stands alone.
    clock_->setVisible(text && low);
    const ui::TextStyle style = TextStyles::timeLeft().withColor(ink);
    label_->setTextStyle(ui::inSans(this, low ? style.withWeight(QFont::Bold) : style));
    label_->setText(text.value_or(QString()));
    label_->setVisible(text.has_value());
    ui::setSemantics(
        this, {.label = texts.accessibility(usage_), .role = ui::SemanticsRole::status, .excludeChildren = true});
    updateGeometry();
    place();
}

// Asks about visibility relative to this widget, which holds even before the window is shown;
// plain visibility would then leave the clock out of the first size hints. A shown clock takes 13
// + 5 = 18.
int TimeLeftIndicator::leadingWidth() const
{
    return clock_->isVisibleTo(this) ? clockSize + clockGap : 0;
}

// A text of 40 by 16 gives 58 by 16 with the clock. Without a label the size is zero, so the
// indicator asks for no room.
QSize TimeLeftIndicator::sizeHint() const
{
    if (!label_->isVisibleTo(this))
        return {0, 0};
    const QSize text = label_->sizeHint();
    return {leadingWidth() + text.width(), std::max(text.height(), leadingWidth() ? clockSize : 0)};
}

QSize TimeLeftIndicator::minimumSizeHint() const
{
    if (!label_->isVisibleTo(this))
        return {0, 0};
    const QSize text = label_->minimumSizeHint();
    return {leadingWidth() + text.width(), std::max(text.height(), leadingWidth() ? clockSize : 0)};
}

bool TimeLeftIndicator::hasHeightForWidth() const
{
    return true;
}

// The label is measured in what the clock leaves: a width of 100 with the clock gives it 82. The
// row is never lower than a shown clock.
int TimeLeftIndicator::heightForWidth(int width) const
{
    if (!label_->isVisibleTo(this))
        return 0;
    const int lead = leadingWidth();
    return std::max(label_->heightForWidth(std::max(1, width - lead)), lead ? clockSize : 0);
}

void TimeLeftIndicator::resizeEvent(QResizeEvent*)
{
    place();
}

// The row is centred in the widget, and clock and label in the row. At a height of 20 with a text
// of 16 the row starts at 2, the label at 2 and the clock at 3, as (16 - 13) / 2 rounds down to 1.
// A hidden clock is placed too, but takes no part in the row's height.
void TimeLeftIndicator::place()
{
    const int lead = leadingWidth();
    const int textWidth = std::max(0, width() - lead);
    const int textHeight = label_->heightForWidth(std::max(1, textWidth));
    const int rowHeight = std::max(textHeight, lead ? clockSize : 0);
    const int top = std::max(0, (height() - rowHeight) / 2);
    clock_->setGeometry(0, top + (rowHeight - clockSize) / 2, clockSize, clockSize);
    label_->setGeometry(lead, top + (rowHeight - textHeight) / 2, textWidth, textHeight);
}

} // namespace kelmora
