/*
 * A pill names the current English dialect, and a popover below it lists both dialects for
 * choosing. Props enter through apply(), and refresh() pushes them on to the pill and the popover;
 * presses come back through toggle() and choose(). The open state sits either with the owner, when
 * props_.open is set, or in ownOpen_, so both handlers first ask which of the two holds it. Option
 * rows are not updated in place: buildPopover() makes new ones from props_ whenever its builder
 * runs.
 */
#include "app/components/header_menus/language_variant_header_menu.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/keep_all_korean.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/header_menus/needs_setup_width.h"
#include "app/components/header_menus/variant_flag.h"
#include "app/components/pills/pill_button.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/texts/app_localizations.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {

constexpr double pillFlagWidth = 18;
constexpr int popoverMinimumWidth = 220;
constexpr int popoverPadding = 9;
constexpr int optionGap = 4;

ui::TextView* oneLine(const QString& text, const ui::TextStyle& textStyle, QWidget* parent)
{
    auto* view = new ui::TextView(text, ui::inSans(parent, textStyle), parent);
    view->setOptions({.softWrap = false, .maxLines = 1});
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QHBoxLayout* row(QWidget* host, int spacing)
{
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// "Needs setup" on its rounded warm fill, as wide as two lines of its text allow.
QWidget* makeNeedsSetupTag(const QString& key, QWidget* parent)
{
    auto* tag = new ui::DecoratedBox(parent);
    ui::Decoration fill;
    fill.radii = ui::CornerRadii::all(Radius::pill);
    fill.fill = DesignTokens::color(Palette::errorTint);
    tag->setLayers({fill});
    const QString text = AppLocalizations::of(parent)->variantMenuNeedsConfigurationBadge();
    // The label and the width measurement share this style; measured in another one, the text
    // could break at a different place than the fixed width expects.
    const ui::TextStyle textStyle = ui::inSans(parent, TextStyles::tagLabel());
    auto* label = new ui::TextView(text, textStyle);
    const QMargins padding(8, 3, 8, 3);
    tag->setContent(label, padding);
    // Rounded up, so a measured 69.3 gives 70 and the text isn't cut by a fraction. Of those 70,
    // padding takes 8 + 8, so the label's height is asked at 54, and 3 + 3 is added to it.
    const int width = int(std::ceil(
        needsSetupTagWidth({.text = ui::displayedText(parent, text), .style = textStyle, .baseFont = parent->font()})));
    // As high as its lines at that width: the row would give it the height of one.
    tag->setFixedSize(
        width, label->heightForWidth(width - padding.left() - padding.right()) + padding.top() + padding.bottom());
    tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::markElement(tag, ui::sharedMaterialElementSpec(ui::MaterialComponent::choiceTag, key, std::nullopt, true));
    ui::setKey(tag, key);
    return tag;
}

} // namespace

QString dialectOptionSuffix(EnglishDialect dialect)
{
    return dialect == EnglishDialect::us ? QStringLiteral("US") : QStringLiteral("UK");
}

QString dialectDisplayName(const QObject* context, EnglishDialect dialect)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(context);
    return dialect == EnglishDialect::us ? texts->dialectOptionAmericanEnglish() : texts->dialectOptionBritishEnglish();
}

// The row's content is settled here: check and tag exist or not by the props given, with no way to
// change them later. The label takes the free width, which pushes the tag to the right edge.
LanguageVariantOption::LanguageVariantOption(const Props& props, QWidget* parent)
    : MenuOptionRow(props.selected, 8, QStringLiteral("variant_menu.option.paint"), parent)
    , props_(props)
{
    const QString id = optionId();
    auto* layout = row(this, 10);
    layout->setContentsMargins(12, 10, 12, 10);

    // Letting the mouse through on this wrapper covers its children too, so a press on the flag,
    // name or check lands on the row, which holds the click handler.
    auto* label = new QWidget(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* labelRow = row(label, 6);
    auto* flag = new VariantFlag(props.dialect, pillFlagWidth, label);
    ui::setKey(flag, id + QStringLiteral("-flag"));
    labelRow->addWidget(flag);
    labelRow->addWidget(oneLine(dialectDisplayName(parent, props.dialect), TextStyles::menuItem(), label));
    if (props.selected) {
        // The row's own spacing of 6 still applies, so these 6 more put the check 12 from the
        // name.
        labelRow->addSpacing(12 - 6);
        auto* check = new MenuStrokeIcon({.glyph = MenuStrokeGlyph::check, .size = 14, .strokeWidth = 2}, label);
        ui::setKey(check, id + QStringLiteral("-check"));
        labelRow->addWidget(check);
    }
    labelRow->addStretch();
    ui::markElement(label,
                    {.id = id + QStringLiteral("-label"),
                     .role = QStringLiteral("text"),
                     .semanticPublicId = id + QStringLiteral("-label")});
    layout->addWidget(label, 1);
    // For a ready dialect tag_ stays null, and needsSetupTag() returns that.
    if (!props.ready) {
        tag_ = makeNeedsSetupTag(id + QStringLiteral("-needs-setup"), this);
        layout->addWidget(tag_, 0, Qt::AlignVCenter);
    }

    ui::markElement(this, ui::sharedMaterialElementSpec(ui::MaterialComponent::actionButton, id, std::nullopt, false));
    ui::setKey(this, id);
    ui::SemanticsSpec node;
    node.identifier = id;
    node.role = ui::SemanticsRole::button;
    node.label = dialectDisplayName(parent, props.dialect);
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("variant_menu.option"), [this] {
                // tap leads to choose(), which closes the popover holding this row. The local copy
                // keeps the function alive until it returns, even if the row and its props_ go
                // meanwhile.
                if (const std::function<void()> tap = props_.tap)
                    tap();
            }));
}

QString LanguageVariantOption::optionId() const
{
    return QStringLiteral("variant-option-") + dialectOptionSuffix(props_.dialect);
}

QSize LanguageVariantOption::sizeHint() const
{
    return layout()->sizeHint();
}

// Members are built in their declaration order, so pillLabel_ exists before the flag and the name
// that take it as parent; keep that order in the header.
LanguageVariantHeaderMenu::LanguageVariantHeaderMenu(const LanguageVariantMenuProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , pill_(new PillButton({}, this))
    , pillLabel_(new QWidget)
    , pillFlag_(new VariantFlag(props.current, pillFlagWidth, pillLabel_))
    , pillName_(new ui::TextView(pillLabel_))
{
    auto* layout = row(this, 0);
    layout->addWidget(pill_);
    ui::setKey(pillFlag_, QStringLiteral("variant-pill-flag"));
    pillName_->setOptions({.softWrap = false, .maxLines = 1});
    auto* labelRow = row(pillLabel_, 6);
    labelRow->addWidget(pillFlag_);
    labelRow->addWidget(pillName_);
    auto* chevron
        = new MenuStrokeIcon({.glyph = MenuStrokeGlyph::chevronDown, .size = 12, .strokeWidth = 2.5}, pillLabel_);
    ui::setKey(chevron, QStringLiteral("variant-pill-chevron"));
    ui::markPaintOwner(chevron, QStringLiteral("disclosure-icon"),
                       {{ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::ink)}});
    labelRow->addWidget(chevron);
    pill_->setContent(pillLabel_);
    // The popover starts with empty props and must exist before refresh(), which applies the real
    // ones to it.
    popover_ = new AnchoredPopover(pill_, {});
    refresh();
}

void LanguageVariantHeaderMenu::apply(const LanguageVariantMenuProps& props)
{
    // ownOpen_ is left alone, so a menu that holds its own open state stays open or closed across
    // new props.
    props_ = props;
    refresh();
}

bool LanguageVariantHeaderMenu::isOpen() const
{
    return props_.open.value_or(ownOpen_);
}

void LanguageVariantHeaderMenu::toggle()
{
    if (!props_.select)
        return;
    if (!props_.openChanged) {
        // An owner that sets open without openChanged fixes the state: a press then changes
        // nothing. With neither set, the menu flips its own state.
        if (!props_.open) {
            ownOpen_ = !ownOpen_;
            refresh();
        }
        return;
    }
    // Only a request: with open at true the owner receives false, and the popover follows when the
    // owner passes the new value to apply().
    props_.openChanged(!isOpen());
}

void LanguageVariantHeaderMenu::choose(EnglishDialect dialect)
{
    // Closing comes before select, so a handler that applies new props doesn't find the menu still
    // open by its own state.
    if (!props_.open) {
        ownOpen_ = false;
        refresh();
    } else if (props_.openChanged) {
        props_.openChanged(false);
    }
    // Tapping the current dialect just closes the menu. With us current, a tap on UK closes it and
    // then calls select(uk).
    if (dialect != props_.current && props_.select)
        props_.select(dialect);
}

void LanguageVariantHeaderMenu::refresh()
{
    const QString name = dialectDisplayName(this, props_.current);
    pillFlag_->setDialect(props_.current);
    pillName_->setTextStyle(ui::inSans(this, TextStyles::menuPillLabel()));
    pillName_->setText(name);
    // Built anew each time, so press stays empty once select is gone and no earlier handler
    // lingers.
    PillButtonProps pill;
    pill.label = name;
    if (props_.select)
        pill.press = [this] { toggle(); };
    pill.appearance = PillButtonAppearance::state;
    pill.semanticsIdentifier = QStringLiteral("variant-pill");
    pill.key = QStringLiteral("variant-pill");
    pill_->apply(pill);
    popover_->apply({.open = isOpen(),
                     .builder = [this](QWidget* parent) { return buildPopover(parent); },
                     .offset = QPointF(0, 6),
                     .alignment = AnchoredPopoverAlignment::start,
                     .placement = AnchoredPopoverPlacement::below});
}

QWidget* LanguageVariantHeaderMenu::buildPopover(QWidget* parent)
{
    auto* card = new ui::DecoratedBox(parent);
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::card);
    decoration.fill = DesignTokens::color(Palette::paper);
    decoration.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    decoration.shadows = {ui::BoxShadow{QColor(0, 0, 0, 0x33), QPointF(0, 6), 18, 0}};
    card->setLayers({decoration});
    ui::setKey(card, QStringLiteral("variant-popover"));
    ui::markElement(card,
                    {.id = QStringLiteral("variant-popover"),
                     .role = QStringLiteral("popover"),
                     .semanticPublicId = QStringLiteral("variant-popover")});
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(optionGap);
    card->setContent(column, QMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding));
    for (EnglishDialect dialect : {EnglishDialect::us, EnglishDialect::uk}) {
        // The constructor looks up its texts through the parent it is given, here card; the layout
        // then moves the row into column. tap holds a QPointer, so a tap after the menu is gone
        // does nothing.
        auto* option = new LanguageVariantOption({.dialect = dialect,
                                                  .ready = props_.isReady ? props_.isReady(dialect) : true,
                                                  .selected = dialect == props_.current,
                                                  .tap =
                                                      [menu = QPointer(this), dialect] {
                                                          if (menu)
                                                              menu->choose(dialect);
                                                      }},
                                                 card);
        layout->addWidget(option);
    }
    // The padding of 9 on both sides counts in the 220, which leaves the rows at least 202.
    card->setMinimumWidth(popoverMinimumWidth);
    return card;
}

} // namespace kelmora
