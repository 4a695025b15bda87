/*
 * Implements a text button with an arrow and a localized label, laid out by hand inside a padded
 * tap area. The texts are set once at construction and again whenever the localization scope
 * reports a change, and each refresh also renews the semantics and the layout. Clicks run the
 * stored callback, and hovering flips a flag that paintEvent reads to fill the background.
 * Measuring and placing use the same padding, gap and line height and must be changed together.
 */
#include "app/components/wizard_frame/back_button.h"

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {
// Rounded up wherever it is used, so the texts stand 8 pixels apart.
constexpr double arrowGap = 7.5;
constexpr QMargins tapPadding(12, 6, 12, 6);

} // namespace

// The initializers rely on member order: row_ is declared before arrow_ and label_, which take it
// as their parent.
BackButton::BackButton(std::function<void()> pressed, QWidget* parent)
    : QAbstractButton(parent)
    , pressed_(std::move(pressed))
    , row_(new QWidget(this))
    , arrow_(new ui::TextView(QStringLiteral("←"), {}, row_))
    , label_(new ui::TextView(row_))
{
    // The row covers most of the button; without this it would receive the mouse events in place
    // of the button.
    row_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setKey(row_, QStringLiteral("back-button-label"));
    for (ui::TextView* text : {arrow_, label_})
        text->setOptions({.softWrap = false, .maxLines = 1});
    // The strut holds both texts to the 14 x 1.4 line whatever their own sizes.
    arrow_->setTextStyle(ui::inSans(this, TextStyles::backArrow()));
    label_->setTextStyle(ui::inSans(this, TextStyles::backLabel()));
    ui::markElement(this, {.id = QStringLiteral("back-button"), .role = QStringLiteral("button")});
    ui::setKey(this, QStringLiteral("back-button"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The callback is copied before the call, so it stays alive while it runs even if it calls
    // setPressed and replaces the stored one. An empty callback makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("back_button.press"), [this] {
                if (const std::function<void()> pressed = pressed_)
                    pressed();
            }));
    refreshTexts();
    // The scope is looked up once, here, so the parent passed in decides which language changes
    // are followed.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("back_button.texts"), [this] { refreshTexts(); }));
}

void BackButton::setPressed(std::function<void()> pressed)
{
    pressed_ = std::move(pressed);
}

// A new language can change the label's width, so the size hint is announced again and the content
// placed at once, without waiting for a resize.
void BackButton::refreshTexts()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    label_->setText(texts->commonBack());
    ui::SemanticsSpec node;
    node.identifier = QStringLiteral("back-button");
    node.label = texts->commonBackAccessibility();
    node.role = ui::SemanticsRole::button;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    updateGeometry();
    placeContent();
}

// The height comes from the label style's line, not from the measured texts: a line of 19.6 rounds
// up to 20 and gives 6 + 20 + 6 = 32.
QSize BackButton::sizeHint() const
{
    const QSize arrow = arrow_->sizeHint();
    const QSize label = label_->sizeHint();
    const int lineHeight = int(std::ceil(TextStyles::backLabel().lineHeight()));
    return {tapPadding.left() + arrow.width() + int(std::ceil(arrowGap)) + label.width() + tapPadding.right(),
            tapPadding.top() + lineHeight + tapPadding.bottom()};
}

QSize BackButton::minimumSizeHint() const
{
    return sizeHint();
}

// The row shrinks with the button but not below zero, while both texts keep their hinted widths,
// so a narrow button cuts the label off at the row's edge. Text positions are relative to the row,
// which already carries the padding.
void BackButton::placeContent()
{
    const QSize arrow = arrow_->sizeHint();
    const QSize label = label_->sizeHint();
    const int lineHeight = int(std::ceil(TextStyles::backLabel().lineHeight()));
    row_->setGeometry(tapPadding.left(), tapPadding.top(),
                      std::max(0, width() - tapPadding.left() - tapPadding.right()), lineHeight);
    arrow_->setGeometry(0, (lineHeight - arrow.height()) / 2, arrow.width(), arrow.height());
    label_->setGeometry(arrow.width() + int(std::ceil(arrowGap)), (lineHeight - label.height()) / 2, label.width(),
                        label.height());
}

void BackButton::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void BackButton::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void BackButton::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

// Without hover nothing is painted here; the texts are child widgets and draw themselves.
void BackButton::paintEvent(QPaintEvent*)
{
    if (!hovered_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::Decoration fill;
    fill.radii = ui::CornerRadii::all(Radius::pill);
    fill.fill = DesignTokens::color(Palette::hoverTint);
    ui::paintDecorationBody(painter, QRectF(rect()), fill);
}

} // namespace kelmora
