/*
 * Implements a pill button whose label, or a widget in its place, sits in a frame with animated
 * fill and border. Props, content and hover changes all lead to refreshLook, which derives the
 * target colours and brings semantics, tags, cursor, dimming and focus outline in line with them.
 * A pill is enabled exactly when its props carry a press callback. Three colour sets work
 * together: colors_ is the target, shown_ what the frame has now, and motionFrom_ where the
 * running change began.
 */
#include "app/components/pills/pill_button.h"

#include "app/components/actions/focus_outline.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/control_frame.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace kelmora {

namespace {

constexpr int trailingGap = 6;
constexpr double pillRadius = Radius::control;

// Removes the tags of the named part before marking it again, since refreshLook comes here every
// time and would otherwise add another tag on each pass. Tags for other parts of the host stay.
void replacePaintOwner(QWidget* host, const QString& part, QList<std::pair<ui::VisualPaintAspect, QColor>> colors)
{
    for (ui::PaintOwnerTag* tag : ui::paintOwnerTagsOf(host))
        if (tag->visualPartId() == part)
            delete tag;
    ui::markPaintOwner(host, part, std::move(colors));
}

} // namespace

PillButton::PillButton(const PillButtonProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , frame_(new ControlFrame({}, this))
    , row_(new QWidget)
    , label_(new ui::TextView(row_))
    , colorMotion_(new QVariantAnimation(this))
{
    colorMotion_->setDuration(int(Durations::inkChange.count()));
    colorMotion_->setStartValue(0.0);
    colorMotion_->setEndValue(1.0);
    connect(colorMotion_, &QVariantAnimation::valueChanged, this,
            ui::guarded(QStringLiteral("pill_button.motion"), [this](const QVariant& value) {
                const double t = value.toDouble();
                // Only fill and border are blended; the label takes its final colour at once, as
                // refreshLook has already put it in the text style.
                showColors({.fill = DesignTokens::blend(motionFrom_.fill, colors_.fill, t),
                            .border = DesignTokens::blend(motionFrom_.border, colors_.border, t),
                            .label = colors_.label});
            }));
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setOptions({.softWrap = false, .maxLines = 1});
    frame_->setChild(row_);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("pill_button.press"), [this] {
                // Works on a copy, because the callback may call apply and so replace the function
                // being run.
                if (const std::function<void()> press = props_.press)
                    press();
            }));
    rebuildRow();
    apply(props);
}

PillButton::~PillButton()
{
    delete outline_;
}

// A missing press disables the pill and clears the hover, so a press given back later starts with
// the plain look until the pointer enters again. Props without a key keep the tag already there.
void PillButton::apply(const PillButtonProps& props)
{
    props_ = props;
    if (!props.press)
        hovered_ = false;
    setEnabled(bool(props.press));
    if (props.key && (!ui::keyTagOf(this) || ui::keyTagOf(this)->key() != *props.key)) {
        delete ui::keyTagOf(this);
        ui::setKey(this, *props.key);
    }
    label_->setText(props.label);
    refreshLook();
    // A new label changes the width the parent's layout gave the pill.
    updateGeometry();
}

// Takes over the widget and deletes the one held before. Null brings the label back.
void PillButton::setContent(QWidget* content)
{
    delete content_;
    content_ = content;
    rebuildRow();
    refreshLook();
}

// The former trailing widget is deleted. The new one is laid out only beside the label, not beside
// content.
void PillButton::setTrailing(QWidget* trailing)
{
    delete trailing_;
    trailing_ = trailing;
    rebuildRow();
    refreshLook();
}

void PillButton::rebuildRow()
{
    // A widget holds one layout at a time, so the old one must go before the new one is installed.
    // Deleting a layout leaves its widgets alive.
    delete row_->layout();
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(trailingGap);
    label_->setVisible(!content_);
    if (content_) {
        content_->setParent(row_);
        content_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(content_);
        // Needed because setParent hides the widget it moves.
        content_->show();
    } else {
        row->addWidget(label_);
        if (trailing_) {
            trailing_->setParent(row_);
            trailing_->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(trailing_);
            trailing_->show();
        }
    }
}

void PillButton::refreshLook()
{
    const bool enabled = bool(props_.press);
    const bool hoverLook = enabled && (props_.forcedHover || hovered_);
    const PillButtonColors target = pillButtonColors(props_.appearance, hoverLook, props_.borderColor);
    // Unchanged colours leave the motion alone, so a new label during a fade does not restart it.
    if (target != colors_) {
        // The fill is invalid until the first refresh, which therefore shows its colours directly;
        // there is nothing to fade from.
        const bool first = !colors_.fill.isValid();
        colors_ = target;
        // Calling start on a running animation does nothing, so it is stopped first to run again
        // from 0.
        colorMotion_->stop();
        if (first || !isVisible()) {
            showColors(target);
        } else {
            // Begins from what is on screen: if the pointer leaves when a hover fade is 40% done,
            // the way back starts at that blend and does not jump.
            motionFrom_ = shown_;
            colorMotion_->start();
        }
    }

    ui::TextStyle labelStyle = TextStyles::pillLabel();
    labelStyle.color = colors_.label;
    label_->setTextStyle(ui::inSans(this, labelStyle));
    replacePaintOwner(label_, QStringLiteral("option-text"), {{ui::VisualPaintAspect::foreground, colors_.label}});
    replacePaintOwner(
        this, QStringLiteral("container"),
        {{ui::VisualPaintAspect::surface, colors_.fill}, {ui::VisualPaintAspect::border, colors_.border}});

    ui::SemanticsSpec node;
    node.identifier = props_.semanticsIdentifier;
    node.label = props_.label;
    node.role = ui::SemanticsRole::button;
    node.enabled = enabled;
    node.excludeChildren = true;
    ui::setSemantics(this, node);

    const ui::VisualElementSpec element{
        .id = props_.semanticsIdentifier.value_or(props_.publicId.value_or(QStringLiteral("pill-button"))),
        .role = enabled ? QStringLiteral("button") : QStringLiteral("text"),
        .semanticPublicId = props_.semanticsIdentifier,
        .exposeSemanticsIdentifier = false};
    if (ui::ElementTag* tag = ui::elementTagsOf(this).value(0))
        tag->update(element);
    else
        ui::markElement(this, element);
    setObjectName(element.id);

    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (props_.dimWhenDisabled && !enabled) {
        // An opacity effect already in place is reused. Setting null in the other branch deletes
        // it, as the widget owns its effect.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(dimOpacity);
    } else if (graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }

    const bool showsOutline = props_.focused && enabled;
    // Made on first need and only when there is a parent widget; afterwards it is kept and merely
    // shown or hidden.
    if (showsOutline && !outline_ && parentWidget())
        outline_ = new FocusOutline(this);
    if (outline_) {
        outline_->setRadius(pillRadius);
        outline_->setShown(showsOutline);
    }
    updateGeometry();
    frame_->setGeometry(rect());
    update();
}

// The width follows the frame and its row, while the height is fixed whatever the content.
QSize PillButton::sizeHint() const
{
    return {frame_->sizeHint().width(), int(pillHeight)};
}

// Recording the colours here, on every animation step too, is what lets an interrupted fade go on
// from its present state.
void PillButton::showColors(const PillButtonColors& colors)
{
    shown_ = colors;
    frame_->apply({.fill = colors.fill, .border = colors.border, .radius = pillRadius});
}

double PillButton::focusRingRadius() const
{
    return pillRadius;
}

QSize PillButton::minimumSizeHint() const
{
    return sizeHint();
}

void PillButton::resizeEvent(QResizeEvent*)
{
    frame_->setGeometry(rect());
}

// A pill without a press ignores the pointer, so hovered_ stays false and leaveEvent has nothing
// to undo.
void PillButton::enterEvent(QEnterEvent*)
{
    if (!props_.press)
        return;
    hovered_ = true;
    refreshLook();
}

void PillButton::leaveEvent(QEvent*)
{
    if (!hovered_)
        return;
    hovered_ = false;
    refreshLook();
}

void PillButton::paintEvent(QPaintEvent*)
{
    // The frame paints the pill.
}

} // namespace kelmora
