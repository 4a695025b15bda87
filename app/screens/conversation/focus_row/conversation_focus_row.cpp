/*
 * Lays out the mode pill, the topic and the change-topic link in one horizontal row and derives
 * their look from one copied data value. Construction, apply(), a topic toggle and a language
 * change all end in refresh(), which feeds the children and then brings the Escape filter in line.
 * Clicks leave through the callbacks in data_, so the menu's open flag belongs to the caller and
 * the row shows a change only once apply() delivers it. Besides that data the row keeps two flags
 * of its own: whether the topic is unfolded and whether the application-wide event filter is
 * installed.
 */
#include "app/screens/conversation/focus_row/conversation_focus_row.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/screens/conversation/focus_row/conversation_mode_menu.h"
#include "app/screens/conversation/focus_row/conversation_mode_pill.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>

namespace kelmora {

namespace {

constexpr int rowGap = 14;
constexpr int linkMinimumHeight = 32;
constexpr double disabledOpacity = 0.55;
// Passed negated as the popover's vertical offset, because y grows downwards and the menu stands
// above the pill.
constexpr double menuGap = 6;

// A tap target around one view; it paints nothing of its own.
class TapTarget : public QAbstractButton {
public:
    explicit TapTarget(QWidget* parent)
        : QAbstractButton(parent)
    {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
    }

    // Reparents the view, so the target owns it from here on. With mouse transparency a press on
    // the text goes to the button itself instead of stopping at the view. The cast relies on the
    // constructor having installed a QVBoxLayout.
    void setView(QWidget* view, Qt::Alignment alignment)
    {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QVBoxLayout*>(layout())->addWidget(view, 1, alignment);
    }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so this empty override is what allows the
    // class to be created at all.
    void paintEvent(QPaintEvent*) override { }
};

// Can be called on each refresh with the same value: a widget that is already dimmed keeps its
// effect, and setting a null effect deletes the old one. The widget owns the effect.
void dim(QWidget* widget, bool dimmed)
{
    if (!dimmed) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    if (widget->graphicsEffect())
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(disabledOpacity);
    widget->setGraphicsEffect(effect);
}

} // namespace

// The popover takes pill_ as its anchor, so pill_ must be declared before popover_ in the class;
// members are initialised in declaration order.
ConversationFocusRow::ConversationFocusRow(const ConversationFocusRowData& data, QWidget* parent)
    : QWidget(parent)
    , data_(data)
    , pill_(new ConversationModePill(this))
    , expander_(new TapTarget(this))
    , topic_(new ui::TextView(this))
    , changeTopic_(new TapTarget(this))
    , changeTopicLabel_(new ui::TextView(this))
    , popover_(new AnchoredPopover(pill_, {}))
{
    ui::setKey(this, QStringLiteral("conversation-focus"));
    ui::markElement(this,
                    {.id = QStringLiteral("conversation-focus"),
                     .role = QStringLiteral("group"),
                     .explicitSemanticChildren = true});
    // The constructor call named only the anchor; this ties the popover's lifetime to the row.
    popover_->setParent(this);
    ui::setKey(topic_, QStringLiteral("conversation-topic-value"));
    ui::markElement(topic_, {.id = QStringLiteral("conversation-topic-value"), .role = QStringLiteral("text")});
    // The member is declared as QAbstractButton because TapTarget is local to this source; the
    // cast holds since the initialiser list created a TapTarget.
    static_cast<TapTarget*>(expander_)->setView(topic_, Qt::AlignLeft | Qt::AlignVCenter);
    // The topic takes what the row leaves and wraps there (a button would hold its one-line width).
    expander_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(expander_, &QAbstractButton::clicked, this,
            guardQtCallback(QStringLiteral("focus_row.topic_expand"), [this] { toggleTopic(); }));

    changeTopicLabel_->setOptions({.softWrap = false, .maxLines = 1});
    static_cast<TapTarget*>(changeTopic_)->setView(changeTopicLabel_, Qt::AlignCenter);
    changeTopic_->setMinimumHeight(linkMinimumHeight);
    ui::setKey(changeTopic_, QStringLiteral("conversation-topic-change"));
    ui::markElement(changeTopic_,
                    {.id = QStringLiteral("conversation-topic-change"), .role = QStringLiteral("button")});
    connect(changeTopic_, &QAbstractButton::clicked, this,
            guardQtCallback(QStringLiteral("focus_row.change_topic"), [this] {
                // Checked against data_ at the moment of the click, so the handler connected once
                // here follows every later apply().
                if (data_.actionsAvailable && data_.changeTopic)
                    data_.changeTopic();
            }));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowGap);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    row->addWidget(expander_, 1);
    row->addWidget(changeTopic_, 0, Qt::AlignVCenter);
    refresh();
    // The scope is looked up once, during construction. A row built without a scope above it picks
    // up new texts only at its next refresh.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { refresh(); });
}

// Takes the filter off the application while the row's members are still alive, since
// eventFilter() reads them.
ConversationFocusRow::~ConversationFocusRow()
{
    if (escapeInstalled_)
        qApp->removeEventFilter(this);
}

void ConversationFocusRow::apply(const ConversationFocusRowData& data)
{
    // Has to run before data_ is overwritten, or the two topics would be equal every time. A new
    // topic starts folded, while an update with the same topic keeps what the user unfolded.
    if (data.summary.topic != data_.summary.topic)
        topicExpanded_ = false;
    data_ = data;
    refresh();
}

void ConversationFocusRow::toggleTopic()
{
    topicExpanded_ = !topicExpanded_;
    refresh();
}

// Safe to repeat: every property is set from data_ and the two flags, in both directions, so
// nothing from the previous state is left over when a topic, a mode or the availability goes away.
void ConversationFocusRow::refresh()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool shown = data_.menuShown();
    pill_->apply({.choice = data_.summary.mode, .enabled = data_.actionsAvailable, .open = shown, .tap = [this] {
                      if (data_.actionsAvailable && data_.toggleMenu)
                          data_.toggleMenu();
                  }});

    // The builder captures these copies instead of the row, so a menu made by it keeps the mode,
    // callback and availability of this refresh even after data_ has been replaced.
    const std::optional<ConversationModeChoice> current = data_.summary.mode;
    const std::function<void(const ConversationModeChoice&)> pick = data_.pickMode;
    const bool available = data_.actionsAvailable;
    popover_->apply({.open = shown,
                     .builder = [current, pick, available](QWidget* parent) -> QWidget* {
                         return new ConversationModeMenu(
                             current,
                             [pick, available](const ConversationModeChoice& choice) {
                                 if (available && pick)
                                     pick(choice);
                             },
                             parent);
                     },
                     .offset = QPointF(0, -menuGap),
                     .alignment = AnchoredPopoverAlignment::start,
                     .placement = AnchoredPopoverPlacement::above});

    const std::optional<QString>& topic = data_.summary.topic;
    // Counts UTF-16 units, not visible characters: 260 units stay fixed, 261 can be unfolded, and
    // a character outside the basic plane counts as two. Without a topic the hint is shown and is
    // not expandable.
    const bool expandable = topic && topic->size() > expandableTopicLength;
    const ui::TextStyle style
        = topic ? TextStyles::topicLine() : TextStyles::topicLine().withColor(DesignTokens::color(Palette::softInk));
    // A topic is set in the English style and the en-US locale whatever the interface language is;
    // the hint that replaces a missing topic is interface text and uses the interface's font
    // without a fixed locale.
    topic_->setTextStyle(topic ? ui::inEnglish(style) : ui::inSans(this, style));
    topic_->setLocale(topic ? std::optional<Locale>(Locale::withCountry(QStringLiteral("en"), QStringLiteral("US")))
                            : std::nullopt);
    topic_->setText(topic.value_or(texts->conversationModeUnknownTopicHint()));
    // Joined with expandable so that a leftover unfolded flag has no effect on a short topic or on
    // the hint.
    const bool expanded = expandable && topicExpanded_;
    topic_->setOptions({.overflow = expanded ? ui::TextOverflow::clip : ui::TextOverflow::ellipsis,
                        .maxLines = expanded ? 0 : collapsedTopicLines});
    expander_->setEnabled(expandable);
    expander_->setCursor(expandable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only an unfoldable topic is a tap target with its id.
    for (ui::ElementTag* tag : ui::elementTagsOf(expander_))
        delete tag;
    // The old tags are removed on every refresh and added again below only for a long topic, so
    // the id does not linger after the topic became short. Deleting a null tag does nothing.
    delete ui::keyTagOf(expander_);
    expander_->setObjectName(QString());
    if (expandable) {
        ui::setKey(expander_, QStringLiteral("conversation-topic-expand"));
        ui::markElement(expander_,
                        {.id = QStringLiteral("conversation-topic-expand"), .role = QStringLiteral("button")});
        // expandable implies a topic, so dereferencing it here has a value to read.
        ui::setSemantics(expander_,
                         {.identifier = QStringLiteral("conversation-topic-expand"),
                          .label = texts->conversationTopicExpandAccessibility(
                              *topic, expanded ? QStringLiteral("open") : QStringLiteral("collapsed")),
                          .role = ui::SemanticsRole::button,
                          .excludeChildren = true,
                          .expanded = expanded});
    } else {
        // The semantics tag is not among those deleted above; a topic that was expandable before
        // would otherwise still be announced as a button.
        delete ui::semanticsTagOf(expander_);
    }

    changeTopicLabel_->setTextStyle(ui::inSans(this, TextStyles::inlineLink()));
    changeTopicLabel_->setText(texts->conversationTopicChangeAction());
    changeTopic_->setEnabled(available);
    changeTopic_->setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
    dim(changeTopic_, !available);
    ui::setSemantics(changeTopic_,
                     {.identifier = QStringLiteral("conversation-topic-change"),
                      .label = texts->conversationTopicChangeAccessibility(),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true,
                      .enabled = available});
    syncEscapeHandler();
}

// Acts only on a change between closed and open, so repeated refreshes with an open menu install
// the filter once. escapeInstalled_ must mirror the real state, because the destructor and
// eventFilter() depend on it.
void ConversationFocusRow::syncEscapeHandler()
{
    const bool wanted = data_.menuShown();
    if (wanted == escapeInstalled_)
        return;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    escapeInstalled_ = wanted;
}

// Installed on the application, this sees the events of other widgets too, so everything except an
// Escape press with the menu showing is passed on unchanged.
bool ConversationFocusRow::eventFilter(QObject* watched, QEvent* event)
{
    if (!escapeInstalled_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !data_.menuShown())
        return QWidget::eventFilter(watched, event);
    // Escape uses the same toggle as the pill. As the menu is showing at this point, the toggle
    // asks the caller to close it; the row itself changes no flag.
    runGuarded(QStringLiteral("focus_row.escape"), [this] {
        if (data_.toggleMenu)
            data_.toggleMenu();
    });
    // Ends delivery, so the focused widget does not also react to this key press.
    return true;
}

} // namespace kelmora
