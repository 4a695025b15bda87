/*
 * Draws tutor portraits in two shapes, a circle and an arch, each clipping a cover-cropped image.
 * Both fetch the image on first paint, when the pixel ratio is at hand, and keep it until the
 * tutor or source changes. The circle decodes its own image, while the arch asks the shared
 * library when its environment offers one.
 */
#include "app/components/tutor_identity/tutor_avatar.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_identity/portrait_library.h"
#include "app/components/tutor_identity/tutor_portrait.h"
#include "app/core/model/tutor.h"
#include "base/detached_task.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelmora {

namespace {

constexpr QSize archSize(126, 154);
// The arch less its border on both sides: 126 - 6 and 154 - 6.
constexpr QSize archPortrait(120, 148);
constexpr double borderWidth = 3;

} // namespace

TutorAvatar::TutorAvatar(const Tutor& tutor, double size, QWidget* parent)
    : QWidget(parent)
{
    // Rounded up, so a size of 35.5 gives a 36-pixel square.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setTutor(tutor);
}

void TutorAvatar::setTutor(const Tutor& tutor)
{
    assetPath_ = tutorAssetForId(tutor.id);
    initial_ = tutor.name.left(1);
    // A null image makes the next paint decode the new portrait.
    cached_ = {};
    update();
}

void TutorAvatar::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("tutor_avatar.paint"), [&] {
        if (cached_.isNull())
            cached_ = coverPortrait({assetPath_, initial_, size(), devicePixelRatioF()});
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.setClipPath(circle);
        painter.drawImage(QRectF(rect()), cached_);
    });
}

// Values outside 0..1 are clamped, so 0 or less gives the plain colours and 1 or more the
// brightened ones.
ArchAvatarColors archAvatarColors(double highlight)
{
    const QColor border = DesignTokens::color(Palette::goldOnDark);
    const QColor ring = DesignTokens::color(Palette::goldBorderHighlighted);
    const double t = std::clamp(highlight, 0.0, 1.0);
    return {DesignTokens::blend(border, DesignTokens::brightened(border), t),
            DesignTokens::blend(ring, DesignTokens::brightened(ring), t)};
}

TutorArchAvatar::TutorArchAvatar(const Props& props, QWidget* parent)
    : DecoratedBox(parent)
{
    setFixedSize(archSize);
    apply(props);
}

// Called for each hover step, so the decoded portrait is dropped only when its path or initial
// changes.
void TutorArchAvatar::apply(const Props& props)
{
    if (props.assetPath != props_.assetPath || props.initial != props_.initial)
        portrait_ = {};
    if (props.avatarKey != props_.avatarKey || !ui::keyTagOf(this)) {
        delete ui::keyTagOf(this);
        if (props.avatarKey)
            ui::setKey(this, *props.avatarKey);
    }
    // Stored after the comparisons above, which need the previous props.
    props_ = props;
    const ArchAvatarColors colors = archAvatarColors(props.highlight);
    ui::Decoration arch;
    // 63 is half the width of 126, which makes the top a semicircle.
    arch.radii = {63, 63, 1, 1};
    arch.border = ui::BorderSide{colors.border, borderWidth};
    arch.shadows = {ui::BoxShadow{QColor::fromRgba(0xB3503719), QPointF(0, 14), 26, -14},
                    ui::BoxShadow{colors.ring, QPointF(), 0, 1.5}};
    setLayers({arch});
}

// Painting uses this same request, so a warmed entry is found as long as the pixel ratio matches
// too.
PortraitRequest TutorArchAvatar::portraitRequest(const Props& props, double devicePixelRatio)
{
    return {props.assetPath, props.initial, archPortrait, devicePixelRatio};
}

void TutorArchAvatar::paintContent(QPainter& painter)
{
    if (portrait_.isNull()) {
        const PortraitRequest request = portraitRequest(props_, devicePixelRatioF());
        ui::UiEnvironment* environment = ui::UiEnvironment::of(this);
        // Without an environment the portrait is decoded directly and kept only by this widget.
        portrait_ = environment ? environment->portraits().portraitFor(request) : coverPortrait(request);
    }
    const QRectF box(borderWidth, borderWidth, archPortrait.width(), archPortrait.height());
    // Saved and restored so that the clip does not reach later painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inner radius is the outer 63 less the border of 3, keeping the gold band evenly wide
    // round the curve.
    painter.setClipPath(ui::roundedBoxPath(box, {60, 60, 0, 0}));
    painter.drawImage(box, portrait_);
    painter.restore();
}

} // namespace kelmora
