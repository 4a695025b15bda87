#pragma once

#include "app/components/foundation/visual_element.h"

#include <optional>

namespace kelmora {

// Names the bubble's box after its key (role "chat_bubble", id exposed), drops the key when
// there is none.
void markChatBubble(QWidget* box, const std::optional<QString>& key, QList<ui::VisualPaintAspect> notPainted);

// The element around a listen button inside a bubble or card: role "button", the id as its
// semantic id, not exposed (the button's own node carries the identifier).
void markBubbleButtonElement(QWidget* button, const QString& id);

// Gives the widget this one element (replacing its first one) and its name.
void replaceElement(QWidget* host, const ui::VisualElementSpec& spec);

} // namespace kelmora
