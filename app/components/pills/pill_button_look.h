#pragma once

#include "app/components/glyphs/glyph.h"

#include <QColor>

#include <optional>

namespace kelmora {

enum class PillButtonAppearance { action, state, trainingFinish };

struct PillButtonColors {
    QColor fill{};
    QColor border{};
    QColor label{};
    bool operator==(const PillButtonColors&) const = default;
};

// The pill's colours; a given border colour replaces the appearance's in every state.
PillButtonColors pillButtonColors(PillButtonAppearance appearance, bool hoverLook,
                                  const std::optional<QColor>& borderColor);

// The toolkit icon a replay button was given.
enum class ReplayIcon { play, translate };

// The glyph of a replay button: the given glyph, else translate for the translate icon, else
// play; while playing, play shows as stop.
Glyph replayGlyph(ReplayIcon icon, std::optional<Glyph> glyph, bool playing);

} // namespace kelmora
