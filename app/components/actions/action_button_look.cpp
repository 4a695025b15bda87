/*
 * Works out a button's whole appearance from its props and hover flag, without touching a widget.
 * actionButtonLook first settles whether the hover look applies, since both branches depend on it,
 * then lets lookOfText or lookOfPill fill in the rest. The label colour is copied into the label
 * style last, because the branches choose colour and style separately.
 */
#include "app/components/actions/action_button_look.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/surfaces/gold_surface.h"

namespace kelmora {

namespace {

QColor role(QRgb value)
{
    return DesignTokens::color(value);
}

ui::Decoration pill(std::optional<QColor> fill, std::optional<ui::BorderSide> border = std::nullopt)
{
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.fill = std::move(fill);
    decoration.border = std::move(border);
    return decoration;
}

QMargins symmetric(int horizontal, int vertical)
{
    return QMargins(horizontal, vertical, horizontal, vertical);
}

void lookOfPill(const ActionButtonProps& props, ActionButtonLook& look)
{
    const bool primary = props.variant == ActionButtonVariant::primary;
    // A disabled primary pill stays gold only on request; otherwise it turns grey below. A
    // secondary pill is never gold.
    const bool gold = primary && (props.enabled() || props.goldWhenDisabled);
    // An explicit padding wins, then compact, then the variant, so a compact primary pill gets 20
    // and 0 rather than 32 and 16.
    look.padding = props.padding.value_or(props.compact ? symmetric(20, 0)
                                              : primary ? symmetric(32, 16)
                                                        : symmetric(26, 14));
    // A fixed size ranks below an explicit minimum but above the defaults: a compact pill fixed at
    // 200 by 40 has the minimum 200 by 40, not 0 by 36.
    look.minimumSize = props.minimumSize.value_or(props.fixedSize.value_or(props.compact ? QSizeF(0, 36)
                                                                               : primary ? QSizeF(160, 52)
                                                                                         : QSizeF(0, 48)));
    if (gold) {
        look.background
            = GoldSurface::layersFor({.border = true, .highlight = look.hoverLook, .ring = props.ring, .shadow = true});
        look.labelColor = role(Palette::ink);
    } else if (primary) {
        // No hover case is needed here, as a disabled button has no hover look.
        look.background = {pill(role(Palette::disabledGrey))};
        look.labelColor = role(Palette::paper);
    } else {
        const QColor background = props.secondaryBackground.value_or(role(Palette::paper));
        // Hover changes either the fill or the border, not both. borderAndForeground darkens the
        // label along with the border, and the hover colours override the secondary colours given
        // in the props.
        const bool surfaceHover = look.hoverLook && props.secondaryHover == SecondaryActionHover::surface;
        const bool borderHover = look.hoverLook && props.secondaryHover != SecondaryActionHover::surface;
        const bool foregroundHover
            = look.hoverLook && props.secondaryHover == SecondaryActionHover::borderAndForeground;
        look.background = {pill(surfaceHover ? role(Palette::hoverTint) : background,
                                ui::BorderSide{role(borderHover ? Palette::ink : Palette::controlBorder), 1.5})};
        look.labelColor
            = foregroundHover ? role(Palette::ink) : props.secondaryForeground.value_or(role(Palette::mutedInk));
    }
    look.labelStyle = props.textStyle.value_or(TextStyles::actionLabel());
    // A style that names its own font families keeps them; only one without any is marked for the
    // sans face.
    look.labelInSans = look.labelStyle.families.isEmpty();
    // Read for pills only; a text action keeps the look's default opacity even when disabled.
    if (!props.enabled() && props.disabledOpacity)
        look.opacity = *props.disabledOpacity;
}

void lookOfText(const ActionButtonProps& props, ActionButtonLook& look)
{
    // A fixed size is what turns a text action into an outlined one; there is no separate switch.
    const bool bordered = props.fixedSize.has_value();
    const bool surfaceHover = look.hoverLook && props.textHover == TextActionHover::surface;
    const bool linkHover = look.hoverLook && props.textHover == TextActionHover::link;
    look.showsIcon = props.textShowsIcon;
    // Makes the button leave semanticsValue out of its accessibility node.
    look.exposesValue = false;
    look.labelColor = linkHover ? role(Palette::deepInk) : props.textColor.value_or(role(Palette::mutedInk));
    const std::optional<QColor> hoverFill
        = surfaceHover ? std::optional<QColor>(role(Palette::hoverTint)) : std::nullopt;
    if (bordered) {
        // The outlined form always has a fill, paper unless hovered, and ignores the padding and
        // text style from the props.
        look.background
            = {pill(hoverFill.value_or(role(Palette::paper)), ui::BorderSide{role(Palette::controlBorder), 1.5})};
        look.padding = symmetric(20, 12);
        look.minimumSize = props.minimumSize.value_or(*props.fixedSize);
        look.labelStyle = TextStyles::smallActionLabel();
        // The surrounding face: the label keeps the widget's own font family.
        look.labelInSans = false;
    } else {
        // Without a surface hover no layer is added, so a plain text action shows what lies behind
        // it.
        if (hoverFill)
            look.background = {pill(hoverFill)};
        look.padding = props.padding.value_or(QMargins());
        // An empty size, not QSizeF()'s invalid (-1, -1), which Qt refuses as a minimum.
        look.minimumSize = props.minimumSize.value_or(QSizeF(0, 0));
        look.labelStyle = props.textStyle.value_or(TextStyles::actionLabel());
        look.labelInSans = look.labelStyle.families.isEmpty();
    }
    // Set after either branch, so it also replaces an underline that came with the props' text
    // style.
    look.labelStyle.underline = linkHover;
}

} // namespace

ActionButtonLook actionButtonLook(const ActionButtonProps& props, bool hovered)
{
    ActionButtonLook look;
    // Being disabled beats forcedHover as well as the pointer.
    look.hoverLook = props.enabled() && (props.forcedHover || hovered);
    if (props.variant == ActionButtonVariant::text)
        lookOfText(props, look);
    else
        lookOfPill(props, look);
    // Overwrites the colour of a text style given in the props; callers change the label colour
    // through the colour props.
    look.labelStyle.color = look.labelColor;
    look.showsFocusOutline = props.focused && props.enabled();
    return look;
}

} // namespace kelmora
