/*
 * Builds the microphone button from child widgets and restyles them from one computed look. Props
 * and hover feed refreshLook, which asks microphoneLook for the result, stores it in look_ and
 * applies it to surface, disc, label and semantics; sizes, clicks and hover handling then read
 * look_. Placement is a separate step, repeated after a new look, a resize or a switch to the
 * compact form. In that form the label is hidden and only the leading part remains.
 */
#include "app/components/microphone/microphone_control.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/microphone/activity_indicators.h"
#include "app/components/microphone/recording_indicator.h"
#include "app/components/surfaces/gold_surface.h"
#include "app/components/surfaces/recording_surface.h"

#include <QGraphicsDropShadowEffect>

namespace kelmora {

namespace {

constexpr int ringInset = 4;

// The surface belongs to the given parent. The quiet and disabled kinds share a plain pill, and
// only the quiet one has a border.
ui::DecoratedBox* makeSurface(MicrophoneSurface kind, bool highlight, QWidget* parent)
{
    switch (kind) {
    case MicrophoneSurface::gold:
        return new GoldSurface({.border = true, .highlight = highlight, .ring = true, .shadow = true}, parent);
    case MicrophoneSurface::recording:
        return new RecordingSurface(parent);
    case MicrophoneSurface::quiet:
    case MicrophoneSurface::disabledGrey: {
        auto* box = new ui::DecoratedBox(parent);
        ui::Decoration pill;
        pill.radii = ui::CornerRadii::all(Radius::pill);
        pill.fill = DesignTokens::color(kind == MicrophoneSurface::quiet ? Palette::hoverTint : Palette::disabledGrey);
        if (kind == MicrophoneSurface::quiet)
            pill.border = ui::BorderSide{DesignTokens::color(Palette::controlBorder), 1.5};
        box->setLayers({pill});
        return box;
    }
    }
    return nullptr;
}

// Only the ready disc has a gradient; the limited and disabled ones are told apart by their flat
// fill.
ui::Decoration discDecoration(MicrophoneLeading leading)
{
    ui::Decoration disc;
    disc.radii = ui::CornerRadii::all(Radius::pill);
    if (leading == MicrophoneLeading::readyDisc)
        disc.gradient = DesignTokens::darkDisc();
    else
        disc.fill
            = DesignTokens::color(leading == MicrophoneLeading::limitedDisc ? Palette::disabledFill : Palette::ink);
    return disc;
}

} // namespace

MicrophoneControl::MicrophoneControl(const MicrophoneProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , surfaceHolder_(new QWidget(this))
    , disc_(new ui::DecoratedBox(this))
    , glyph_(new GlyphIcon({Glyph::mic, props.glyphSize, DesignTokens::color(Palette::goldOnDark), 2}, disc_))
    , processing_(new ProcessingIndicator(this))
    , label_(new ui::TextView(this))
    , ring_(new QWidget(this))
    , recording_(new RecordingIndicator(ring_))
{
    // Mouse events pass through the parts to the button itself, which handles clicks and hover for
    // its whole area.
    for (QWidget* part : {surfaceHolder_, static_cast<QWidget*>(disc_), static_cast<QWidget*>(processing_),
                          static_cast<QWidget*>(label_), ring_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    disc_->setFixedSize(discSide, discSide);
    // The ring keeps this fixed place; placeContent moves the other parts by the look's padding
    // but not this one.
    ring_->setGeometry(ringInset, ringInset, discSide, discSide);
    ui::setKey(ring_, QStringLiteral("r11-microphone-ring"));
    ui::hideFromAccessibility(ring_);
    label_->setOptions({.softWrap = false, .overflow = ui::TextOverflow::ellipsis, .maxLines = 1});
    setAttribute(Qt::WA_Hover);
    setFixedHeight(controlHeight);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("microphone.press"), [this] {
                if (!look_.enabled)
                    return;
                // The copy keeps the callable alive during the call, even if it leads to apply()
                // and so replaces the stored props.
                if (const std::function<void()> press = props_.press)
                    press();
            }));
    apply(props);
}

void MicrophoneControl::apply(const MicrophoneProps& props)
{
    props_ = props;
    // The tag is replaced only when the key differs. Props without a key leave an existing tag in
    // place.
    if (props.key && (!ui::keyTagOf(this) || ui::keyTagOf(this)->key() != *props.key)) {
        delete ui::keyTagOf(this);
        ui::setKey(this, *props.key);
    }
    // The text must be set before refreshLook, which measures the label when it places the
    // content.
    label_->setText(props.label);
    refreshLook();
}

// Brings all parts in line with props_ and hovered_. It runs after every change to either and can
// be repeated, since each part is set from the look or left as it is.
void MicrophoneControl::refreshLook()
{
    look_ = microphoneLook({.state = props_.state,
                            .placement = props_.placement,
                            .hasAction = bool(props_.press),
                            .forcedHover = props_.forcedHover,
                            .hovered = hovered_});
    // Forgetting the hover here means that a control which becomes interactive again does not
    // start out highlighted; it waits for the next enter event.
    if (!look_.interactive)
        hovered_ = false;
    setEnabled(look_.enabled);
    setCursor(look_.interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // A new surface is made only for a new kind. Hovering a gold button therefore just updates the
    // flags of the existing one.
    if (surfaceKind_ != look_.surface) {
        delete surface_;
        surface_ = makeSurface(look_.surface, look_.highlight, surfaceHolder_);
        surface_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The holder may already be visible, and a child added then needs an explicit show. Its
        // geometry follows in placeContent below.
        surface_->show();
        surfaceKind_ = look_.surface;
    } else if (auto* gold = qobject_cast<GoldSurface*>(surface_)) {
        gold->setFlags({.border = true, .highlight = look_.highlight, .ring = true, .shadow = true});
    }

    const bool showsDisc = look_.leading == MicrophoneLeading::readyDisc
        || look_.leading == MicrophoneLeading::limitedDisc || look_.leading == MicrophoneLeading::disabledDisc;
    // The disc, the processing bars and the recording ring share the leading space, and the single
    // leading value lets at most one of them show.
    disc_->setVisible(showsDisc);
    if (showsDisc) {
        disc_->setLayers({discDecoration(look_.leading)});
        const QRgb glyphColor = look_.leading == MicrophoneLeading::readyDisc ? Palette::goldOnDark : Palette::paper;
        glyph_->apply({Glyph::mic, props_.glyphSize, DesignTokens::color(glyphColor), 2});
    }
    // Hiding the indicator also stops its animation, because its motion follows the widget's
    // visibility.
    processing_->setVisible(look_.leading == MicrophoneLeading::processingBars);
    ring_->setVisible(look_.leading == MicrophoneLeading::recordingSpace);
    ring_->raise();

    label_->setTextStyle(ui::inSans(this, TextStyles::actionLabel()).withColor(look_.labelColor));
    // A widget owns its graphics effect and deletes the old one when another or null is set, so
    // repeated refreshes do not pile up shadows.
    if (look_.labelShadow) {
        auto* shadow = new QGraphicsDropShadowEffect(label_);
        shadow->setColor(QColor::fromRgba(0x733C0000));
        shadow->setOffset(0, 1);
        shadow->setBlurRadius(1);
        label_->setGraphicsEffect(shadow);
    } else {
        label_->setGraphicsEffect(nullptr);
    }

    ui::SemanticsSpec semantics;
    semantics.identifier = props_.semanticsIdentifier;
    semantics.label = props_.label;
    semantics.role = ui::SemanticsRole::button;
    semantics.excludeChildren = true;
    semantics.enabled = look_.enabled;
    // Semantics from the props replace the default ones entirely, including label and enabled
    // state; nothing is merged.
    ui::setSemantics(this, props_.semantics.value_or(semantics));

    // Padding and label may have changed, and both enter the size hint, so the surrounding layout
    // has to ask again.
    updateGeometry();
    placeContent();
    update();
}

void MicrophoneControl::fitBesideField(int room)
{
    // The test uses the full width even while the control is compact, so the label can come back
    // once there is room again.
    setCompact(room < fullWidth() + leastFieldWidth);
}

void MicrophoneControl::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    label_->setVisible(!compact);
    updateGeometry();
    placeContent();
}

// The width needed with the label shown, whatever compact_ says. It takes the padding from look_
// and is therefore valid only after a refresh.
int MicrophoneControl::fullWidth() const
{
    const QMargins& padding = look_.padding;
    return padding.left() + discSide + leadingGap + label_->sizeHint().width() + padding.right();
}

QSize MicrophoneControl::sizeHint() const
{
    const QMargins& padding = look_.padding;
    // Compact, the disc stands as far from the right end as from the left.
    return {compact_ ? padding.left() + discSide + padding.left() : fullWidth(), controlHeight};
}

// The same as the preferred size, so a layout that honours minimum hints does not squeeze the
// label; the narrower form comes only from setCompact.
QSize MicrophoneControl::minimumSizeHint() const
{
    return sizeHint();
}

void MicrophoneControl::placeContent()
{
    surfaceHolder_->setGeometry(rect());
    // Lowering the holder keeps the surface behind the disc, label and ring, which are its
    // siblings.
    surfaceHolder_->lower();
    if (surface_)
        surface_->setGeometry(surfaceHolder_->rect());
    const QMargins& padding = look_.padding;
    const int top = (controlHeight - discSide) / 2;
    disc_->move(padding.left(), top);
    // The glyph is a child of the disc, so its position is relative to the disc and not to the
    // button.
    glyph_->move((discSide - glyph_->width()) / 2, (discSide - glyph_->height()) / 2);
    processing_->move(padding.left(), top);
    const int labelLeft = padding.left() + discSide + leadingGap;
    const int labelHeight = label_->sizeHint().height();
    // In compact form the label would start beyond the right padding and get a negative width,
    // hence the lower bound of 0.
    label_->setGeometry(labelLeft, (controlHeight - labelHeight) / 2,
                        std::max(0, width() - labelLeft - padding.right()), labelHeight);
}

void MicrophoneControl::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void MicrophoneControl::enterEvent(QEnterEvent*)
{
    // While the control is not interactive the hover is not even recorded, so a later refresh
    // cannot pick it up.
    if (!look_.interactive)
        return;
    hovered_ = true;
    refreshLook();
}

void MicrophoneControl::leaveEvent(QEvent*)
{
    // Nothing to undo if the enter event was ignored or refreshLook has already dropped the hover.
    if (!hovered_)
        return;
    hovered_ = false;
    refreshLook();
}

// QAbstractButton leaves this method pure virtual, so it must be overridden even with nothing to
// draw.
void MicrophoneControl::paintEvent(QPaintEvent*)
{
    // Every part is a child.
}

} // namespace kelmora
