#pragma once

namespace kelmora {

// The narrow form of the voice page: texts, the voice list and its hints in one column, 72 in
// from the sides. At a phone's width the sides come in to 16, and where the sides leave less than
// the list's 560 the list and its hints take what they leave.
struct VoiceOneColumnGeometry {
    int sidePadding = 0;
    int listWidth = 0;

    bool operator==(const VoiceOneColumnGeometry&) const = default;

    static VoiceOneColumnGeometry resolve(int width);
};

} // namespace kelmora
