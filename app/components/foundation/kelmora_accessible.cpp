/*
 * Gives Qt's accessibility layer a node of our own for the widgets that need one. Once the factory
 * is installed, Qt asks it for each object it wants to describe, and it declines those that
 * wantsNode turns down. A node holds no state beyond its widget: each query reads the semantics
 * tag afresh, prefers what the tag says and mostly falls back to the widget's type, then to
 * QAccessibleWidget. The three child queries share one filtered list, so their indices agree.
 * Press and set-text requests travel the other way, into the actions held by the tag.
 */
#include "app/components/foundation/kelmora_accessible.h"

#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QAbstractButton>
#include <QWidget>

namespace kelmora::ui {

namespace {

// SemanticsRole::none maps to Client here, but role() filters it out first, so a tag without a
// role still gets the fallbacks there.
QAccessible::Role roleOf(SemanticsRole role)
{
    switch (role) {
    case SemanticsRole::button:
        return QAccessible::Button;
    case SemanticsRole::text:
        return QAccessible::StaticText;
    case SemanticsRole::radio:
        return QAccessible::RadioButton;
    case SemanticsRole::checkbox:
        return QAccessible::CheckBox;
    case SemanticsRole::menu:
        return QAccessible::PopupMenu;
    case SemanticsRole::status:
        return QAccessible::StatusBar;
    case SemanticsRole::live:
        return QAccessible::Notification;
    case SemanticsRole::image:
        return QAccessible::Graphic;
    case SemanticsRole::group:
        return QAccessible::Grouping;
    case SemanticsRole::none:
        break;
    }
    return QAccessible::Client;
}

// Looks at direct children only. The parent needs our node because Qt's plain one would still list
// the hidden child.
bool hasHiddenChild(const QWidget* widget)
{
    for (const QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && isHiddenFromAccessibility(childWidget))
            return true;
    }
    return false;
}

// Our node for every widget that says something of its own or must skip a hidden child.
bool wantsNode(const QWidget* widget)
{
    return semanticsTagOf(widget) || accessibilityIdentifierOf(widget) || isHiddenFromAccessibility(widget)
        || dynamic_cast<const AccessibleTextSource*>(widget) || hasHiddenChild(widget);
}

// A null result is no failure: Qt goes on to the next factory, which gives the widget its usual
// node.
QAccessibleInterface* kelmoraFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !wantsNode(widget))
        return nullptr;
    return new KelmoraAccessible(widget);
}

} // namespace

KelmoraAccessible::KelmoraAccessible(QWidget* widget)
    : QAccessibleWidget(widget)
{
}

QString KelmoraAccessible::text(QAccessible::Text kind) const
{
    const SemanticsTag* semantics = semanticsTagOf(widget());
    switch (kind) {
    case QAccessible::UserText:
        return accessibilityIdentifierOf(widget()).value_or(QString());
    case QAccessible::Name:
        // A label that is set wins even when it is empty; only an unset one lets the text source,
        // then Qt, supply the name.
        if (semantics && semantics->spec().label)
            return *semantics->spec().label;
        if (const auto* source = dynamic_cast<const AccessibleTextSource*>(widget()))
            return source->accessibleText();
        return QAccessibleWidget::text(kind);
    case QAccessible::Value:
        if (semantics && semantics->spec().value)
            return *semantics->spec().value;
        // Unlike the name and the description, a missing value does not fall back to Qt: the node
        // reports an empty one.
        return {};
    case QAccessible::Description:
        if (semantics && semantics->spec().description)
            return *semantics->spec().description;
        return QAccessibleWidget::text(kind);
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::Role KelmoraAccessible::role() const
{
    if (const SemanticsTag* semantics = semanticsTagOf(widget());
        semantics && semantics->spec().role != SemanticsRole::none)
        return roleOf(semantics->spec().role);
    // Reached also by a tag whose role is none, so a tag that merely adds a label keeps the role
    // its widget type implies.
    if (dynamic_cast<const AccessibleTextSource*>(widget()))
        return QAccessible::StaticText;
    if (qobject_cast<const QAbstractButton*>(widget()))
        return QAccessible::Button;
    return QAccessibleWidget::role();
}

QAccessible::State KelmoraAccessible::state() const
{
    // The tag adds to Qt's state and does not clear its disabled flag: a disabled widget stays
    // disabled even where the spec says enabled.
    QAccessible::State state = QAccessibleWidget::state();
    if (isHiddenFromAccessibility(widget()))
        state.invisible = true;
    if (const SemanticsTag* semantics = semanticsTagOf(widget())) {
        const SemanticsSpec& spec = semantics->spec();
        if (!spec.enabled)
            state.disabled = true;
        // Unset and false differ: unset leaves the node without a checkable state, while false
        // makes it checkable and unchecked. Selected and expanded follow the same pattern.
        if (spec.checked) {
            state.checkable = true;
            state.checked = *spec.checked;
        }
        if (spec.selected) {
            state.selectable = true;
            state.selected = *spec.selected;
        }
        if (spec.expanded) {
            state.expandable = true;
            state.expanded = *spec.expanded;
            state.collapsed = !*spec.expanded;
        }
    }
    return state;
}

// Built anew at each call, in the order of the widget's children, so an index holds only until a
// child is added, removed, shown or hidden.
QList<QWidget*> KelmoraAccessible::shownChildren() const
{
    QList<QWidget*> shown;
    if (const SemanticsTag* semantics = semanticsTagOf(widget()); semantics && semantics->spec().excludeChildren)
        return shown;
    for (QObject* child : widget()->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // Child windows are left out because they are top-level windows of their own. isHidden()
        // asks about the child itself, so a child stays listed while only an ancestor is hidden.
        if (childWidget && !childWidget->isWindow() && !childWidget->isHidden()
            && !isHiddenFromAccessibility(childWidget))
            shown.append(childWidget);
    }
    return shown;
}

int KelmoraAccessible::childCount() const
{
    return int(shownChildren().size());
}

// With children A, B and C where B is hidden, child(1) gives C and indexOfChild of C gives 1;
// child(2) is out of range and gives null.
QAccessibleInterface* KelmoraAccessible::child(int index) const
{
    const QList<QWidget*> shown = shownChildren();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown[index]);
}

int KelmoraAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // An object that is not a widget casts to null, which is not in the list, so the answer is -1
    // as for a child that is filtered out.
    return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}

QStringList KelmoraAccessible::actionNames() const
{
    const SemanticsTag* semantics = semanticsTagOf(widget());
    // Press replaces Qt's list instead of joining it, so the focus action Qt names for a focusable
    // widget is not listed here.
    if ((semantics && semantics->pressAction()) || qobject_cast<const QAbstractButton*>(widget()))
        return {pressAction()};
    return QAccessibleWidget::actionNames();
}

void KelmoraAccessible::doAction(const QString& actionName)
{
    // The widget's own enabled flag decides, not the one in the spec. Other actions, such as
    // setting the focus, go to Qt.
    if (actionName != pressAction() || !widget()->isEnabled())
        return QAccessibleWidget::doAction(actionName);
    runGuarded(QStringLiteral("accessibility.press"), [&] {
        const SemanticsTag* semantics = semanticsTagOf(widget());
        // A copy: the action may rebuild the element that holds it.
        if (const std::function<void()> press = semantics ? semantics->pressAction() : nullptr)
            press();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
    });
}

void KelmoraAccessible::setText(QAccessible::Text kind, const QString& text)
{
    const SemanticsTag* semantics = semanticsTagOf(widget());
    // Without a set-text action the request goes to Qt's own handling, as does text of any other
    // kind.
    if (kind != QAccessible::Value || !semantics || !semantics->setTextAction())
        return QAccessibleWidget::setText(kind, text);
    // The lambda holds its own copy of the action, so the call does not depend on the tag
    // outliving it.
    runGuarded(QStringLiteral("accessibility.set_text"), [&, setText = semantics->setTextAction()] { setText(text); });
}

void installKelmoraAccessibility()
{
    // Qt asks the factory installed last first. Removing ours before installing it keeps a single
    // entry and puts it ahead of those installed in between.
    QAccessible::removeFactory(kelmoraFactory);
    QAccessible::installFactory(kelmoraFactory);
}

} // namespace kelmora::ui
