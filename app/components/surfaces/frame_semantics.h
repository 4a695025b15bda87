#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace kelmora {

// An optional accessibility node for a frame: nothing is added when all three are absent.
struct FrameSemantics {
    std::optional<QString> identifier{};
    std::optional<QString> label{};
    std::optional<bool> container{};

    bool isEmpty() const { return !identifier && !label && !container; }
    // Gives the widget the node (container only when the flag is set), or leaves it alone.
    void wrap(QWidget* widget) const;
    bool operator==(const FrameSemantics&) const = default;
};

} // namespace kelmora
