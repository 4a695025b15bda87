#pragma once

#include "app/components/bubbles/static_tutor_text.h"
#include "app/components/foundation/constrained_box.h"

namespace kelmora {

class ActionButton;
class TutorBubble;
class TutorTranslationPresentation;

// The question of a profile edit: as wide as its bubble (at most 748), the card below as wide
// as the bubble, a "Try again" text button "<key>-retry" with the refresh glyph when the
// translation failed.
class ProfileQuestionRow : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit ProfileQuestionRow(QWidget* parent = nullptr);
    void apply(const StaticTutorTextProps& props);
    TutorBubble* bubble() const noexcept { return bubble_; }
    TutorTranslationPresentation* presentation() const noexcept { return presentation_; }

private:
    TutorBubble* bubble_;
    TutorTranslationPresentation* presentation_;
    QWidget* retry_ = nullptr;
    ActionButton* retryButton_ = nullptr;
};

} // namespace kelmora
