/*
 * Assembles a fixed-size green pill around a one-line localised label, all in the constructor,
 * with nothing to update afterwards.
 */
#include "app/components/tutor_identity/training_mode_badge.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

namespace kelmora {

TrainingModeBadge::TrainingModeBadge(const QString& key, QWidget* parent)
    : DecoratedBox(parent)
{
    ui::Decoration pill;
    pill.radii = ui::CornerRadii::all(Radius::pill);
    pill.fill = DesignTokens::color(Palette::trainingGreen);
    setLayers({pill});
    // Text and font are looked up through the parent, so a badge built earlier does not follow a
    // later language change.
    auto* label = new ui::TextView(AppLocalizations::of(parent)->trainingModeBadge(),
                                   ui::inSans(parent, TextStyles::trainingBadge()));
    label->setOptions({.softWrap = false, .maxLines = 1});
    setContent(label, QMargins(9, 3, 9, 3));
    // Stops a surrounding layout from stretching the pill beyond its content.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::setKey(this, key);
}

} // namespace kelmora
