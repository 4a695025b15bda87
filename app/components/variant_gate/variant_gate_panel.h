#pragma once

#include "app/components/variant_gate/variant_gate_requirements.h"
#include "app/core/model/domain_enumerations.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class ActionButton;
class VariantGateIllustration;

struct VariantGatePanelProps {
    EnglishDialect currentDialect = EnglishDialect::us;
    EnglishDialect targetDialect = EnglishDialect::uk;
    VariantGateChecks checks{};
    std::function<void()> stay{};
    std::function<void()> configure{};
};

// What the dialect gate shows: how much the target dialect still needs, one card per missing
// requirement, and the choice between staying with the current dialect and setting the target
// up now. Stateless: everything comes from the props.
class VariantGatePanel : public QWidget {
    Q_OBJECT

public:
    explicit VariantGatePanel(const VariantGatePanelProps& props, QWidget* parent = nullptr);

    void apply(const VariantGatePanelProps& props);

    VariantGateIllustration* illustration() const noexcept { return illustration_; }
    ui::TextView* heading() const noexcept { return heading_; }
    ui::TextView* body() const noexcept { return body_; }
    const QList<ui::DecoratedBox*>& cards() const noexcept { return cards_; }
    ActionButton* stayAction() const noexcept { return stay_; }
    ActionButton* configureAction() const noexcept { return configure_; }

    static constexpr int cardWidth = 420;

private:
    void rebuildCards(const QList<MissingRequirement>& missing);

    VariantGatePanelProps props_;
    VariantGateIllustration* illustration_;
    ui::TextView* heading_;
    ui::TextView* body_;
    QWidget* cardColumn_;
    QList<ui::DecoratedBox*> cards_{};
    ActionButton* stay_;
    ActionButton* configure_;
};

} // namespace kelmora
