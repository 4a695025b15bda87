#pragma once

#include "app/components/foundation/decoration.h"

#include <QColor>

#include <chrono>

namespace kelmora {

// The palette by role; screens name a colour by its role, never by its value.
namespace Palette {
inline constexpr QRgb ink = 0xFF1D1A16;
inline constexpr QRgb mutedInk = 0xFF57524A;
inline constexpr QRgb softInk = 0xFF6A645A;
inline constexpr QRgb deepInk = 0xFF38332A;
inline constexpr QRgb paper = 0xFFFDFBF7;
inline constexpr QRgb paperBright = 0xFFFFFDF9;
inline constexpr QRgb paperShade = 0xFFF8F3EB;
inline constexpr QRgb bubbleShade = 0xFFFAF6EF;
inline constexpr QRgb porcelain = 0xFFF4EFE6;
inline constexpr QRgb hairline = 0xFFE1D8C8;
inline constexpr QRgb controlBorder = 0xFFD9CFBD;
inline constexpr QRgb quietBorder = 0xFFCFC3AD;
inline constexpr QRgb cardEdge = 0xFFE3D9C7;
inline constexpr QRgb cardUnderline = 0xFFD6CAB5;
inline constexpr QRgb selectedBorder = 0xFF787066;
inline constexpr QRgb outlineGrey = 0xFFA39B8B;
inline constexpr QRgb hoverTint = 0xFFF8F4ED;
inline constexpr QRgb stateFill = 0xFFF1EBE0;
inline constexpr QRgb disabledFill = 0xFFECE5D8;
inline constexpr QRgb disabledGrey = 0xFFB9B2A4;
inline constexpr QRgb warmAccent = 0xFF9A3413;
inline constexpr QRgb errorRed = 0xFFB3261E;
inline constexpr QRgb errorTint = 0xFFFBF1E9;
inline constexpr QRgb errorBorder = 0xFFEDCDBD;
inline constexpr QRgb translationGreen = 0xFF24543F;
inline constexpr QRgb translationTint = 0xFFEEF3EE;
inline constexpr QRgb translationBorder = 0xFFC9DCCD;
inline constexpr QRgb trainingGreen = 0xFF2F6B45;
inline constexpr QRgb trainingBorder = 0xFFB8D3BD;
inline constexpr QRgb highlightGreen = 0xFFE8F1E9;
inline constexpr QRgb goldOnDark = 0xFFF3E2B3;
inline constexpr QRgb haloRed = 0xFFBD413F;
inline constexpr QRgb grainBrown = 0xFF59452E;
inline constexpr QRgb learnerDarkTop = 0xFF2D2924;
inline constexpr QRgb learnerDarkBottom = 0xFF14120F;
inline constexpr QRgb goldBorder = 0xFFA8813C;
inline constexpr QRgb goldBorderHighlighted = 0xFFB08840;
} // namespace Palette

namespace Radius {
inline constexpr double pill = 100;
inline constexpr double control = 24;
inline constexpr double card = 14;
inline constexpr double meterBar = 3;
inline constexpr double processingBar = 2;
} // namespace Radius

namespace Breakpoints {
// Narrower than this is a phone's width: the conversation's bands and cards take narrow sides
// and its header goes compact.
inline constexpr int narrowBelow = 600;
} // namespace Breakpoints

namespace Durations {
inline constexpr std::chrono::milliseconds recordingHaloCycle{1200};
inline constexpr std::chrono::milliseconds processingBars{1000};
inline constexpr std::chrono::milliseconds typingDots{1200};
inline constexpr std::chrono::milliseconds inkChange{200};
} // namespace Durations

// The flags of the gold surface; none set is the send button's plain gold.
struct GoldSurfaceFlags {
    bool border = false;
    bool highlight = false;
    bool ring = false;
    bool shadow = false;
    bool operator==(const GoldSurfaceFlags&) const = default;
};

// Decorations, ramps and shadows of the design; its text styles are TextStyles.
class DesignTokens {
public:
    DesignTokens() = delete;

    static QColor color(QRgb role) { return QColor::fromRgba(role); }

    static QList<ui::GradientStop> goldRamp(bool highlight);
    static QList<ui::GradientStop> recordingRamp();
    // The dark disc of the ready microphone and the recording indicator.
    static ui::RadialGradientSpec darkDisc();

    static QList<ui::BoxShadow> goldDropShadows();
    static QList<ui::BoxShadow> recordingDropShadows();
    static QList<ui::BoxShadow> composerDockShadows();
    static QList<ui::BoxShadow> paperBubbleShadows();
    static QList<ui::BoxShadow> replayButtonShadows();
    static QList<ui::BoxShadow> soundCircleShadows();

    // A full pill in the gold ramp; a ring (outside) replaces the border (inside).
    static ui::Decoration goldDecoration(const GoldSurfaceFlags& flags);
    static ui::Decoration goldGlossDecoration(bool highlight);
    static ui::Decoration recordingDecoration();
    // A round fill in the colour of a palette role (a disc on a square box).
    static ui::Decoration disc(QRgb fill);

    // The colour with its HSL lightness raised by 0.06, at most 1.
    static QColor brightened(const QColor& color);
    // The colour t of the way from `from` to `to` (0 to 1), each channel and alpha alike.
    static QColor blend(const QColor& from, const QColor& to, double t);
};

} // namespace kelmora
