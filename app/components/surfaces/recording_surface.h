#pragma once

#include "app/components/foundation/decorated_box.h"

namespace kelmora {

// A fully rounded recording-red pill: the recording decoration, its gloss and the inset edges
// (a light line inside the top edge, a dark one inside the bottom edge) behind the child.
class RecordingSurface : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit RecordingSurface(QWidget* parent = nullptr);
    static QList<ui::Decoration> layers();
};

} // namespace kelmora
