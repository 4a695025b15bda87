/*
 * Computes how a call to action is drawn from its props and the hover state, without touching a
 * widget. r11CtaLook() settles the hover first, because both branches read it, then hands the look
 * to lookOfText() or lookOfPill() to fill in. Label colour and focus outline are set last, for all
 * variants alike.
 */
#include "app/components/actions/r11_cta_look.h"

#include "app/components/foundation/r12_tokens.h"
#include "app/components/surfaces/r12_gold_surface.h"

namespace kelmora {

namespace {

QColor role(QRgb value)
{
    return R12Tokens::color(value);
}

// An unset fill or border stays unset in the decoration.
ui::Decoration pill(std::optional<QColor> fill, std::optional<ui::BorderSide> border = std::nullopt)
{
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(R12Radius::pill);
    decoration.fill = std::move(fill);
    decoration.border = std::move(border);
    return decoration;
}

QMargins symmetric(int horizontal, int vertical)
{
    return QMargins(horizontal, vertical, horizontal, vertical);
}

void lookOfPill(const R11CtaProps& props, R11CtaLook& look)
{
    const bool primary = props.variant == R11CtaVariant::primary;
    // A disabled primary stays gold only with goldWhenDisabled; otherwise it turns grey below.
    const bool gold = primary && (props.enabled() || props.goldWhenDisabled);
    // An explicit padding wins, then compact, then the variant's default: a compact primary gets
    // 20 by 0, not 32 by 16.
    look.padding = props.padding.value_or(props.compact ? symmetric(20, 0)
                                              : primary ? symmetric(32, 16)
                                                        : symmetric(26, 14));
    // The same order, with fixedSize between the explicit minimum and the defaults. A plain
    // secondary ends at 0 x 48, which leaves its width free.
    look.minimumSize = props.minimumSize.value_or(props.fixedSize.value_or(props.compact ? QSizeF(0, 36)
                                                                               : primary ? QSizeF(160, 52)
                                                                                         : QSizeF(0, 48)));
    if (gold) {
        look.background = R12GoldSurface::layersFor(
            {.border = true, .highlight = look.hoverLook, .ring = props.ring, .shadow = true});
        look.labelColor = role(R12Palette::ink);
    } else if (primary) {
        look.background = {pill(role(R12Palette::disabledGrey))};
        look.labelColor = role(R12Palette::paper);
    } else {
        const QColor background = props.secondaryBackground.value_or(role(R12Palette::paper));
        const bool surfaceHover = look.hoverLook && props.secondaryHover == R11SecondaryCtaHover::surface;
        // True for both border and borderAndForeground, so the latter darkens the border as well
        // as the label. Surface hover keeps the border and replaces even a custom
        // secondaryBackground.
        const bool borderHover = look.hoverLook && props.secondaryHover != R11SecondaryCtaHover::surface;
        const bool foregroundHover
            = look.hoverLook && props.secondaryHover == R11SecondaryCtaHover::borderAndForeground;
        look.background = {pill(surfaceHover ? role(R12Palette::hoverTint) : background,
                                ui::BorderSide{role(borderHover ? R12Palette::ink : R12Palette::controlBorder), 1.5})};
        look.labelColor
            = foregroundHover ? role(R12Palette::ink) : props.secondaryForeground.value_or(role(R12Palette::mutedInk));
    }
    look.labelStyle = props.textStyle.value_or(R12Tokens::actionLabel());
    look.labelInSans = look.labelStyle.families.isEmpty();
    if (!props.enabled() && props.disabledOpacity)
        look.opacity = *props.disabledOpacity;
}

void lookOfText(const R11CtaProps& props, R11CtaLook& look)
{
    // A fixed size selects the bordered form, which uses its own padding and label style and does
    // not read props.padding or props.textStyle.
    const bool bordered = props.fixedSize.has_value();
    const bool surfaceHover = look.hoverLook && props.textHover == R11TextCtaHover::surface;
    const bool linkHover = look.hoverLook && props.textHover == R11TextCtaHover::link;
    look.showsIcon = props.textShowsIcon;
    look.exposesValue = false;
    look.labelColor = linkHover ? role(R12Palette::deepInk) : props.textColor.value_or(role(R12Palette::mutedInk));
    // Unset means no hover fill: the bordered form then falls back to paper, and the plain form
    // gets no background at all.
    const std::optional<QColor> hoverFill
        = surfaceHover ? std::optional<QColor>(role(R12Palette::hoverTint)) : std::nullopt;
    if (bordered) {
        look.background
            = {pill(hoverFill.value_or(role(R12Palette::paper)), ui::BorderSide{role(R12Palette::controlBorder), 1.5})};
        look.padding = symmetric(20, 12);
        look.minimumSize = props.minimumSize.value_or(*props.fixedSize);
        ui::TextStyle label;
        label.fontSize = 13.5;
        label.weight = QFont::Bold;
        label.height = 1.4;
        look.labelStyle = label;
        // The surrounding face: the label keeps the widget's own font family.
        look.labelInSans = false;
    } else {
        if (hoverFill)
            look.background = {pill(hoverFill)};
        look.padding = props.padding.value_or(QMargins());
        // An empty size, not QSizeF()'s invalid (-1, -1), which Qt refuses as a minimum.
        look.minimumSize = props.minimumSize.value_or(QSizeF(0, 0));
        look.labelStyle = props.textStyle.value_or(R12Tokens::actionLabel());
        look.labelInSans = look.labelStyle.families.isEmpty();
    }
    // Assigned in both forms, so an underline set in textStyle does not survive unless the link
    // hover applies.
    look.labelStyle.underline = linkHover;
}

} // namespace

R11CtaLook r11CtaLook(const R11CtaProps& props, bool hovered)
{
    R11CtaLook look;
    // A disabled action shows no hover, not even with forcedHover.
    look.hoverLook = props.enabled() && (props.forcedHover || hovered);
    if (props.variant == R11CtaVariant::text)
        lookOfText(props, look);
    else
        lookOfPill(props, look);
    // This must follow the branches: they choose labelColor and may copy a caller's textStyle,
    // whose own colour is replaced here.
    look.labelStyle.color = look.labelColor;
    look.showsFocusOutline = props.focused && props.enabled();
    return look;
}

} // namespace kelmora
