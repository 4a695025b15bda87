#pragma once

#include "app/components/foundation/text_style.h"

namespace kelmora {

// The recurring text styles of the voice page (sizes and colours by role; faces are chosen by
// the widget showing them).
namespace VoicePageStyles {
// Group headings of the voice list: a small bold grey caption.
ui::TextStyle caption();
// A voice's or a suggestion's name.
ui::TextStyle rowName();
// Notes and descriptions in muted ink.
ui::TextStyle note();
// Small grey labels ("Not installed", the how-to card's hint).
ui::TextStyle smallGrey();
// A bold, underlined link in ink.
ui::TextStyle link();
} // namespace VoicePageStyles

} // namespace kelmora
