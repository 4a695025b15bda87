/*
 * Builds one tutor card from nested child widgets and keeps their text, ids, colours and geometry
 * in step with the props. New props go through apply, which stores them, refreshes the parts and
 * then starts or keeps the hover animation. Each animation step lands in setProgress, which
 * touches only the avatar highlight and the layout. placeTile supplies the exact tile size and
 * reruns the refresh. All paths end in placeContent, which reads the shared props_, progress_ and
 * tileHeight_, so these must be set before it runs.
 */
#include "app/components/tutor_card/tutor_card.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/texts/app_localizations.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

namespace kelmora {

namespace {
constexpr double sidePadding = 19;
constexpr double verticalPadding = 23;
constexpr double gap = 10;
// The sizes here are repeated as plain numbers in tutorCardFrameHeight, so change both together.
// Its 253.6 is two vertical paddings (46), the arch (154), the name line (33.6) and two gaps (20);
// its 20.25 is descriptionLine.
constexpr double nameLine = 24 * 1.4;
constexpr double descriptionLine = 13.5 * 1.5;
constexpr double styleTagPadding = 4;
constexpr double styleTagSidePadding = 10;
constexpr double actionHeight = 42.9;
// Must equal the fixed size TutorArchAvatar gives itself, because the layout below centres and
// stacks by this value.
constexpr QSize archSize(126, 154);
constexpr QPoint badgeOffset(12, 12);
constexpr double openAreaDimmedOpacity = 0.92;
constexpr QRgb styleTagBorder = 0xFFE8C3B2;
constexpr QRgb badgeFill = 0xFFFFEFE5;

int rounded(double value)
{
    return int(std::lround(value));
}

// Safe to repeat on every refresh: value(0) gives null when the host has no tag yet, so the first
// call marks the host and later ones update that tag. The object name follows the id.
void setElement(QWidget* host, const ui::VisualElementSpec& spec)
{
    if (ui::ElementTag* tag = ui::elementTagsOf(host).value(0))
        tag->update(spec);
    else
        ui::markElement(host, spec);
    host->setObjectName(spec.id);
}

// An unchanged key keeps its tag. Otherwise the old tag goes first, so a host never carries two,
// and an absent key leaves it with none.
void setKeyTo(QWidget* host, const std::optional<QString>& key)
{
    if (ui::KeyTag* tag = ui::keyTagOf(host)) {
        if (key && tag->key() == *key)
            return;
        delete tag;
    }
    if (key)
        ui::setKey(host, *key);
}

// The earlier tags are deleted first, since refreshes call this repeatedly and the records would
// otherwise pile up.
void setPaintOwner(QWidget* host, const QString& part, QList<std::pair<ui::VisualPaintAspect, QColor>> colors)
{
    for (ui::PaintOwnerTag* tag : ui::paintOwnerTagsOf(host))
        delete tag;
    ui::markPaintOwner(host, part, std::move(colors));
}

// For tutor id "anna" and part "name" this gives "tutor-tile-anna-name"; without a keyTutorId the
// part gets no key.
std::optional<QString> keyFor(const TutorCardProps& props, const QString& part)
{
    if (!props.keyTutorId)
        return std::nullopt;
    return QStringLiteral("tutor-tile-%1-%2").arg(*props.keyTutorId, part);
}
} // namespace

TutorTile::TutorTile(QWidget* parent)
    : DecoratedBox(parent)
{
    setBorderColor(DesignTokens::color(Palette::hairline));
}

// Rebuilds the whole decoration, not just the border, which is why the constructor calls it to get
// any layers at all. The paint owner record is renewed with it so that the reported border matches
// the drawn one.
void TutorTile::setBorderColor(const QColor& color)
{
    border_ = color;
    ui::Decoration card;
    card.radii = ui::CornerRadii::all(20);
    card.gradient = ui::LinearGradientSpec::topToBottom(
        {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::bubbleShade)}});
    card.border = ui::BorderSide{color, 1.5};
    card.shadows = {ui::BoxShadow{QColor::fromRgba(0x80503719), QPointF(0, 24), 40, -28},
                    ui::BoxShadow{DesignTokens::color(Palette::cardUnderline), QPointF(0, 1), 0, 1}};
    ui::Decoration topLine;
    // Same radii as the card, so the white line follows its corners.
    topLine.radii = card.radii;
    topLine.insetEdges.top = QColor(Qt::white);
    setLayers({card, topLine});
    setPaintOwner(this, QStringLiteral("primary"),
                  {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::paperBright)},
                   {ui::VisualPaintAspect::border, color}});
}

TutorTileOpenArea::TutorTileOpenArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

// Kept apart from hovered_, so a pointer leaving does not end a forced hover, and clearing the
// force does not end a real one.
void TutorTileOpenArea::setForcedHover(bool forced)
{
    forced_ = forced;
    refresh();
}

void TutorTileOpenArea::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    refresh();
}

void TutorTileOpenArea::leaveEvent(QEvent*)
{
    hovered_ = false;
    refresh();
}

// The opacity effect exists only while dimmed. Passing null makes Qt delete the installed effect,
// so no pointer to it may be kept across calls.
void TutorTileOpenArea::refresh()
{
    if (!dimmed()) {
        setGraphicsEffect(nullptr);
        return;
    }
    // Null on the first dimming; later calls reuse the installed effect.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(openAreaDimmedOpacity);
}

// The portrait, texts and tag are children of open_, so they dim together and are placed in its
// coordinates; the action box belongs to tile_ and stays undimmed. Members are initialised in
// declaration order, and several take an earlier one as parent, so the field order in the class
// matters.
TutorCard::TutorCard(const TutorCardProps& props, QWidget* parent)
    : QWidget(parent)
    , tile_(new TutorTile(this))
    , open_(new TutorTileOpenArea(tile_))
    , avatar_(new TutorArchAvatar({}, open_))
    , name_(new ui::TextView(open_))
    , description_(new ui::TextView(open_))
    , styleTag_(new ui::DecoratedBox(open_))
    , styleText_(new ui::TextView(styleTag_))
    , actionBox_(new QWidget(tile_))
    , action_(new ActionButton({}, actionBox_))
    , animation_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    avatar_->setFixedSize(archSize);
    ui::hideFromAccessibility(avatar_);
    name_->setOptions({.alignment = Qt::AlignHCenter, .softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    name_->setTextStyle(ui::inSerif(this, TextStyles::tutorCardName()));
    ui::hideFromAccessibility(name_);
    description_->setTextStyle(ui::inSans(this, TextStyles::tutorCardDescription()));
    ui::hideFromAccessibility(description_);
    styleText_->setOptions({.alignment = Qt::AlignHCenter});
    styleText_->setTextStyle(ui::inSans(this, TextStyles::tutorStyleLabel()));
    ui::Decoration outline;
    outline.radii = ui::CornerRadii::all(Radius::pill);
    outline.border = ui::BorderSide{QColor::fromRgba(styleTagBorder), 1};
    styleTag_->setLayers({outline});
    ui::markPaintOwner(styleTag_, QStringLiteral("style_tag"),
                       {{ui::VisualPaintAspect::border, QColor::fromRgba(styleTagBorder)},
                        {ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::warmAccent)}});
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animation reaches the card only through this connection; it owns no widget state itself.
    connect(animation_, &QVariantAnimation::valueChanged, this,
            ui::guarded(QStringLiteral("tutor_card.lift"),
                        [this](const QVariant& value) { setProgress(value.toDouble()); }));
    // Runs last because it uses all the children created and styled above. No tile size is known
    // yet, so the layout falls back to the widget's own height.
    apply(props);
}

// The props are stored first because both following calls read them. hovered_ survives, so new
// props arriving under the pointer do not drop the lift.
void TutorCard::apply(const TutorCardProps& props)
{
    props_ = props;
    refreshParts();
    animateTo(props_.forcedHover || hovered_ ? 1 : 0);
}

// Pushes every prop to its widget and can be repeated at will, as tags are updated or replaced
// rather than added.
void TutorCard::refreshParts()
{
    const TutorCardIds ids = tutorCardIds(props_);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);

    // The unrounded size is published only once placeTile has supplied it; until then there is no
    // measurement.
    setElement(tile_,
               {.id = ids.partPrefix,
                .role = QStringLiteral("card"),
                .measurementSize = tileHeight_ > 0 ? std::optional(QSizeF(tileWidth_, tileHeight_)) : std::nullopt});
    // tileKey is a plain string, so unlike the optional part keys it always arrives here as a
    // present value.
    setKeyTo(tile_, props_.tileKey);
    tile_->setBorderColor(DesignTokens::color(props_.lastUsed ? Palette::ink : Palette::hairline));

    setElement(open_,
               {.id = ids.partPrefix + QStringLiteral("-open"),
                .role = QStringLiteral("group"),
                .exposeSemanticsIdentifier = false});
    open_->setForcedHover(props_.forcedHover);

    // Passing the current progress keeps the highlight steady when props change in the middle of
    // an animation.
    avatar_->apply({.assetPath = props_.portrait,
                    .initial = props_.initial,
                    .avatarKey = keyFor(props_, QStringLiteral("avatar")),
                    .highlight = progress_});
    setElement(avatar_, {.id = props_.avatarElementId, .role = QStringLiteral("avatar")});
    setPaintOwner(avatar_, QStringLiteral("avatar"),
                  {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::goldOnDark)},
                   {ui::VisualPaintAspect::border, DesignTokens::color(Palette::goldOnDark)}});

    name_->setText(props_.name);
    setKeyTo(name_, keyFor(props_, QStringLiteral("name")));
    setElement(name_, {.id = ids.partPrefix + QStringLiteral("-name"), .role = QStringLiteral("text")});

    // The minimum of one line is repeated in placeContent, so the line limit and the box height
    // agree even for zero or negative input.
    description_->setOptions({.alignment = Qt::AlignHCenter,
                              .overflow = ui::TextOverflow::ellipsis,
                              .maxLines = std::max(1, props_.descriptionLines)});
    description_->setText(props_.description);
    setKeyTo(description_, keyFor(props_, QStringLiteral("personality")));
    setElement(description_, {.id = ids.partPrefix + QStringLiteral("-personality"), .role = QStringLiteral("text")});

    styleText_->setText(props_.styleLabel);
    setKeyTo(styleTag_, keyFor(props_, QStringLiteral("style")));
    // The tag draws only an outline and text, hence no surface colour to report.
    setElement(styleTag_,
               {.id = ids.partPrefix + QStringLiteral("-style"),
                .role = QStringLiteral("tag"),
                .paintNotApplicable = {ui::VisualPaintAspect::surface}});

    const QString label = props_.continues ? texts->tutorCardContinueAction() : texts->welcomeStartButton();
    ActionButtonProps action;
    action.label = label;
    action.press = props_.pressed;
    action.variant = props_.continues ? ActionButtonVariant::primary : ActionButtonVariant::secondary;
    action.key = ids.actionKey;
    // The button is the one node the keyboard and a screen reader meet; the name tells the cards apart.
    action.semanticsIdentifier = ids.accessibilityIdentifier;
    // The start action keeps its visible label here, so there the tutor's name comes only from the
    // description below.
    action.semanticsLabel = props_.continues ? texts->tutorCardContinueAccessibility(props_.name) : label;
    action.semanticsDescription = props_.name;
    action.textStyle = TextStyles::smallActionLabel();
    action.padding = QMargins(20, 0, 20, 0);
    action.expand = true;
    // A card 200 wide gives 200 - 38 = 162; the lower bound stops a card narrower than its side
    // paddings from yielding a negative width.
    action.fixedSize = QSizeF(std::max(0.0, width() - 2 * sidePadding), actionHeight);
    action.iconGap = 6;
    action.secondaryHover = SecondaryActionHover::borderAndForeground;
    action.textHover = TextActionHover::surface;
    action_->apply(action);
    // Acts only when the presence of an icon differs from what is wanted, so a refresh does not
    // build a new icon each time.
    if (props_.continues != bool(action_->findChild<GlyphIcon*>()))
        action_->setIcon(props_.continues ? new GlyphIcon(
                             {.glyph = Glyph::play, .size = 12, .color = DesignTokens::color(Palette::paper)})
                                          : nullptr);
    setElement(actionBox_,
               {.id = ids.actionVisualId, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    setPaintOwner(actionBox_, QStringLiteral("primary"),
                  props_.continues
                      ? QList<std::pair<ui::VisualPaintAspect, QColor>>{{ui::VisualPaintAspect::surface,
                                                                         DesignTokens::color(Palette::ink)},
                                                                        {ui::VisualPaintAspect::foreground,
                                                                         DesignTokens::color(Palette::paper)}}
                      : QList<std::pair<ui::VisualPaintAspect, QColor>>{
                          {ui::VisualPaintAspect::surface, DesignTokens::color(Palette::paper)},
                          {ui::VisualPaintAspect::border, DesignTokens::color(Palette::controlBorder)},
                          {ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::mutedInk)}});

    // The ids are passed on so that the badge uses the same prefix as the other parts.
    refreshBadge(ids);
    placeContent();
}

// Creates the badge on demand and removes it when the tutor is no longer the last used one. badge_
// is a QPointer, so it becomes null on deletion and the next call can build afresh; deleting a
// null one does nothing.
void TutorCard::refreshBadge(const TutorCardIds& ids)
{
    if (!props_.lastUsed) {
        delete badge_;
        return;
    }
    if (!badge_) {
        badge_ = new ui::DecoratedBox(tile_);
        ui::Decoration fill;
        fill.radii = ui::CornerRadii::all(Radius::pill);
        fill.fill = QColor::fromRgba(badgeFill);
        badge_->setLayers({fill});
        auto* text = new ui::TextView(badge_);
        text->setOptions({.softWrap = false, .maxLines = 1});
        text->setTextStyle(ui::inSans(this, TextStyles::tutorBadge()));
        badge_->setContent(text, QMargins(9, 3, 9, 3));
        ui::markPaintOwner(badge_, QStringLiteral("badge"),
                           {{ui::VisualPaintAspect::surface, QColor::fromRgba(badgeFill)},
                            {ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::warmAccent)}});
        // A child added to a parent that is already visible stays hidden until shown.
        badge_->show();
    }
    // Relies on the badge holding a single text view. The text is set before adjustSize because
    // the pill's size depends on it.
    badge_->findChild<ui::TextView*>()->setText(AppLocalizations::of(this)->tutorCardLastUsedBadge());
    setKeyTo(badge_, props_.badgeKey);
    setElement(badge_, {.id = ids.partPrefix + QStringLiteral("-last-used-badge"), .role = QStringLiteral("tag")});
    badge_->adjustSize();
    badge_->move(badgeOffset);
    // Keeps the badge above open_, its sibling in the tile.
    badge_->raise();
}

// tileBox describes the resting tile alone; the widget is extended upwards by the lift band. A box
// at top 100 with height 403.35 gives a widget at 97 with height 406, while the tile inside is 403
// high and starts at 3.
void TutorCard::placeTile(const QRectF& tileBox)
{
    // Stored before setGeometry, whose resize event may already run placeContent with these
    // values.
    tileHeight_ = tileBox.height();
    tileWidth_ = tileBox.width();
    setGeometry(QRect(rounded(tileBox.left()), rounded(tileBox.top() - liftReach), rounded(tileBox.width()),
                      rounded(tileBox.height() + liftReach)));
    // Needed beyond the resize event: the action's fixed size is taken from the new width and the
    // tile's measurement from the new size.
    refreshParts();
}

// Places everything by hand, since no layout manager is involved. It runs on each animation step,
// so it must stay free of calls that start animations or refresh the parts.
void TutorCard::placeContent()
{
    // Until placeTile has run, the tile takes whatever the widget has below the lift band.
    const double height = tileHeight_ > 0 ? tileHeight_ : this->height() - liftReach;
    // The tile sits at y 3 at rest and y 0 when fully lifted; halfway, 3 - 1.5 rounds to 2. With
    // reduced motion it stays at 3 while progress still drives the highlight.
    const double lift = props_.reducedMotion ? 0 : liftReach * progress_;
    tile_->setGeometry(0, rounded(liftReach - lift), width(), rounded(height));

    const double inner = width() - 2 * sidePadding;
    // With the default height of 403.35 this leaves 403.35 - 46 - 10 - 42.9 = 304.45 for the
    // column above the action.
    const double openHeight = height - 2 * verticalPadding - gap - actionHeight;
    open_->setGeometry(rounded(sidePadding), rounded(verticalPadding), rounded(inner), rounded(openHeight));
    avatar_->move(rounded((inner - archSize.width()) / 2), 0);
    double top = archSize.height() + gap;
    // A name that fits is centred at its own width; a longer one takes the width and shrinks.
    const int nameWidth = std::min(rounded(inner), name_->sizeHint().width());
    name_->setGeometry(rounded((inner - nameWidth) / 2), rounded(top), nameWidth, rounded(nameLine));
    top += nameLine + gap;
    // The description starts at 154 + 10 + 33.6 + 10 = 207.6 in the column, and three lines take
    // 60.75.
    const double descriptionHeight = descriptionLine * std::max(1, props_.descriptionLines);
    description_->setGeometry(0, rounded(top), rounded(inner), rounded(descriptionHeight));

    // The extra 1 on each side is the outline's width. An inner width of 162 leaves at most 140
    // for the text, beyond which the label wraps.
    const double tagTextWidth = std::min(inner - 2 * (styleTagSidePadding + 1), double(styleText_->sizeHint().width()));
    // Measured at the same rounded-up width that the text view is given below, so the wrapping
    // cannot differ between the two.
    const int tagTextHeight = styleText_->heightForWidth(int(std::ceil(tagTextWidth)));
    const double tagWidth = tagTextWidth + 2 * (styleTagSidePadding + 1);
    const double tagHeight = tagTextHeight + 2 * (styleTagPadding + 1);
    // Anchored to the bottom of the column, so a label with more lines grows upwards; the frame
    // height has to allow for those lines to keep it off the description.
    styleTag_->setGeometry(rounded((inner - tagWidth) / 2), rounded(openHeight - tagHeight), rounded(tagWidth),
                           rounded(tagHeight));
    styleText_->setGeometry(rounded(styleTagSidePadding + 1), rounded(styleTagPadding + 1),
                            int(std::ceil(tagTextWidth)), tagTextHeight);

    actionBox_->setGeometry(rounded(sidePadding), rounded(height - verticalPadding - actionHeight), rounded(inner),
                            rounded(actionHeight));
    // The box has no layout to size its child, so the button is stretched to it here.
    action_->setGeometry(actionBox_->rect());
}

void TutorCard::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void TutorCard::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    animateTo(1);
}

void TutorCard::leaveEvent(QEvent*)
{
    hovered_ = false;
    // A forced hover keeps the card lifted after the pointer has gone.
    animateTo(props_.forcedHover ? 1 : 0);
}

// Eases from the current progress, so a pointer leaving at 0.4 runs from 0.4 to 0 without a jump.
void TutorCard::animateTo(double target)
{
    // Already heading there: restarting would stretch the animation each time apply is called
    // during it.
    if (animation_->state() == QAbstractAnimation::Running && animation_->endValue().toDouble() == target)
        return;
    animation_->stop();
    if (progress_ == target)
        return;
    animation_->setDuration(props_.reducedMotion ? reducedMotionMilliseconds : hoverMilliseconds);
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

// A light path for each animation step, as only the highlight and the tile position depend on
// progress. The avatar needs its full props because apply replaces them all: leaving out the path
// or initial would discard its decoded portrait, and leaving out the key would remove it.
void TutorCard::setProgress(double progress)
{
    progress_ = progress;
    avatar_->apply({.assetPath = props_.portrait,
                    .initial = props_.initial,
                    .avatarKey = keyFor(props_, QStringLiteral("avatar")),
                    .highlight = progress_});
    placeContent();
}

} // namespace kelmora
