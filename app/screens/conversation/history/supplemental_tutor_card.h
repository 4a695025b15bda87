#pragma once

#include "app/components/glyphs/glyph.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace kelmora {

class FoldToggleRow;
class CardFrame;

// The looks of the foldable cards under a tutor text. The palette has five positions (0 and 1
// warm, 2 training green, 3 translation green, 4 violet); the corrections take 0 and 1, the
// notice 4.
enum class InstructionCardVariant { correction, naturalCorrection, notice };

struct InstructionCardPalette {
    QColor title{};
    QColor border{};
    QColor fill{};
    bool operator==(const InstructionCardPalette&) const = default;
};

InstructionCardPalette instructionCardPalette(InstructionCardVariant variant);

struct SupplementalTutorCardProps {
    // Stem of the ids "<cardId>-card", "-toggle", "-detail".
    QString cardId{};
    QString title{};
    Glyph glyph = Glyph::pencil;
    // Defaults: "<cardId>-toggle-element", "<cardId>-detail-element".
    std::optional<QString> toggleKey{};
    std::optional<QString> detailKey{};
    InstructionCardVariant variant = InstructionCardVariant::correction;
};

// A foldable card framing extra tutor content (a correction, the names notice). It opens when
// created; the learner's folding lives as long as the card.
class SupplementalTutorCard : public QWidget {
    Q_OBJECT

public:
    // Takes the body over.
    SupplementalTutorCard(const SupplementalTutorCardProps& props, QWidget* body, QWidget* parent = nullptr);
    void apply(const SupplementalTutorCardProps& props);

    bool isOpen() const noexcept { return open_; }
    FoldToggleRow* toggle() const noexcept { return toggle_; }
    QWidget* detail() const noexcept { return detail_; }

private:
    void flip();
    void refreshToggle();

    SupplementalTutorCardProps props_{};
    bool open_ = true;
    CardFrame* frame_;
    QWidget* badge_;
    QWidget* glyph_;
    QWidget* title_;
    FoldToggleRow* toggle_;
    QWidget* detail_;
};

} // namespace kelmora
