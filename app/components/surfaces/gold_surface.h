#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"

namespace kelmora {

// A fully rounded gold pill: the gold decoration with its flags behind the gloss, behind the child.
class GoldSurface : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit GoldSurface(const GoldSurfaceFlags& flags = {}, QWidget* parent = nullptr);
    void setFlags(const GoldSurfaceFlags& flags);
    const GoldSurfaceFlags& flags() const noexcept { return flags_; }

    static QList<ui::Decoration> layersFor(const GoldSurfaceFlags& flags);

private:
    GoldSurfaceFlags flags_;
};

} // namespace kelmora
