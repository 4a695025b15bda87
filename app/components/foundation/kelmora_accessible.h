#pragma once

#include <QAccessibleWidget>

namespace kelmora::ui {

// The accessibility node of a widget carrying a semantics tag, an exposed element, or text:
// identifier (UserText), label (Name), value, role, states and "Press". Children hidden from
// accessibility are skipped; a node that excludes its children has none.
class KelmoraAccessible : public QAccessibleWidget {
public:
    explicit KelmoraAccessible(QWidget* widget);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    // Only the value, and only through the node's set-text action.
    void setText(QAccessible::Text kind, const QString& text) override;

private:
    QList<QWidget*> shownChildren() const;
};

// Installs the factory once per process (start-up and the test main).
void installKelmoraAccessibility();

// The text a widget's node reads for its name: a text view's unjoined text, else its label.
class AccessibleTextSource {
public:
    virtual ~AccessibleTextSource() = default;
    virtual QString accessibleText() const = 0;
};

} // namespace kelmora::ui
