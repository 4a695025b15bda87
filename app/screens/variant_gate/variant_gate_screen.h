#pragma once

#include "app/components/variant_gate/variant_gate_panel.h"

#include <QWidget>

namespace kelmora {

class CenteredScreenSkeleton;
class ProductWorkArea;
class TopHeader;

// The dialect gate: the entry header (Back stays, no menus) over the gate panel centred in the
// rest of the work area. Stateless; the router gives the dialects, the checks and the two exits.
class VariantGateScreen : public QWidget {
    Q_OBJECT

public:
    explicit VariantGateScreen(const VariantGatePanelProps& props, QWidget* parent = nullptr);

    void apply(const VariantGatePanelProps& props);

    TopHeader* header() const noexcept { return header_; }
    VariantGatePanel* panel() const noexcept { return panel_; }
    CenteredScreenSkeleton* body() const noexcept { return body_; }

    static constexpr int verticalPadding = 24;

private:
    ProductWorkArea* area_;
    TopHeader* header_;
    VariantGatePanel* panel_;
    CenteredScreenSkeleton* body_;
};

} // namespace kelmora
