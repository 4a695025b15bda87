/*
 * Keeps a fixed-size box filled by one content widget, whose type follows from the background
 * colour. apply() builds a new content widget on the first call or when the colour moves to or
 * from porcelain, and otherwise reuses the present one. A pointer obtained from content() is
 * therefore valid only until such a change.
 */
#include "app/components/surfaces/work_surface.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/surfaces/porcelain_backdrop.h"

#include <cmath>

namespace kelmora {

WorkSurface::WorkSurface(const WorkSurfaceProps& props, QWidget* parent)
    : QWidget(parent)
{
    apply(props);
}

void WorkSurface::apply(const WorkSurfaceProps& props)
{
    const bool porcelain = props.background == DesignTokens::color(Palette::porcelain);
    // The cast yields null for a null content_, so the first call is covered as well.
    const bool wasPorcelain = qobject_cast<PorcelainBackdrop*>(content_) != nullptr;
    if (!content_ || porcelain != wasPorcelain) {
        QWidget* replacement = porcelain ? new PorcelainBackdrop(this) : new QWidget(this);
        if (content_) {
            for (QObject* child : content_->children()) {
                if (auto* widget = qobject_cast<QWidget*>(child))
                    widget->setParent(replacement);
            }
            delete content_;
        }
        content_ = replacement;
        // A child created after its parent is already visible stays hidden until shown.
        content_->show();
    }
    if (!porcelain) {
        // A plain QWidget paints no background by itself; this makes it fill with the palette's
        // Window colour set below.
        content_->setAutoFillBackground(true);
        QPalette palette = content_->palette();
        palette.setColor(QPalette::Window, props.background);
        content_->setPalette(palette);
    }
    props_ = props;
    setFixedSize(int(std::ceil(props.width)), int(std::ceil(props.height)));
    props.semantics.wrap(this);
    // If the fixed size is the same as before, no resize event comes, and a new content widget
    // would keep its default geometry.
    content_->setGeometry(rect());
}

void WorkSurface::resizeEvent(QResizeEvent*)
{
    if (content_)
        content_->setGeometry(rect());
}

} // namespace kelmora
