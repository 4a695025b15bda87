/*
 * Combines a background box, a sound circle and a label into one button and lays them out by hand.
 * apply() stores the props and calls refreshLook(), which derives the enabled state, cursor,
 * glyph, fill, opacity and semantics from props_ and hovered_, then places the parts. Enter and
 * leave events change hovered_ and take the same path. A click arrives through the base class's
 * signal and runs the press callback from the props.
 */
#include "app/components/pills/replay_button.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/sound_circle.h"

#include <QGraphicsOpacityEffect>

namespace kelmora {

namespace {
constexpr int leastHeight = 42;
constexpr QMargins padding(6, 6, 16, 6);
constexpr int labelGap = 8;
constexpr double circleDiameter = 28;
constexpr double glyphSize = 20;
} // namespace

ReplayButton::ReplayButton(const ReplayButtonProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , background_(new ui::DecoratedBox(this))
    , circle_(new SoundCircle({}, this))
    , label_(new ui::TextView(this))
{
    // The parts let the mouse through, so hover and clicks reach the button itself wherever the
    // pointer is on it.
    for (QWidget* part :
         {static_cast<QWidget*>(background_), static_cast<QWidget*>(circle_), static_cast<QWidget*>(label_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One line; held narrower than its label (a card in a phone's width), the label shrinks to fit.
    label_->setOptions({.softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    ui::markPaintOwner(label_, QStringLiteral("label"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(leastHeight);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("replay_button.press"), [this] {
                // Checks disabled rather than interactive(): a press during playing still goes
                // through, although hover is off then.
                if (props_.disabled)
                    return;
                // Runs a copy, because press may lead to apply(), which overwrites props_.press
                // while the call is still going on. An empty callback is skipped.
                if (const std::function<void()> press = props_.press)
                    press();
            }));
    apply(props);
}

void ReplayButton::apply(const ReplayButtonProps& props)
{
    // The missing tag counts as well: on the first apply an empty id equals the default one in
    // props_, and the comparison alone would leave the button without a key.
    const bool rekey = props.id != props_.id || !ui::keyTagOf(this);
    props_ = props;
    // Playing or disabling ends the hover, so the button does not light up again by itself
    // afterwards; the pointer has to enter anew.
    if (!interactive())
        hovered_ = false;
    if (rekey) {
        delete ui::keyTagOf(this);
        ui::setKey(this, props.id);
        delete ui::keyTagOf(circle_);
        ui::setKey(circle_, props.id + QStringLiteral("-glyph-circle"));
        setObjectName(props.id);
    }
    label_->setText(props.label);
    refreshLook();
}

bool ReplayButton::hoverLook() const
{
    // forcedHover is bound by interactive() too, so it shows nothing on a disabled or playing
    // button.
    return interactive() && (props_.forcedHover || hovered_);
}

void ReplayButton::refreshLook()
{
    setEnabled(!props_.disabled);
    setCursor(interactive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const Glyph glyph = replayGlyph(props_.icon, props_.glyph, props_.playing);
    circle_->apply({glyph, glyphSize, props_.id + QStringLiteral("-glyph"), circleDiameter});

    ui::Decoration pill;
    pill.radii = ui::CornerRadii::all(Radius::pill);
    // Playing is named apart because hoverLook() is false during it; disabled wins over both and
    // gives the paper fill.
    const bool filled = !props_.disabled && (props_.playing || hoverLook());
    pill.fill = DesignTokens::color(filled ? Palette::stateFill : Palette::paper);
    pill.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    pill.shadows = DesignTokens::replayButtonShadows();
    background_->setLayers({pill});
    label_->setTextStyle(ui::inSans(this, TextStyles::replayLabel()).withColor(DesignTokens::color(Palette::ink)));

    if (props_.disabled) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        // Set on each refresh, so an effect kept from an earlier disabled state follows a changed
        // disabledOpacity.
        effect->setOpacity(props_.disabledOpacity);
    } else if (graphicsEffect()) {
        // The widget owns its effect, and setting nullptr deletes it, which brings back full
        // opacity.
        setGraphicsEffect(nullptr);
    }

    ui::SemanticsSpec node;
    node.identifier = props_.id;
    node.label = props_.label;
    node.role = ui::SemanticsRole::button;
    node.enabled = !props_.disabled;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    updateGeometry();
    // Needed here as well as on resize: a new label can change the text's size while the button
    // keeps its own, and then no resize event comes.
    placeContent();
    update();
}

QSize ReplayButton::sizeHint() const
{
    const QSize text = label_->sizeHint();
    // A label of 100 by 20 gives 6 + 28 + 8 + 100 + 16 = 158 wide. The height would be 6 + 28 + 6
    // = 40, so leastHeight raises it to 42.
    return {padding.left() + int(circleDiameter) + labelGap + text.width() + padding.right(),
            std::max(leastHeight, padding.top() + std::max(int(circleDiameter), text.height()) + padding.bottom())};
}

QSize ReplayButton::minimumSizeHint() const
{
    return sizeHint();
}

void ReplayButton::placeContent()
{
    background_->setGeometry(rect());
    background_->lower();
    circle_->move(padding.left(), (height() - circle_->height()) / 2);
    const int left = padding.left() + int(circleDiameter) + labelGap;
    const QSize text = label_->sizeHint();
    // The label starts at 6 + 28 + 8 = 42; a button 120 wide leaves it 120 - 42 - 16 = 62. Below
    // 58 the rest would be negative, so it is held at 0.
    label_->setGeometry(left, (height() - text.height()) / 2, std::max(0, width() - left - padding.right()),
                        text.height());
}

void ReplayButton::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void ReplayButton::enterEvent(QEnterEvent*)
{
    if (!interactive())
        return;
    hovered_ = true;
    refreshLook();
}

void ReplayButton::leaveEvent(QEvent*)
{
    // hovered_ is still false when the pointer entered during playing or disabled; there is
    // nothing to undo then.
    if (!hovered_)
        return;
    hovered_ = false;
    refreshLook();
}

void ReplayButton::paintEvent(QPaintEvent*)
{
    // The background box paints the pill.
}

} // namespace kelmora
