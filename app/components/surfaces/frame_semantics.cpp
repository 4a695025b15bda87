/*
 * Copies the optional fields into a semantics spec; a container explicitly set to false still
 * counts as present.
 */
#include "app/components/surfaces/frame_semantics.h"

#include "app/components/foundation/visual_element.h"

namespace kelmora {

void FrameSemantics::wrap(QWidget* widget) const
{
    if (isEmpty())
        return;
    ui::SemanticsSpec spec;
    spec.identifier = identifier;
    spec.label = label;
    spec.container = container.value_or(false);
    ui::setSemantics(widget, spec);
}

} // namespace kelmora
