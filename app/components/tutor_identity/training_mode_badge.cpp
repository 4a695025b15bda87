#include "app/components/tutor_identity/training_mode_badge.h"

#include "app/components/foundation/design_tokens.h"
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
    ui::TextStyle style;
    style.fontSize = 11;
    style.weight = QFont::Bold;
    style.letterSpacing = 0.44;
    style.height = 1.4;
    style.color = DesignTokens::color(Palette::paper);
    auto* label = new ui::TextView(AppLocalizations::of(parent)->trainingModeBadge(), ui::inSans(parent, style));
    label->setOptions({.softWrap = false, .maxLines = 1});
    setContent(label, QMargins(9, 3, 9, 3));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::setKey(this, key);
}

} // namespace kelmora
