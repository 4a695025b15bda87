/*
 * Shows one status text, centred in the page, under a single string that serves as key, object
 * name and accessibility identifier.
 */
#include "app/shell/product_status_page.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

namespace kelmora {

namespace {
constexpr int sidePadding = 24;
}

ProductStatusPage::ProductStatusPage(const QString& text, const QString& key, QWidget* parent)
    : QWidget(parent)
    , text_(new ui::TextView(this))
{
    ui::TextStyle style;
    style.fontSize = 15;
    style.height = 1.4;
    style.color = DesignTokens::color(Palette::ink);
    text_->setTextStyle(ui::inSans(this, style));
    text_->setOptions({.alignment = Qt::AlignHCenter});
    text_->setText(text);
    ui::setKey(text_, key);
    text_->setObjectName(key);
    ui::setSemantics(text_, {.identifier = key, .label = text, .role = ui::SemanticsRole::status});
}

void ProductStatusPage::resizeEvent(QResizeEvent*)
{
    // Clamped at zero because a page narrower than both paddings would give a negative width. A
    // 300 by 200 page leaves 252 for the text; if that needs 40 in height, it starts at y 80.
    const int width = std::max(0, this->width() - 2 * sidePadding);
    const int height = text_->heightForWidth(width);
    text_->setGeometry(sidePadding, (this->height() - height) / 2, width, height);
}

} // namespace kelmora
