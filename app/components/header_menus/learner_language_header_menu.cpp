/*
 * A pill shows the interface language by its own name, and a popover offers the languages in a
 * grid. The open state belongs to the owner alone: clicks, Escape and choices only report through
 * openChanged, and the new value comes back through apply(). From there, and whenever the source
 * signals a change, refresh() passes the current language and the open flag to the pill and the
 * popover. buildPopover() makes the content anew, with sizes worked out from the window at that
 * moment. Closing by Escape or by a choice hands the focus back to the pill.
 */
#include "app/components/header_menus/learner_language_header_menu.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/header_menus/autonym_face.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/header_menus/ui_language_popover_layout.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_names.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/app_localizations.h"
#include "app/texts/learner_typography.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace kelmora {

namespace {

constexpr int pillPadding = 12;
constexpr int pillGap = 7;
constexpr int pillMinimumHeight = 32;

// The style in the sans face the language is typeset in, whatever the UI language.
ui::TextView* autonymView(const LearnerLanguageAutonym& entry, const ui::TextStyle& textStyle, QWidget* parent)
{
    auto* view = new ui::TextView(entry.autonym, inOwnFace(entry, textStyle), parent);
    view->setLocale(entry.typesetLocale());
    // One line; in a phone's narrow cells a long name shrinks rather than lose its end.
    view->setOptions({.softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

bool isPlainEscape(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

// The popover's content: Escape closes it, and it takes the focus after its first frame so
// that Escape reaches it at once.
class UiLanguagePopover : public QWidget {
public:
    UiLanguagePopover(std::function<void()> close, QWidget* parent)
        : QWidget(parent)
        , close_(std::move(close))
    {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("ui-language-popover-focus"));
        // Where no scheduler is found, the popover takes no focus by itself, and Escape then works
        // through the pill while that has the focus.
        if (ui::FrameScheduler* frames = ui::FrameScheduler::of(parent))
            frames->afterFrame(this, [this] { setFocus(Qt::OtherFocusReason); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isPlainEscape(event))
            return QWidget::keyPressEvent(event);
        // The key event stays accepted, so the widgets above don't see this Escape as well.
        runGuarded(QStringLiteral("ui_language_menu.escape"), [&] { close_(); });
    }

private:
    std::function<void()> close_;
};

} // namespace

QString uiLanguageOptionId(const LearnerLanguageAutonym& entry)
{
    return QStringLiteral("ui-language-option-") + entry.slug();
}

UiLanguagePill::UiLanguagePill(QWidget* parent)
    : QAbstractButton(parent)
    , autonym_(new ui::TextView(this))
    , chevron_(new MenuStrokeIcon({.glyph = MenuStrokeGlyph::chevronDown,
                                   .size = 12,
                                   .strokeWidth = 2.5,
                                   .color = DesignTokens::color(Palette::mutedInk)},
                                  this))
    , chevronTurn_(new QVariantAnimation(this))
{
    chevronTurn_->setDuration(chevronTurnDuration);
    // The animated value is the turn itself, from 0 when closed to 0.5 when open; 0.25 is a
    // quarter round.
    connect(chevronTurn_, &QVariantAnimation::valueChanged, this,
            ui::guarded(QStringLiteral("ui_language_pill.turn"), [this](const QVariant& turns) {
                turnChevron(turns.toDouble());
            }));
    auto* globe = new GlyphIcon({Glyph::globe, 15, DesignTokens::color(Palette::mutedInk), 2}, this);
    globe->setAttribute(Qt::WA_TransparentForMouseEvents);
    autonym_->setOptions({.softWrap = false, .maxLines = 1});
    autonym_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setKey(autonym_, QStringLiteral("ui-language-pill-label"));
    ui::markElement(autonym_, {.id = QStringLiteral("ui-language-pill-label"), .role = QStringLiteral("text")});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(pillPadding, 0, pillPadding, 0);
    row->setSpacing(pillGap);
    row->addWidget(globe);
    // Centred like the icons: stretched to the pill's height, the name would stand at its top.
    row->addWidget(autonym_, 0, Qt::AlignVCenter);
    row->addWidget(chevron_);
    setMinimumHeight(pillMinimumHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    ui::setKey(this, QStringLiteral("ui-language-pill"));
    ui::markElement(this,
                    {.id = QStringLiteral("ui-language-pill"),
                     .role = QStringLiteral("button"),
                     .exposeSemanticsIdentifier = false});
}

// The constructor leaves the pill without a name or a semantics node; this gives it both, so it
// has to run before the pill is of use.
void UiLanguagePill::show(const LearnerLanguageAutonym& entry, bool open)
{
    autonym_->setLocale(entry.typesetLocale());
    autonym_->setTextStyle(inOwnFace(entry, DesignTokens::textStyle(12.5, QFont::DemiBold, 1.4, Palette::ink)));
    autonym_->setText(entry.autonym);
    const double turns = open ? 0.5 : 0;
    // A turn already heading for this target goes on undisturbed; otherwise each refresh would
    // start its 180 ms again. At 0.3 on the way to 0.5, another call with open true changes
    // nothing, while closing stops it and runs from 0.3 back to 0.
    const bool underway
        = chevronTurn_->state() == QAbstractAnimation::Running && chevronTurn_->endValue().toDouble() == turns;
    if (!underway) {
        chevronTurn_->stop();
        // Starting from where the chevron stands avoids a jump when the direction is reversed. A
        // pill that isn't visible goes straight to the target, as on the first call, made from the
        // menu's constructor.
        if (isVisible() && chevron_->props().turns != turns) {
            chevronTurn_->setStartValue(chevron_->props().turns);
            chevronTurn_->setEndValue(turns);
            chevronTurn_->start();
        } else {
            turnChevron(turns);
        }
    }
    ui::SemanticsSpec node;
    node.identifier = QStringLiteral("ui-language-pill");
    node.label = AppLocalizations::of(this)->uiLanguagePillAccessibility(entry.autonym);
    node.role = ui::SemanticsRole::button;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    // A new name changes the width; this makes the layout around the pill ask for sizeHint()
    // again.
    updateGeometry();
}

void UiLanguagePill::turnChevron(double turns)
{
    // Copied whole and applied with one field changed, so glyph, size, stroke and colour stay as
    // they were.
    MenuStrokeIcon::Props chevron = chevron_->props();
    chevron.turns = turns;
    chevron_->apply(chevron);
}

QSize UiLanguagePill::sizeHint() const
{
    const QSize hint = layout()->sizeHint();
    return {hint.width(), std::max(pillMinimumHeight, hint.height())};
}

void UiLanguagePill::keyPressEvent(QKeyEvent* event)
{
    if (!isPlainEscape(event))
        return QAbstractButton::keyPressEvent(event);
    // The key ends here even with no handler set or the menu closed; other keys, such as Space for
    // a click, go to the button.
    runGuarded(QStringLiteral("ui_language_menu.escape"), [&] {
        if (onEscape)
            onEscape();
    });
}

void UiLanguagePill::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("ui_language_pill.paint"), [&] {
        QPainter painter(this);
        ui::Decoration box;
        box.radii = ui::CornerRadii::all(Radius::control);
        box.fill = DesignTokens::color(Palette::paper);
        box.border = ui::BorderSide{DesignTokens::color(Palette::quietBorder), 1};
        ui::paintDecorationBody(painter, QRectF(rect()), box);
    });
}

// Selection is settled here and shown by bold type and a check, so a changed language needs a new
// option. The click is connected by buildPopover().
UiLanguageOption::UiLanguageOption(const LearnerLanguageAutonym& entry, bool selected, double minimumHeight,
                                   QWidget* parent)
    : MenuOptionRow(selected, 10, QStringLiteral("ui_language_option.paint"), parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(
        autonymView(entry, DesignTokens::textStyle(13.5, selected ? QFont::Bold : QFont::DemiBold, 1.4, Palette::ink),
                    this),
        1);
    if (selected) {
        auto* circle = new ui::DecoratedBox(this);
        ui::Decoration ink;
        ink.radii = ui::CornerRadii::all(Radius::pill);
        ink.fill = DesignTokens::color(Palette::ink);
        circle->setLayers({ink});
        circle->setFixedSize(18, 18);
        auto* check = new MenuStrokeIcon({.glyph = MenuStrokeGlyph::check,
                                          .size = 12,
                                          .strokeWidth = 3,
                                          .color = DesignTokens::color(Palette::paper)},
                                         circle);
        // (18 - 12) / 2 = 3 centres the check in its circle.
        check->move(3, 3);
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(circle);
    }
    setMinimumHeight(int(std::ceil(minimumHeight)));
    const QString id = uiLanguageOptionId(entry);
    ui::setKey(this, id);
    setObjectName(id);
    ui::SemanticsSpec node;
    node.identifier = id;
    node.label = entry.autonym;
    node.role = ui::SemanticsRole::button;
    node.selected = selected;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

LearnerLanguageHeaderMenu::LearnerLanguageHeaderMenu(const LearnerLanguageMenuProps& props, QWidget* parent)
    : QWidget(parent)
    , pill_(new UiLanguagePill(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pill_);
    // Escape on the pill of a closed menu reports nothing; without the test it would send
    // openChanged(false) anyway.
    pill_->onEscape = [this] {
        if (props_.open)
            close();
    };
    connect(pill_, &QAbstractButton::clicked, this,
            ui::guarded(QStringLiteral("ui_language_menu.toggle"), [this] { toggle(); }));
    // Has to exist before apply(), whose refresh() uses it.
    popover_ = new AnchoredPopover(pill_, {});
    apply(props);
}

void LearnerLanguageHeaderMenu::apply(const LearnerLanguageMenuProps& props)
{
    props_ = props;
    // Only a different source is reconnected, so repeated apply() calls don't pile up connections.
    // The old one is cut first, or a source no longer shown would still trigger refresh(). A null
    // source leaves no connection at all.
    if (source_ != props.source) {
        disconnect(sourceConnection_);
        source_ = props.source;
        if (source_)
            sourceConnection_ = connect(source_, &LearnerLanguageSource::changed, this,
                                        ui::guarded(QStringLiteral("ui_language_menu.source"), [this] { refresh(); }));
    }
    refresh();
}

const LearnerLanguageAutonym& LearnerLanguageHeaderMenu::current() const
{
    // Needs a source: the pointer is used without a check, and refresh() returns before calling
    // this when there is none.
    return LearnerLanguageAutonyms::of(LearnerLanguageNames::tagOf(props_.source->locale()));
}

void LearnerLanguageHeaderMenu::toggle()
{
    // Changes nothing by itself: with open false the owner receives true, and without openChanged
    // a click has no effect.
    if (props_.openChanged)
        props_.openChanged(!props_.open);
}

// Closes first, then starts the switch, which runs detached and isn't waited for, so the focus
// moves at once. The current language isn't filtered out: choosing it again still calls choose().
void LearnerLanguageHeaderMenu::select(const LearnerLanguageAutonym& entry)
{
    if (props_.openChanged)
        props_.openChanged(false);
    if (props_.choice)
        runDetached(props_.choice->choose(entry.locale()), QStringLiteral("ui_language_menu.choose"));
    pill_->setFocus(Qt::OtherFocusReason);
}

void LearnerLanguageHeaderMenu::close()
{
    if (props_.openChanged)
        props_.openChanged(false);
    // The focus may sit in the popover that is closing; handed to the pill, it stays in the menu
    // and the next key works there.
    pill_->setFocus(Qt::OtherFocusReason);
}

void LearnerLanguageHeaderMenu::refresh()
{
    // Without a source there is no language to show, so pill and popover keep their last state.
    if (!props_.source)
        return;
    pill_->show(current(), props_.open);
    popover_->apply({.open = props_.open,
                     .builder = [this](QWidget* parent) { return buildPopover(parent); },
                     .offset = QPointF(0, 6),
                     .alignment = AnchoredPopoverAlignment::center,
                     .placement = AnchoredPopoverPlacement::below});
}

QWidget* LearnerLanguageHeaderMenu::buildPopover(QWidget* parent)
{
    // Read when the popover is built, so this content keeps the column count and limits of that
    // window size.
    const UiLanguagePopoverLayout geometry = uiLanguagePopoverLayout(QSizeF(window()->size()));
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // The pointer guards the callback: should the menu go first, Escape does nothing.
    auto* content = new UiLanguagePopover(
        [menu = QPointer(this)] {
            if (menu)
                menu->close();
        },
        parent);
    ui::markElement(content,
                    {.id = QStringLiteral("ui-language-popover"),
                     .role = QStringLiteral("popover"),
                     .explicitSemanticChildren = true});

    auto* card = new ui::DecoratedBox(content);
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(16);
    decoration.fill = DesignTokens::color(Palette::paper);
    decoration.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    decoration.shadows = {ui::BoxShadow{QColor(0, 0, 0, 0x33), QPointF(0, 6), 18, 0}};
    card->setLayers({decoration});
    ui::setKey(card, QStringLiteral("ui-language-popover"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 14, 10, 10);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* badge = new ui::DecoratedBox(body);
    ui::Decoration circle;
    circle.radii = ui::CornerRadii::all(Radius::pill);
    circle.fill = DesignTokens::color(Palette::stateFill);
    circle.border = ui::BorderSide{DesignTokens::color(Palette::quietBorder), 1};
    badge->setLayers({circle});
    badge->setFixedSize(28, 28);
    auto* globe = new GlyphIcon({Glyph::globe, 15, DesignTokens::color(Palette::ink), 2}, badge);
    // (28 - 15) / 2 is 6.5; move() takes whole pixels, so the globe has 6 before it and 7 after.
    globe->move(6, 6);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ui::TextView(texts->uiLanguageAppLanguage(),
                                   ui::inSans(this, DesignTokens::textStyle(14, QFont::Bold, 0, Palette::ink)));
    ui::markElement(title, {.id = QStringLiteral("ui-language-popover-title"), .role = QStringLiteral("text")});
    auto* hint
        = new ui::TextView(texts->uiLanguageMenuHint(),
                           ui::inSans(this, DesignTokens::textStyle(12.5, QFont::Medium, 1.45, Palette::mutedInk)));
    ui::markElement(hint, {.id = QStringLiteral("ui-language-popover-hint"), .role = QStringLiteral("text")});
    titles->addWidget(title);
    titles->addWidget(hint);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(10);
    auto* divider = new QWidget(body);
    divider->setFixedHeight(1);
    // A plain widget fills itself with its palette's Window colour only with this set; without it
    // the line would not show.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, DesignTokens::color(Palette::hairline));
    divider->setPalette(palette);
    column->addWidget(divider);
    column->addSpacing(8);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    const QList<LearnerLanguageAutonym>& entries = LearnerLanguageAutonyms::all();
    const QString currentCode = current().code;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LearnerLanguageAutonym& entry = entries[i];
        auto* option = new UiLanguageOption(entry, entry.code == currentCode, geometry.optionMinimumHeight, body);
        connect(option, &QAbstractButton::clicked, this,
                ui::guarded(QStringLiteral("ui_language_menu.select"), [this, entry] { select(entry); }));
        // Filled row by row: with 3 columns, index 7 goes to row 2, column 1, both counted from 0.
        // The column count must not be 0.
        grid->addWidget(option, int(i / geometry.columns), int(i % geometry.columns));
    }
    for (int c = 0; c < geometry.columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    column->addSpacing(2);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(body);
    // Set after setWidget, which fills the body: the card paints its rounded paper behind it.
    body->setAutoFillBackground(false);
    // The product's slim bar, as on every other list, never the platform's.
    new ui::OverlayScrollBar(scroll, ui::ThumbVisibility::whileScrolling);
    const int width = int(std::round(geometry.width));
    // The 2 less leave room for the card's border, 1 on each side, matching the margins given to
    // setContent() below.
    body->setFixedWidth(width - 2);
    // The height depends on the width, as the hint text may wrap, so it is asked at the body's
    // width; a result of 0 or less falls back to the size hint. With a limit of 480.6, content of
    // 400 stays 400, while 612 becomes 480 and scrolls.
    const int height
        = std::min(int(std::floor(geometry.maximumHeight)),
                   body->heightForWidth(width - 2) > 0 ? body->heightForWidth(width - 2) : body->sizeHint().height());
    card->setContent(scroll, QMargins(1, 1, 1, 1));
    // Set outright, since a scroll area's own size hint is capped and doesn't follow long content.
    // A width of 360 and a height of 400 give a card of 360 x 402.
    card->setFixedSize(width, height + 2);
    return content;
}

} // namespace kelmora
