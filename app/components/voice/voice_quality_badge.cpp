/*
 * Shows a voice's quality as a pill built from two stacked children, a background surface and a
 * text label above it. The constructor and later updates both go through apply, which swaps the
 * surface when the quality changes, refreshes text, semantics and height limits, and ends in
 * place. Measuring and placing both read the stored props_, so apply stores the new props before
 * it does either.
 */
#include "app/components/voice/voice_quality_badge.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/gold_surface.h"
#include "app/texts/app_localizations.h"
#include "base/enum_names.h"

#include <cmath>

namespace kelmora {

namespace {

// The parent owns the result, which comes back unshown and without geometry; apply shows it and
// place sizes it.
QWidget* surfaceFor(VoiceQuality quality, QWidget* parent)
{
    if (quality == VoiceQuality::premium)
        return new GoldSurface({.border = true}, parent);
    auto* box = new ui::DecoratedBox(parent);
    ui::Decoration pill;
    pill.radii = ui::CornerRadii::all(Radius::pill);
    if (quality == VoiceQuality::enhanced) {
        pill.fill = DesignTokens::color(Palette::stateFill);
        pill.border = ui::BorderSide{DesignTokens::color(Palette::quietBorder), 1};
    } else {
        pill.border = ui::BorderSide{DesignTokens::color(Palette::outlineGrey), 1};
    }
    box->setLayers({pill});
    return box;
}

// Basic leaves the switch for the final return, which also gives a value outside the enum a
// colour.
QRgb textColorFor(VoiceQuality quality)
{
    switch (quality) {
    case VoiceQuality::premium:
        return Palette::ink;
    case VoiceQuality::enhanced:
        return Palette::deepInk;
    case VoiceQuality::basic:
        break;
    }
    return Palette::mutedInk;
}

// The vertical part counts only in sizeHint; place centres the text instead.
QMargins paddingOf(bool compact)
{
    return compact ? QMargins(9, 0, 9, 0) : QMargins(8, 1, 8, 1);
}

} // namespace

QString localizedVoiceQualityName(const AppLocalizations& texts, VoiceQuality quality)
{
    return texts.voiceQualityName(memberName(quality));
}

VoiceQualityBadge::VoiceQualityBadge(const VoiceQualityBadgeProps& props, QWidget* parent)
    : QWidget(parent)
    , label_(new ui::TextView(this))
{
    label_->setOptions({.softWrap = false, .maxLines = 1});
    // A basic badge starts from premium and the others from basic, so the stored quality differs
    // from the requested one and apply takes the first call as a change.
    props_.quality = props.quality == VoiceQuality::basic ? VoiceQuality::premium : VoiceQuality::basic;
    apply(props);
}

void VoiceQualityBadge::apply(const VoiceQualityBadgeProps& props)
{
    // Compared before props_ is overwritten below; the other way round a quality change would keep
    // the old surface.
    if (!surface_ || props.quality != props_.quality) {
        delete surface_;
        surface_ = surfaceFor(props.quality, this);
        // A new child lands on top of its siblings and would cover the label. It also stays hidden
        // if the badge is already visible, hence the show.
        surface_->lower();
        surface_->show();
    }
    props_ = props;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const QString name = localizedVoiceQualityName(*texts, props.quality);
    label_->setTextStyle(
        ui::inSans(this, TextStyles::badgeLabel().withColor(DesignTokens::color(textColorFor(props.quality)))));
    label_->setText(name);

    ui::SemanticsSpec node;
    node.identifier = props.semanticsId;
    node.label = texts->voiceQualityAccessibility(memberName(props.quality));
    node.value = name;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    // Old tags go first, so repeated calls leave one tag with the current id.
    for (ui::ElementTag* tag : ui::elementTagsOf(this))
        delete tag;
    ui::markElement(this, {.id = props.elementId, .role = QStringLiteral("badge"), .exposeSemanticsIdentifier = false});
    // Widget heights are whole pixels, so 20.5 becomes 21. This pins both minimum and maximum, and
    // leaving compact mode has to release both.
    if (props.compact)
        setFixedHeight(int(std::ceil(compactHeight)));
    else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
    place();
}

QSize VoiceQualityBadge::sizeHint() const
{
    const QSize text = label_->sizeHint();
    const QMargins padding = paddingOf(props_.compact);
    const int height
        = props_.compact ? int(std::ceil(compactHeight)) : text.height() + padding.top() + padding.bottom();
    return {text.width() + padding.left() + padding.right(), height};
}

QSize VoiceQualityBadge::minimumSizeHint() const
{
    return sizeHint();
}

// Needs surface_, so apply builds it before calling here. A 15 high text in a 21 high badge starts
// at (21 - 15) / 2 = 3.
void VoiceQualityBadge::place()
{
    surface_->setGeometry(rect());
    const QSize text = label_->sizeHint();
    const QMargins padding = paddingOf(props_.compact);
    label_->setGeometry(padding.left(), (height() - text.height()) / 2,
                        std::max(0, width() - padding.left() - padding.right()), text.height());
}

void VoiceQualityBadge::resizeEvent(QResizeEvent*)
{
    place();
}

} // namespace kelmora
