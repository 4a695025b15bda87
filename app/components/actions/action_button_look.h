#pragma once

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/text_style.h"

#include <QMargins>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

enum class ActionButtonVariant { primary, secondary, text };
// How a secondary action shows hover.
enum class SecondaryActionHover { surface, border, borderAndForeground };
// How a text action shows hover.
enum class TextActionHover { link, surface };

// The inputs of a call to action. No press action disables it.
struct ActionButtonProps {
    QString label{};
    std::function<void()> press{};
    ActionButtonVariant variant = ActionButtonVariant::primary;
    std::optional<QString> semanticsIdentifier{};
    // The node's label where it says more than the visible one; else the label.
    std::optional<QString> semanticsLabel{};
    std::optional<QString> semanticsDescription{};
    // Primary and secondary only.
    std::optional<QString> semanticsValue{};
    // Opacity of the whole control while disabled; primary and secondary only.
    std::optional<double> disabledOpacity{};
    std::optional<QString> key{};
    // Exact size; on a text action it also selects the bordered form.
    std::optional<QSizeF> fixedSize{};
    std::optional<QSizeF> minimumSize{};
    std::optional<QColor> textColor{};
    std::optional<ui::TextStyle> textStyle{};
    std::optional<QMargins> padding{};
    bool compact = false;
    bool focused = false;
    bool expand = false;
    bool forcedHover = false;
    SecondaryActionHover secondaryHover = SecondaryActionHover::border;
    TextActionHover textHover = TextActionHover::surface;
    double iconGap = 8;
    // A text action shows its icon only when this is set (a text button with an icon).
    bool textShowsIcon = false;
    bool ring = false;
    bool goldWhenDisabled = false;
    std::optional<QColor> secondaryBackground{};
    std::optional<QColor> secondaryForeground{};

    bool enabled() const { return bool(press); }
};

// How a call to action is drawn in one interaction state.
struct ActionButtonLook {
    QList<ui::Decoration> background{};
    QColor labelColor{};
    // The label style before its face is chosen; `inSans` applies when it names no family.
    ui::TextStyle labelStyle{};
    bool labelInSans = true;
    QMargins padding{};
    QSizeF minimumSize{};
    bool hoverLook = false;
    bool showsIcon = true;
    bool exposesValue = true;
    double opacity = 1;
    bool showsFocusOutline = false;
};

ActionButtonLook actionButtonLook(const ActionButtonProps& props, bool hovered);

inline constexpr double actionButtonFocusRadius = 100;

} // namespace kelmora
