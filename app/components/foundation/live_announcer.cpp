/*
 * Keeps the announced text as the label of the widget's own live semantics tag, from which text()
 * reads it back.
 */
#include "app/components/foundation/live_announcer.h"

#include "app/components/foundation/visual_element.h"

namespace kelmora::ui {

LiveAnnouncer::LiveAnnouncer(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    setSemantics(this, {.role = SemanticsRole::live});
    hide();
}

void LiveAnnouncer::announce(const QString& text)
{
    // Shown again, so that the same text twice is read twice.
    hide();
    // Set while the widget is hidden, so the node already carries the new text when it is shown.
    setSemantics(this, {.label = text, .role = SemanticsRole::live});
    show();
}

QString LiveAnnouncer::text() const
{
    const SemanticsTag* semantics = semanticsTagOf(this);
    return semantics ? semantics->spec().label.value_or(QString()) : QString();
}

} // namespace kelmora::ui
