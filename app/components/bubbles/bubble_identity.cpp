/*
 * Gives bubble widgets their element tag, key and object name; both mark functions hand the new
 * identity to replaceElement(), which updates the first tag in place or creates one.
 */
#include "app/components/bubbles/bubble_identity.h"

#include <QWidget>

namespace kelmora {

void replaceElement(QWidget* host, const ui::VisualElementSpec& spec)
{
    if (ui::ElementTag* tag = ui::elementTagsOf(host).value(0))
        tag->update(spec);
    else
        ui::markElement(host, spec);
    host->setObjectName(spec.id);
}

void markChatBubble(QWidget* box, const std::optional<QString>& key, QList<ui::VisualPaintAspect> notPainted)
{
    // The old key goes before the branch, so it is gone whether or not a new one follows.
    delete ui::keyTagOf(box);
    if (!key) {
        qDeleteAll(ui::elementTagsOf(box));
        box->setObjectName({});
        return;
    }
    ui::setKey(box, *key);
    replaceElement(box,
                   {.id = *key,
                    .role = QStringLiteral("chat_bubble"),
                    .semanticPublicId = *key,
                    .paintNotApplicable = std::move(notPainted)});
}

void markBubbleButtonElement(QWidget* button, const QString& id)
{
    const ui::VisualElementSpec spec{
        .id = id, .role = QStringLiteral("button"), .semanticPublicId = id, .exposeSemanticsIdentifier = false};
    // An equal spec returns early, so repeated applies do not touch the tag.
    if (ui::ElementTag* tag = ui::elementTagsOf(button).value(0); tag && tag->spec() == spec)
        return;
    replaceElement(button, spec);
}

} // namespace kelmora
