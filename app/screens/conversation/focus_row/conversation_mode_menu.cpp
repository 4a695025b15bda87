/*
 * Builds a card with one selectable row per conversation mode, then a hairline and a note, all in
 * the constructor. Nothing is updated afterwards: the current mode, texts and fonts are read once,
 * so a change in them needs a new menu. A click runs from the row's button through a guarded
 * callback to pick with that row's choice, and the menu neither moves the check mark nor closes by
 * itself.
 */
#include "app/screens/conversation/focus_row/conversation_mode_menu.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/header_menus/menu_option_row.h"
#include "app/texts/app_localizations.h"
#include "app/texts/conversation_mode_texts.h"
#include "base/detached_task.h"

#include <QBoxLayout>
#include <QPainter>

namespace kelmora {

namespace {

constexpr int menuPadding = 8;
constexpr int optionGap = 2;
constexpr int optionMinimumHeight = 44;
constexpr int checkSlot = 16;
constexpr double optionRadius = 10;

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    // The painter is a temporary that ends with the statement, so painting is finished before the
    // handler returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DesignTokens::color(Palette::hairline)); }
};

// Makes a row whose key, element id and semantics identifier all derive from choice.id. The parent
// owns the row and also serves as the context for the font lookup.
QAbstractButton* optionRow(const ConversationModeChoice& choice, bool selected, const ConversationModeTexts& modes,
                           std::function<void()> tap, QWidget* parent)
{
    auto* row = new MenuOptionRow(selected, optionRadius, QStringLiteral("focus_row.mode_option.paint"), parent);
    row->setMinimumHeight(optionMinimumHeight);
    row->setCursor(Qt::PointingHandCursor);
    const QString id = QStringLiteral("conversation-mode-option-") + choice.id;
    ui::setKey(row, id);
    ui::markElement(row, {.id = id, .role = QStringLiteral("radio_option")});
    // The accessible label is the mode's name alone; the description drawn under it is left out of
    // it.
    ui::setSemantics(row,
                     {.identifier = id,
                      .label = modes.name(choice.learnerGoal),
                      .role = ui::SemanticsRole::radio,
                      .excludeChildren = true,
                      .checked = selected});
    // The row is both sender and context, so the connection ends with it. tap is moved into the
    // connection and must not be used after this.
    QObject::connect(row, &QAbstractButton::clicked, row,
                     guardQtCallback(QStringLiteral("focus_row.mode_option"), std::move(tap)));

    // Added whether or not the row is selected, so that the names of all rows start at the same x.
    auto* slot = new QWidget(row);
    slot->setFixedSize(checkSlot, checkSlot);
    // Needs no layout: the glyph has the slot's own size and stays at its origin.
    if (selected)
        new GlyphIcon({Glyph::check, double(checkSlot), DesignTokens::color(Palette::ink), 2}, slot);
    // Created without a parent; addLayout() below hands it to the row's layout.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        new ui::TextView(modes.name(choice.learnerGoal), ui::inSans(parent, TextStyles::menuOptionName()), row));
    texts->addWidget(new ui::TextView(modes.description(choice.learnerGoal),
                                      ui::inSans(parent, TextStyles::menuOptionDescription()), row));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(10);
    line->addWidget(slot, 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    // Must come after the last child is added. The search is recursive, so it also reaches the
    // check glyph inside the slot; presses on any of them then go to the row.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

// pick is copied into each row's callback and may be empty, in which case a click does nothing.
ConversationModeMenu::ConversationModeMenu(std::optional<ConversationModeChoice> current,
                                           std::function<void(const ConversationModeChoice&)> pick, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(menuWidth);
    ui::setKey(this, QStringLiteral("conversation-mode-menu"));
    ui::markElement(this,
                    {.id = QStringLiteral("conversation-mode-menu"),
                     .role = QStringLiteral("menu"),
                     .explicitSemanticChildren = true});
    auto* card = new ui::DecoratedBox(this);
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::card);
    decoration.fill = DesignTokens::color(Palette::paper);
    decoration.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    // An alpha of 0x24 is 36 of 255, about 14 percent. The negative y offset throws the shadow
    // upwards.
    decoration.shadows = {ui::BoxShadow{QColor(0, 0, 0, 0x24), QPointF(0, -6), 18, 0}};
    card->setLayers({decoration});

    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    const ConversationModeTexts modes(texts);
    auto* column = new QWidget(card);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(optionGap);
    for (const ConversationModeChoice& choice : ConversationModeChoice::values()) {
        // An empty optional equals no choice, so an unknown current mode leaves every row
        // unchecked.
        QAbstractButton* row = optionRow(
            choice, current == choice, modes,
            [pick, choice] {
                if (pick)
                    pick(choice);
            },
            column);
        rows->addWidget(row);
        // Holds the rows in the order of values(); column stays their owner, so the list is valid
        // only as long as the menu.
        options_.append(row);
    }
    rows->addSpacing(6);
    rows->addWidget(new Hairline(column));
    rows->addSpacing(6);
    auto* note
        = new ui::TextView(texts->conversationModeMenuNote(), ui::inSans(parent, TextStyles::menuNote()), column);
    ui::setKey(note, QStringLiteral("conversation-mode-menu-note"));
    ui::markElement(note, {.id = QStringLiteral("conversation-mode-menu-note"), .role = QStringLiteral("text")});
    // The side margins of 10 match those inside the option rows, so the note starts level with
    // their check slots.
    note->setContentsMargins(10, 0, 10, 4);
    rows->addWidget(note);
    card->setContent(column, QMargins(menuPadding, menuPadding, menuPadding, menuPadding));
    // Makes the card fill the menu and lets the menu take its height from the card, since only the
    // width is fixed.
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(card);
}

} // namespace kelmora
