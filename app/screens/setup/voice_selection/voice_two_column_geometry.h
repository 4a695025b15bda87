#pragma once

namespace kelmora {

// The wide form of the voice page: a left column of texts and actions beside the 560-wide voice
// list. The fluid paddings follow the full width offered, not the capped maximum width.
struct VoiceTwoColumnGeometry {
    double maxWidth = 0;
    double sidePadding = 0;
    double columnGap = 0;
    double topPadding = 0;
    double bottomPadding = 0;
    double leftColumnWidth = 0;
    double rightColumnWidth = 0;

    bool operator==(const VoiceTwoColumnGeometry&) const = default;

    static constexpr double minimumWidth = 1280;
    static constexpr double listWidth = 560;

    static VoiceTwoColumnGeometry resolve(double width);
    // The two-column form is used from minimumWidth on.
    static bool fits(double width) { return width >= minimumWidth; }
};

} // namespace kelmora
