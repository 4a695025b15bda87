/*
 * Builds the microphone button out of child widgets and keeps them in step with its props. New
 * props and hover changes both end in refreshLook, which asks r11MicrophoneLook for the look,
 * stores it in look_, and then updates surface, leading part, label and semantics before laying
 * everything out. Sizes and positions are read from look_.padding, so the look must be current
 * before they are asked for. Compactness is separate: it follows the room the owner reports and
 * outlives a refresh.
 */
#include "app/components/microphone/r11_microphone_control.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/r11_glyph_icon.h"
#include "app/components/microphone/r11_activity_indicators.h"
#include "app/components/microphone/r11_recording_indicator.h"
#include "app/components/surfaces/r12_gold_surface.h"
#include "app/components/surfaces/r12_recording_surface.h"

#include <QGraphicsDropShadowEffect>

namespace kelmora {

namespace {

// Equals the look's left and top padding of 4, so the recording ring lies exactly where the disc
// would be.
constexpr int ringInset = 4;

// The new box belongs to `parent`. Highlight matters only for gold, and of the two flat pills only
// the quiet one has a border.
ui::DecoratedBox* makeSurface(MicrophoneSurface kind, bool highlight, QWidget* parent)
{
    switch (kind) {
    case MicrophoneSurface::gold:
        return new R12GoldSurface({.border = true, .highlight = highlight, .ring = true, .shadow = true}, parent);
    case MicrophoneSurface::recording:
        return new R12RecordingSurface(parent);
    case MicrophoneSurface::quiet:
    case MicrophoneSurface::disabledGrey: {
        auto* box = new ui::DecoratedBox(parent);
        ui::Decoration pill;
        pill.radii = ui::CornerRadii::all(R12Radius::pill);
        pill.fill
            = R12Tokens::color(kind == MicrophoneSurface::quiet ? R12Palette::hoverTint : R12Palette::disabledGrey);
        if (kind == MicrophoneSurface::quiet)
            pill.border = ui::BorderSide{R12Tokens::color(R12Palette::controlBorder), 1.5};
        box->setLayers({pill});
        return box;
    }
    }
    return nullptr;
}

ui::Decoration discDecoration(MicrophoneLeading leading)
{
    ui::Decoration disc;
    disc.radii = ui::CornerRadii::all(R12Radius::pill);
    if (leading == MicrophoneLeading::readyDisc)
        disc.gradient = R12Tokens::darkDisc();
    else
        disc.fill
            = R12Tokens::color(leading == MicrophoneLeading::limitedDisc ? R12Palette::disabledFill : R12Palette::ink);
    return disc;
}

} // namespace

// The glyph is a child of the disc and the recording indicator a child of the ring, so disc_ and
// ring_ must be initialised before them; hiding either parent hides its content too.
R11MicrophoneControl::R11MicrophoneControl(const R11MicrophoneProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , surfaceHolder_(new QWidget(this))
    , disc_(new ui::DecoratedBox(this))
    , glyph_(new R11GlyphIcon({R11Glyph::mic, props.glyphSize, R12Tokens::color(R12Palette::goldOnDark), 2}, disc_))
    , processing_(new R11ProcessingIndicator(this))
    , label_(new ui::TextView(this))
    , ring_(new QWidget(this))
    , recording_(new R11RecordingIndicator(ring_))
{
    // The children cover the whole button, so they must let the pointer through or the presses
    // would land on them instead of on the button.
    for (QWidget* part : {surfaceHolder_, static_cast<QWidget*>(disc_), static_cast<QWidget*>(processing_),
                          static_cast<QWidget*>(label_), ring_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    disc_->setFixedSize(discSide, discSide);
    ring_->setGeometry(ringInset, ringInset, discSide, discSide);
    ui::setKey(ring_, QStringLiteral("r11-microphone-ring"));
    ui::hideFromAccessibility(ring_);
    label_->setOptions({.softWrap = false, .overflow = ui::TextOverflow::ellipsis, .maxLines = 1});
    setAttribute(Qt::WA_Hover);
    setFixedHeight(controlHeight);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("microphone.press"), [this] {
                if (!look_.enabled)
                    return;
                // The callback is copied first because it may call apply, which replaces
                // props_.press while the function is still running.
                if (const std::function<void()> press = props_.press)
                    press();
            }));
    apply(props);
}

void R11MicrophoneControl::apply(const R11MicrophoneProps& props)
{
    props_ = props;
    // A tag is replaced only when its key differs, and the old one goes first so that two never
    // stand together. Props without a key leave the present tag alone.
    if (props.key && (!ui::keyTagOf(this) || ui::keyTagOf(this)->key() != *props.key)) {
        delete ui::keyTagOf(this);
        ui::setKey(this, *props.key);
    }
    label_->setText(props.label);
    refreshLook();
}

void R11MicrophoneControl::refreshLook()
{
    look_ = r11MicrophoneLook({.state = props_.state,
                               .placement = props_.placement,
                               .hasAction = bool(props_.press),
                               .forcedHover = props_.forcedHover,
                               .hovered = hovered_});
    // Hover is forgotten once the control stops being interactive, so a later return to ready does
    // not start highlighted by an old enterEvent.
    if (!look_.interactive)
        hovered_ = false;
    setEnabled(look_.enabled);
    setCursor(look_.interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // The surface is rebuilt only when its kind changes; surfaceKind_ starts empty, so the first
    // pass builds one. A hover change on gold merely updates the flags of the existing box. A new
    // box gets its geometry from placeContent at the end of this method.
    if (surfaceKind_ != look_.surface) {
        delete surface_;
        surface_ = makeSurface(look_.surface, look_.highlight, surfaceHolder_);
        surface_->setAttribute(Qt::WA_TransparentForMouseEvents);
        surface_->show();
        surfaceKind_ = look_.surface;
    } else if (auto* gold = qobject_cast<R12GoldSurface*>(surface_)) {
        gold->setFlags({.border = true, .highlight = look_.highlight, .ring = true, .shadow = true});
    }

    const bool showsDisc = look_.leading == MicrophoneLeading::readyDisc
        || look_.leading == MicrophoneLeading::limitedDisc || look_.leading == MicrophoneLeading::disabledDisc;
    disc_->setVisible(showsDisc);
    if (showsDisc) {
        disc_->setLayers({discDecoration(look_.leading)});
        const QRgb glyphColor
            = look_.leading == MicrophoneLeading::readyDisc ? R12Palette::goldOnDark : R12Palette::paper;
        glyph_->apply({R11Glyph::mic, props_.glyphSize, R12Tokens::color(glyphColor), 2});
    }
    processing_->setVisible(look_.leading == MicrophoneLeading::processingBars);
    ring_->setVisible(look_.leading == MicrophoneLeading::recordingSpace);
    ring_->raise();

    label_->setTextStyle(ui::inSans(this, R12Tokens::actionLabel()).withColor(look_.labelColor));
    if (look_.labelShadow) {
        // The label owns its effect, and setting another one or null deletes the previous, so a
        // fresh shadow on every refresh does not pile up.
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
    // The owner's spec replaces this one whole; its fields are not merged with the label, role or
    // enabled state set above.
    ui::setSemantics(this, props_.semantics.value_or(semantics));

    updateGeometry();
    placeContent();
    update();
}

// Takes the full width even while compact, so the choice does not depend on the present form and
// cannot flip back and forth. With a label 100 wide in the composer, fullWidth is 4 + 52 + 12 +
// 100 + 22 = 190: a room of 390 keeps the label and 389 drops it.
void R11MicrophoneControl::fitBesideField(int room)
{
    setCompact(room < fullWidth() + leastFieldWidth);
}

void R11MicrophoneControl::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    label_->setVisible(!compact);
    updateGeometry();
    placeContent();
}

int R11MicrophoneControl::fullWidth() const
{
    const QMargins& padding = look_.padding;
    return padding.left() + discSide + leadingGap + label_->sizeHint().width() + padding.right();
}

// Compact gives 4 + 52 + 4 = 60, the same as the height, so the pill becomes a circle.
QSize R11MicrophoneControl::sizeHint() const
{
    const QMargins& padding = look_.padding;
    // Compact, the disc stands as far from the right end as from the left.
    return {compact_ ? padding.left() + discSide + padding.left() : fullWidth(), controlHeight};
}

QSize R11MicrophoneControl::minimumSizeHint() const
{
    return sizeHint();
}

// Runs after every refresh, resize and change of compactness, and may be repeated freely since it
// derives all positions from the current size and look_. The surface is lowered beneath the other
// parts. At a width of 190 the label starts at 68 and gets 190 - 68 - 22 = 100; at the compact 60
// the result would be -30, so it is held at 0.
void R11MicrophoneControl::placeContent()
{
    surfaceHolder_->setGeometry(rect());
    surfaceHolder_->lower();
    if (surface_)
        surface_->setGeometry(surfaceHolder_->rect());
    const QMargins& padding = look_.padding;
    const int top = (controlHeight - discSide) / 2;
    disc_->move(padding.left(), top);
    glyph_->move((discSide - glyph_->width()) / 2, (discSide - glyph_->height()) / 2);
    processing_->move(padding.left(), top);
    const int labelLeft = padding.left() + discSide + leadingGap;
    const int labelHeight = label_->sizeHint().height();
    label_->setGeometry(labelLeft, (controlHeight - labelHeight) / 2,
                        std::max(0, width() - labelLeft - padding.right()), labelHeight);
}

void R11MicrophoneControl::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void R11MicrophoneControl::enterEvent(QEnterEvent*)
{
    if (!look_.interactive)
        return;
    hovered_ = true;
    refreshLook();
}

void R11MicrophoneControl::leaveEvent(QEvent*)
{
    if (!hovered_)
        return;
    hovered_ = false;
    refreshLook();
}

// QAbstractButton leaves this method pure virtual, so the override has to exist.
void R11MicrophoneControl::paintEvent(QPaintEvent*)
{
    // Every part is a child.
}

} // namespace kelmora
