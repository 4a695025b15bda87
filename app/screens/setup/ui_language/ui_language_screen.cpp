/*
 * Builds the screen on which the interface language is picked. UiLanguageScreen only frames a
 * UiLanguageBody, which picks a form from its own width and assembles intro, picker and Continue
 * button from scratch in rebuild(). A click on a tile goes to the shared LearnerLanguageChoice as
 * a preview; when its source reports a change, the body rebuilds, so the texts, fonts and selected
 * tile are read anew instead of being updated in place. Widgets below content_ therefore live only
 * until the next rebuild, and keyboard focus is carried across by object name.
 */
#include "app/screens/setup/ui_language/ui_language_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/page_scroll.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/header_menus/autonym_face.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/header_menus/variant_flag.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/ui_language/balanced_title.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_names.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/app_localizations.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {
constexpr int introWidth = 340;
constexpr int introGap = 56;
constexpr int wideSidePadding = 48;
constexpr int stackedMaximumWidth = 560;
constexpr int cellGap = 8;
constexpr double radioSize = 20;
constexpr double noteRadius = 14;
// The top byte of this and the next colour is alpha, so both need QColor::fromRgba; the plain
// QColor(QRgb) constructor ignores it and would paint them opaque. 0xEB is 235 of 255, about 92
// percent.
constexpr QRgb bottomBarFill = 0xEBF4EFE6;
constexpr QRgb selectedTileShadow = 0x2E503719;

ui::TextStyle styleOf(double size, QFont::Weight weight, double height, QRgb color, double letterSpacing = 0)
{
    ui::TextStyle style;
    style.fontSize = size;
    style.weight = weight;
    style.height = height;
    style.color = DesignTokens::color(color);
    style.letterSpacing = letterSpacing;
    return style;
}

// One id serves as both key and element id, so the two cannot drift apart.
ui::TextView* markedText(const QString& text, const ui::TextStyle& style, const QString& id, QWidget* parent)
{
    auto* view = new ui::TextView(text, style, parent);
    ui::setKey(view, id);
    ui::markElement(view, {.id = id, .role = QStringLiteral("text")});
    return view;
}

// Starts without margins or spacing, so gaps come only from what the caller adds, such as
// addSpacing().
QVBoxLayout* column(QWidget* host)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The dark globe disc of the intro.
QWidget* medallion(double diameter, QWidget* parent)
{
    auto* disc = new ui::DecoratedBox(parent);
    const int side = int(std::round(diameter));
    disc->setFixedSize(side, side);
    ui::Decoration body;
    body.radii = ui::CornerRadii::all(Radius::pill);
    body.gradient = ui::RadialGradientSpec{
        QPointF(-0.3, -0.4), 0.95, {{0, QColor(0xFF5A5045)}, {0.62, QColor(0xFF1D1A16)}, {1, QColor(0xFF0B0A08)}}};
    body.border = ui::BorderSide{DesignTokens::color(Palette::paper), 3};
    body.shadows = {ui::BoxShadow{DesignTokens::color(Palette::controlBorder), QPointF(), 0, 1.5},
                    ui::BoxShadow{QColor::fromRgba(0x40503719), QPointF(0, 8), 18, -6}};
    disc->setLayers({body});
    auto* globe = new GlyphIcon({Glyph::globe, 26, DesignTokens::color(Palette::goldOnDark), 1.7}, disc);
    // The 26 wide globe is centred by hand because the disc has no layout: a disc of 60 puts it at
    // 17, one of 52 at 13.
    globe->move((side - 26) / 2, (side - 26) / 2);
    // The disc is decoration; the title and body text carry the meaning.
    ui::hideFromAccessibility(disc);
    return disc;
}

// The learning note's card: hover tint under a dashed outline.
class DashedNoteCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), noteRadius, noteRadius);
        // Filled before the outline is drawn, otherwise the tint would cover the inner half of the
        // dashes.
        painter.fillPath(shape, DesignTokens::color(Palette::hoverTint));
        QPen dashes(DesignTokens::color(Palette::quietBorder), 1);
        // 4 drawn of every 7, in units of the pen's width.
        dashes.setDashPattern({4, 3});
        painter.setPen(dashes);
        // A pen 1 wide is centred on its path. Moving the path in by half a pixel keeps the whole
        // stroke inside the widget; on the bare rect its outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), noteRadius, noteRadius);
    }
};
} // namespace

// The selected look is settled here, in the fill, border, shadows, radio mark and semantics alike.
// Showing another selection takes new tiles, which is what UiLanguageBody::rebuild() makes.
UiLanguageChoiceTile::UiLanguageChoiceTile(const LearnerLanguageAutonym& entry, bool selected, double minimumHeight,
                                           QWidget* parent)
    : QAbstractButton(parent)
    , selected_(selected)
    , card_(new ui::DecoratedBox(this))
    , autonym_(
          new ui::TextView(entry.autonym, inOwnFace(entry, styleOf(14, QFont::DemiBold, 0, Palette::ink)), this))
{
    ui::Decoration card;
    card.radii = ui::CornerRadii::all(12);
    card.fill = DesignTokens::color(selected ? Palette::stateFill : Palette::paper);
    card.border = ui::BorderSide{DesignTokens::color(selected ? Palette::ink : Palette::hairline), 1.5};
    if (selected)
        card.shadows = {ui::BoxShadow{DesignTokens::color(Palette::ink), QPointF(), 0, 0.5},
                        ui::BoxShadow{QColor::fromRgba(selectedTileShadow), QPointF(0, 6), 16, -6}};
    card_->setLayers({card});
    // The card, the autonym and the radio mark let the mouse through, so that a press anywhere on
    // the tile reaches the button itself.
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card fills the whole tile and has to lie beneath its siblings, or it would hide the
    // autonym.
    card_->lower();
    // The text is set by the rules of its own language, not those of the current interface
    // language.
    autonym_->setLocale(entry.typesetLocale());
    autonym_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* radio = new ui::DecoratedBox(this);
    radio->setFixedSize(int(radioSize), int(radioSize));
    radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::Decoration mark;
    mark.radii = ui::CornerRadii::all(Radius::pill);
    if (selected) {
        mark.fill = DesignTokens::color(Palette::ink);
        auto* check = new MenuStrokeIcon({.glyph = MenuStrokeGlyph::check,
                                          .size = 12,
                                          .strokeWidth = 3,
                                          .color = DesignTokens::color(Palette::paper)},
                                         radio);
        // A check of 12 in a radio of 20 leaves 4 on each side.
        check->move(4, 4);
    } else {
        mark.border = ui::BorderSide{DesignTokens::color(Palette::outlineGrey), 1.5};
    }
    radio->setLayers({mark});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    row->addWidget(autonym_, 1, Qt::AlignVCenter);
    row->addWidget(radio);
    // Rounded up, so a fractional minimum is never undercut: 44.5 becomes 45.
    setMinimumHeight(int(std::ceil(minimumHeight)));
    const QString id = uiLanguageChoiceId(entry);
    ui::setKey(this, id);
    // rebuild() looks up the focused control by this object name, so it must stay the same for a
    // language from one build to the next.
    setObjectName(id);
    ui::SemanticsSpec node;
    node.identifier = id;
    node.label = entry.autonym;
    node.role = ui::SemanticsRole::radio;
    node.checked = selected;
    // The node already has the autonym as its label; the child text would only repeat it.
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    setCursor(Qt::PointingHandCursor);
}

// QAbstractButton leaves this method pure virtual, so the tile needs an override even though it
// paints nothing itself.
void UiLanguageChoiceTile::paintEvent(QPaintEvent*)
{
    // The card is a child, so that an ancestor paints its shadows outside the tile.
}

void UiLanguageChoiceTile::resizeEvent(QResizeEvent*)
{
    // The card is outside the row layout, which would give it a cell of its own, so it follows the
    // tile's size by hand.
    card_->setGeometry(rect());
}

// Keeps a pointer to the choice, which must outlive the body. No content is built yet, because the
// form depends on the width; the first resizeEvent() does that.
UiLanguageBody::UiLanguageBody(LearnerLanguageChoice& choice, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , choice_(&choice)
    , onContinue_(std::move(onContinue))
{
    ui::markElement(this,
                    {.id = QStringLiteral("ui-language-screen"),
                     .role = QStringLiteral("screen"),
                     .explicitSemanticChildren = true});
    // A preview switches the texts and fonts; the body follows with them.
    connect(&choice.source(), &LearnerLanguageSource::changed, this,
            ui::guarded(QStringLiteral("ui_language.preview"), [this] { rebuild(); }));
}

void UiLanguageBody::resizeEvent(QResizeEvent*)
{
    // The whole size set is compared, so a rebuild happens only when the form changes. Going from
    // 1200 to 1000 keeps the widgets and just sets the row to 1000 - 96 = 904; going from 900 to
    // 899 switches to stacked and builds anew.
    if (!built_ || uiLanguageFormFor(width()) != form_)
        rebuild();
    else if (wideRow_)
        wideRow_->setFixedWidth(std::max(0, width() - 2 * wideSidePadding));
    // No layout holds the content, so it has to be resized here.
    if (content_)
        content_->setGeometry(rect());
}

// Replaces the content as a whole. The order matters: form_ is set before the build methods read
// it, and the focused control's name is taken before the old widgets go.
void UiLanguageBody::rebuild()
{
    built_ = true;
    form_ = uiLanguageFormFor(width());
    // A pick rebuilds every tile: the keyboard stays on the control it was on.
    const QWidget* focused = QApplication::focusWidget();
    // Only the name is kept, because the pointer dangles once content_ is deleted. It stays empty
    // when the focus is outside the content, so a rebuild never pulls the focus in from elsewhere.
    const QString focusedName = content_ && focused && content_->isAncestorOf(focused) ? focused->objectName() : QString();
    // Takes all child widgets with it, including those behind title_, continue_ and continueBox_;
    // the build methods below set these again. On the first build there is nothing to delete.
    delete content_;
    // Only the stacked and compact branch sets this again, so it stays null in the wide form.
    bottomBar_ = nullptr;
    auto* content = new QWidget(this);
    content_ = content;
    if (form_.form == UiLanguageForm::wide) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(introGap);
        QWidget* intro = buildIntro(true, row);
        intro->setFixedWidth(introWidth);
        layout->addWidget(intro, 0, Qt::AlignTop);
        // The picker gets what the intro leaves: at a width of 900 the row is 804, and 804 - 340 -
        // 56 leaves 408.
        layout->addWidget(buildPicker(row), 1, Qt::AlignTop);
        // The skeleton centres its child at the child's own width: the row takes the whole width.
        row->setFixedWidth(std::max(0, width() - 2 * wideSidePadding));
        wideRow_ = row;
        auto* skeleton = new CenteredScreenSkeleton(row, QMargins(wideSidePadding, 40, wideSidePadding, 40), content);
        column(content)->addWidget(skeleton);
    } else {
        auto* scroll = new QScrollArea(content);
        auto* canvas = new QWidget;
        auto* canvasLayout = new QHBoxLayout(canvas);
        canvasLayout->setContentsMargins(form_.horizontalPadding, 28, form_.horizontalPadding, 28);
        auto* stack = new QWidget(canvas);
        // Keeps lines and tiles from stretching on broad stacked windows: at 800 the padding
        // leaves 760, of which the stack takes at most 560.
        stack->setMaximumWidth(stackedMaximumWidth);
        auto* stackLayout = column(stack);
        stackLayout->addWidget(buildIntro(false, stack));
        stackLayout->addSpacing(28);
        stackLayout->addWidget(buildPicker(stack));
        // Takes up spare height, so that the intro and picker stay together at the top when the
        // window is taller than they are.
        stackLayout->addStretch(1);
        canvasLayout->addWidget(stack);
        ui::setUpPageScroll(scroll, canvas);

        // A sibling of the scroll area, not part of its canvas, so Continue stays in view while
        // the tiles scroll.
        bottomBar_ = new ui::DecoratedBox(content);
        ui::Decoration bar;
        bar.fill = QColor::fromRgba(bottomBarFill);
        bar.insetEdges.top = DesignTokens::color(Palette::hairline);
        static_cast<ui::DecoratedBox*>(bottomBar_)->setLayers({bar});
        auto* barLayout = column(bottomBar_);
        barLayout->setContentsMargins(form_.horizontalPadding, 12, form_.horizontalPadding, 16);
        barLayout->addWidget(buildContinue(true, bottomBar_));

        auto* layout = column(content);
        // The stretch gives the scroll area all the height that the bar does not need.
        layout->addWidget(scroll, 1);
        layout->addWidget(bottomBar_);
    }
    content->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // on every rebuild after a preview.
    content->show();
    // Works because a language keeps its id across rebuilds. If no control has the name any more,
    // the focus is left alone.
    if (!focusedName.isEmpty())
        if (QWidget* again = content->findChild<QWidget*>(focusedName))
            again->setFocus(Qt::OtherFocusReason);
}

// Builds the intro from the texts and fonts in force now, which is why a language change needs a
// rebuild. The size and alignment come from form_; withContinue is true only for the wide form,
// which has no bottom bar.
QWidget* UiLanguageBody::buildIntro(bool withContinue, QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool wide = form_.form == UiLanguageForm::wide;
    const Qt::Alignment alignment = wide ? Qt::AlignLeft : Qt::AlignHCenter;
    auto* intro = new QWidget(parent);
    auto* layout = column(intro);
    layout->addWidget(medallion(form_.medallion, intro), 0, alignment);
    layout->addSpacing(18);
    auto* eyebrow = markedText(texts->uiLanguageScreenEyebrow(),
                               ui::inSans(this, styleOf(12, QFont::Bold, 1.4, Palette::warmAccent, 1)),
                               QStringLiteral("ui-language-eyebrow"), intro);
    eyebrow->setOptions({.alignment = alignment});
    layout->addWidget(eyebrow);
    layout->addSpacing(14);

    const ui::TextStyle titleStyle
        = ui::inSerif(this, styleOf(form_.titleSize, QFont::Normal, 1.4, Palette::ink, -0.19));
    title_ = markedText(texts->uiLanguageScreenTitle(), titleStyle, QStringLiteral("ui-language-title"), intro);
    title_->setOptions({.alignment = alignment});
    // Measured with the same text, style and base font as the view shows. If one of them differed,
    // the lines could break elsewhere and the balance would be lost.
    title_->setMaximumWidth(int(balancedTitleWidth({.text = texts->uiLanguageScreenTitle(),
                                                    .style = titleStyle,
                                                    .widthInCharacters = form_.titleCharacters,
                                                    .baseFont = font()})));
    // Held to the balanced width inside a row, so the line count follows that width.
    auto* titleRow = new QWidget(intro);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    if (!wide)
        titleLayout->addStretch(1);
    // The view was created under the intro; it moves to the row so that the row's layout, not the
    // intro's column, decides its width.
    title_->setParent(titleRow);
    // With 100 against 1, the title takes nearly all of the row until its maximum width stops it.
    // The remainder goes to the right in the wide form and equally to both sides in the others,
    // which centres it.
    titleLayout->addWidget(title_, 100);
    titleLayout->addStretch(1);
    layout->addWidget(titleRow);
    layout->addSpacing(14);
    auto* body = markedText(texts->uiLanguageScreenBody(),
                            ui::inSans(this, styleOf(15, QFont::Normal, 1.6, Palette::mutedInk)),
                            QStringLiteral("ui-language-body"), intro);
    body->setOptions({.alignment = alignment});
    layout->addWidget(body);
    layout->addSpacing(18);
    layout->addWidget(buildLearningNote(intro));
    if (withContinue) {
        layout->addSpacing(14);
        layout->addWidget(buildContinue(false, intro), 0, Qt::AlignLeft);
    }
    return intro;
}

// Puts two grids under one radio group: the suggested language alone, then the others. The group
// spans both, as the current language may be in either.
QWidget* UiLanguageBody::buildPicker(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // The split follows the suggested system language, not the current choice; the latter only
    // decides in buildGrid() which tile is marked.
    const UiLanguageEntries entries
        = uiLanguageEntries(LearnerLanguageNames::tagOf(choice_->suggestedSystemLanguage()));
    auto* picker = new QWidget(parent);
    ui::markElement(picker,
                    {.id = QStringLiteral("ui-language-picker"),
                     .role = QStringLiteral("radio_group"),
                     .explicitSemanticChildren = true});
    ui::setSemantics(picker,
                     {.identifier = QStringLiteral("ui-language-picker"),
                      .label = texts->uiLanguageAppLanguage(),
                      .container = true});
    auto* layout = column(picker);
    const ui::TextStyle labelStyle = ui::inSans(this, styleOf(11.5, QFont::Bold, 1.4, Palette::softInk, 0.9));
    layout->addWidget(markedText(texts->uiLanguageSuggestedLabel(), labelStyle,
                                 QStringLiteral("ui-language-suggested-label"), picker));
    layout->addSpacing(10);
    layout->addWidget(buildGrid({entries.suggested}, picker));
    layout->addSpacing(20);
    layout->addWidget(
        markedText(texts->uiLanguageAllLabel(), labelStyle, QStringLiteral("ui-language-all-label"), picker));
    layout->addSpacing(10);
    layout->addWidget(buildGrid(entries.others, picker));
    return picker;
}

// Lays entries out row by row in the form's column count and marks the one whose code equals the
// current language's tag. If none matches, no tile in this grid is selected.
QWidget* UiLanguageBody::buildGrid(const QList<LearnerLanguageAutonym>& entries, QWidget* parent)
{
    const QString current = LearnerLanguageNames::tagOf(choice_->current());
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cellGap);
    // Empty columns get their stretch too, so the lone suggested tile is about one column wide
    // instead of filling the row.
    for (int column = 0; column < form_.columns; ++column)
        layout->setColumnStretch(column, 1);
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const LearnerLanguageAutonym& entry = entries[index];
        auto* tile = new UiLanguageChoiceTile(entry, entry.code == current, form_.tileMinimumHeight, grid);
        // Ignoring the width hint keeps a long autonym from widening its column, so the columns
        // stay equal.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The locale is captured by value, since entry refers into a list that is gone by the time
        // of a click. The handler changes no tile itself; the new mark comes with the rebuild that
        // follows the source's change.
        connect(tile, &QAbstractButton::clicked, this,
                ui::guarded(QStringLiteral("ui_language.tap"),
                            [this, locale = entry.locale()] { choice_->preview(locale); }));
        // Quotient and remainder give the cell: with 3 columns, index 7 lands in row 2, column 1,
        // both counted from 0.
        layout->addWidget(tile, int(index) / form_.columns, int(index) % form_.columns);
    }
    return grid;
}

// Sets the flags of both dialects beside the text. The flags keep their own width and the text
// column has the stretch, so a narrow card wraps the note and leaves the flags whole.
QWidget* UiLanguageBody::buildLearningNote(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    auto* card = new DashedNoteCard(parent);
    ui::markElement(card, {.id = QStringLiteral("ui-language-learning-note"), .role = QStringLiteral("card")});
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* flags = new QWidget(card);
    auto* flagColumn = column(flags);
    flagColumn->setSpacing(4);
    flagColumn->addWidget(new VariantFlag(EnglishDialect::us, 24, flags));
    flagColumn->addWidget(new VariantFlag(EnglishDialect::uk, 24, flags));
    row->addWidget(flags, 0, Qt::AlignVCenter);
    auto* textColumn = new QWidget(card);
    auto* lines = column(textColumn);
    lines->addWidget(new ui::TextView(texts->uiLanguageLearningNoteLabel(),
                                      ui::inSans(this, styleOf(11, QFont::Bold, 1.4, Palette::softInk, 0.8)),
                                      textColumn));
    lines->addSpacing(2);
    auto* note = new ui::TextView(texts->uiLanguageLearningNote(),
                                  ui::inSans(this, styleOf(13, QFont::Normal, 1.5, Palette::deepInk)), textColumn);
    ui::setKey(note, QStringLiteral("ui-language-learning-note"));
    lines->addWidget(note);
    row->addWidget(textColumn, 1);
    return card;
}

// Runs once per rebuild, from the intro in the wide form and from the bottom bar otherwise, so
// there is one Continue button at a time and continue_ points to it.
QWidget* UiLanguageBody::buildContinue(bool expand, QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    continueBox_ = new QWidget(parent);
    ActionButtonProps props;
    props.label = texts->uiLanguageContinue();
    // Copied, not moved: the next rebuild needs the callback again.
    props.press = onContinue_;
    props.key = QStringLiteral("ui-language-continue");
    props.semanticsIdentifier = QStringLiteral("ui-language-continue");
    props.textStyle = styleOf(16, QFont::DemiBold, 1.4, Palette::ink);
    // In the bottom bar the width comes from the layout, so no minimum is set; in the intro the
    // button is at least 220 wide. Both are at least 52 high.
    props.minimumSize = QSizeF(expand ? 0 : 220, 52);
    props.expand = expand;
    continue_ = new ActionButton(props, continueBox_);
    auto* layout = column(continueBox_);
    layout->addWidget(continue_);
    // The button already has this identifier through its props, so the box does not expose it a
    // second time.
    ui::markElement(continueBox_,
                    {.id = QStringLiteral("ui-language-continue"),
                     .role = QStringLiteral("button"),
                     .exposeSemanticsIdentifier = false});
    if (expand)
        continueBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return continueBox_;
}

// area_ is passed on as the parent of body_, so it must be declared before body_ in the class:
// members are initialised in the order of declaration, whatever the order written here.
UiLanguageScreen::UiLanguageScreen(LearnerLanguageChoice& choice, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , area_(new EntryProductArea({.progress = EntryHeaderProgress::welcome}, this))
    , body_(new UiLanguageBody(choice, std::move(onContinue), area_))
{
    area_->setChild(body_);
}

void UiLanguageScreen::resizeEvent(QResizeEvent*)
{
    // The area is in no layout and follows the screen's size by hand.
    area_->setGeometry(rect());
}

} // namespace kelmora
