#pragma once

#include "app/components/foundation/decorated_box.h"

namespace kelmora {

// The green "PRACTICE" pill that stands for the description in a training conversation.
class TrainingModeBadge : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit TrainingModeBadge(const QString& key, QWidget* parent = nullptr);
};

} // namespace kelmora
