/*
 * Hosts one or two menu pills and wraps them in centred runs. The open flags live here: a menu
 * reports through openChanged, the setter changes the flags, and refresh pushes the whole state
 * back into the menus. The second pill exists only while the surrounding environments supply a
 * language choice, so the widget listens to those environments and repeats the search when its
 * parent changes. One routine both measures and places, which keeps heightForWidth in step with
 * the real layout.
 */
#include "app/components/wizard_frame/entry_header_pills.h"

#include "app/components/foundation/centred_wrap.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/learner_language/learner_language_choice.h"

#include <QEvent>

namespace kelmora {

EntryHeaderPills::EntryHeaderPills(const EntryHeaderPillsProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , dialectMenu_(new LanguageVariantHeaderMenu({}, this))
{
    // The height follows from the width through heightForWidth, and the Fixed policy keeps layouts
    // from stretching it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refresh();
    listenToChoice();
}

void EntryHeaderPills::apply(const EntryHeaderPillsProps& props)
{
    props_ = props;
    refresh();
}

// Opening clears the other flag before refresh, so both menus get the new state in one pass.
// Closing leaves the other flag alone.
void EntryHeaderPills::setDialectMenuOpen(bool open)
{
    if (open)
        languageMenuOpen_ = false;
    dialectMenuOpen_ = open;
    refresh();
}

void EntryHeaderPills::setLanguageMenuOpen(bool open)
{
    if (open)
        dialectMenuOpen_ = false;
    languageMenuOpen_ = open;
    refresh();
}

void EntryHeaderPills::refresh()
{
    LanguageVariantMenuProps dialect;
    dialect.current = props_.dialect;
    dialect.select = props_.dialectSelected;
    dialect.open = dialectMenuOpen_;
    dialect.openChanged = [this](bool open) { setDialectMenuOpen(open); };
    dialectMenu_->apply(dialect);

    LearnerLanguageChoice* choice = ui::UiEnvironment::learnerLanguageChoiceOf(this);
    if (!choice) {
        // Deleting clears the QPointer, so a later refresh builds a new menu. The flag is reset so
        // that one starts closed.
        delete languageMenu_;
        languageMenuOpen_ = false;
    } else {
        LearnerLanguageMenuProps language;
        language.choice = choice;
        language.source = &choice->source();
        language.open = languageMenuOpen_;
        language.openChanged = [this](bool open) { setLanguageMenuOpen(open); };
        if (!languageMenu_) {
            languageMenu_ = new LearnerLanguageHeaderMenu(language, this);
            // A child created after its parent became visible stays hidden until shown.
            languageMenu_->show();
        } else {
            languageMenu_->apply(language);
        }
    }
    updateGeometry();
    // A menu's size hint can change while this widget's size does not, and then no resize event
    // would place it.
    placeItems(width(), true);
}

void EntryHeaderPills::listenToChoice()
{
    // Old connections go first; otherwise a repeated call would run refresh several times per
    // change and keep following former ancestors.
    for (const QMetaObject::Connection& connection : std::as_const(choiceConnections_))
        disconnect(connection);
    choiceConnections_.clear();
    // Every environment up to the one providing the choice: a nearer one may start providing it.
    for (ui::UiEnvironment* environment = ui::UiEnvironment::of(this); environment;) {
        choiceConnections_.append(
            connect(environment, &ui::UiEnvironment::learnerLanguageChoiceChanged, this,
                    ui::guarded(QStringLiteral("entry_header_pills.choice"), [this] { refresh(); })));
        if (environment->provides(ui::UiScope::learnerLanguageChoice))
            break;
        // The walk goes on from above the environment's host widget. If no environment provides
        // the choice, it ends at the top with all of those visited connected.
        auto* host = qobject_cast<QWidget*>(environment->parent());
        environment = host && host->parentWidget() ? ui::UiEnvironment::of(host->parentWidget()) : nullptr;
    }
}

QList<QWidget*> EntryHeaderPills::items() const
{
    QList<QWidget*> shown{dialectMenu_};
    if (languageMenu_)
        shown.append(languageMenu_);
    return shown;
}

// With move false it only measures, as heightForWidth needs. It can be const because it changes
// the children's geometry and no member.
int EntryHeaderPills::placeItems(int width, bool move) const
{
    const QList<QWidget*> shown = items();
    ui::CentredWrapRequest request{.availableWidth = width, .spacing = spacing, .runSpacing = spacing};
    for (QWidget* item : shown)
        request.sizes.append(item->sizeHint());
    const ui::CentredWrapLayout wrap = ui::centredWrap(request);
    if (move) {
        // Runs 180 wide in a width of 200 are shifted right by 10.
        const int left = (width - wrap.size.width()) / 2;
        for (qsizetype index = 0; index < shown.size(); ++index)
            shown[index]->setGeometry(QRect(wrap.positions[index] + QPoint(left, 0), request.sizes[index]));
    }
    return wrap.size.height();
}

int EntryHeaderPills::heightForWidth(int width) const
{
    return placeItems(width, false);
}

QSize EntryHeaderPills::sizeHint() const
{
    int total = 0;
    int height = 0;
    for (QWidget* item : items()) {
        // The gap is added only from the second item on: widths 100 and 80 give 100 + 10 + 80 =
        // 190.
        total += (total ? spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {total, height};
}

// A minimum width of zero lets a layout narrow the widget so that the pills wrap.
QSize EntryHeaderPills::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void EntryHeaderPills::resizeEvent(QResizeEvent*)
{
    placeItems(width(), true);
}

bool EntryHeaderPills::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        listenToChoice();
        // A new parent can put another choice, or none, in scope.
        refresh();
    } else if (event->type() == QEvent::LayoutRequest) {
        // Qt posts this when a visible child's size hint changes, as no QLayout manages the pills.
        placeItems(width(), true);
    }
    return QWidget::event(event);
}

} // namespace kelmora
