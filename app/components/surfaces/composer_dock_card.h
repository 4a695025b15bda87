#pragma once

#include "app/components/surfaces/paper_surface.h"

#include <QWidget>

#include <optional>

namespace kelmora {

struct ComposerDockCardProps {
    std::optional<QString> elementId{};
    // "card" when absent.
    std::optional<QString> elementRole{};
    bool highlighted = false;
    double sideInset = 0;
    // In a short window: padding 10 and 8 below, so the history above keeps its room.
    bool tight = false;
    bool operator==(const ComposerDockCardProps&) const = default;
};

// The paper card the composer sits in: side inset left and right (at most 16 in a phone's
// width), 16 below, a full-width paper surface (radius 24, padding 18, the dock shadows; paper
// gradient, or flat highlight green).
// With an element id the full-width box is that element; without one it adds no element.
class ComposerDockCard : public QWidget {
    Q_OBJECT

public:
    explicit ComposerDockCard(const ComposerDockCardProps& props = {}, QWidget* parent = nullptr);
    void apply(const ComposerDockCardProps& props);
    void setChild(QWidget* child);
    PaperSurface* surface() const noexcept { return surface_; }

    static PaperSurfaceProps surfacePropsFor(bool highlighted, bool tight = false);
    // The side inset at most, in a phone's width.
    static constexpr double narrowSideInset = 16;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInset();

    ComposerDockCardProps props_;
    PaperSurface* surface_;
};

} // namespace kelmora
