#pragma once

#include "app/components/bubbles/tutor_bubble.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelmora {

// A fixed tutor text (greeting, training opening, profile question) and its translation under
// the static key; a static translation never shows the loading card.
struct StaticTutorTextProps {
    QString bubbleKey{};
    QString text{};
    QString translationKey{};
    std::optional<QString> translation{};
    bool pending = false;
    bool failed = false;
    bool blocked = false;
    std::function<void()> onReplay{};
    std::function<void()> onTranslate{};
};

// The bubble of a fixed tutor text in that form.
TutorBubbleProps staticTutorBubble(const StaticTutorTextProps& props, TutorBubbleForm form);

// The paragraphs of a translation that is there.
std::optional<QStringList> translationParagraphs(const std::optional<QString>& translation);

} // namespace kelmora
