#pragma once

#include "app/components/bubbles/static_tutor_text.h"
#include "app/components/foundation/constrained_box.h"
#include "app/core/model/conversation_turn.h"

#include <functional>
#include <optional>

namespace kelmora {

class LearnerBubble;
class TutorBubble;
class TutorReplyErrorCard;
class TutorTranslationPresentation;
class TutorTurn;
struct TutorTurnProps;

// Greeting and training opening: a tutor turn wide, the card 24 in.
class StaticTutorTextRow : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit StaticTutorTextRow(QWidget* parent = nullptr);
    void apply(const StaticTutorTextProps& props);
    TutorBubble* bubble() const noexcept { return bubble_; }
    TutorTranslationPresentation* presentation() const noexcept { return presentation_; }

private:
    TutorBubble* bubble_;
    TutorTranslationPresentation* presentation_;
    TutorReplyErrorCard* error_ = nullptr;
};

// What a turn row was last applied from; an equal stamp leaves the row alone.
struct TurnRowStamp {
    ConversationTurn turn{};
    bool translationFailed = false;
    bool translationPending = false;
    bool blocked = false;
    bool mainConversation = true;
    QString languageTag{};
    // Equal when the turns show the same (message, reply, translations, correction, notes).
    bool operator==(const TurnRowStamp& other) const;
};

// One exchange: the learner's message, 16 below it the tutor's turn.
class TurnRow : public QWidget {
    Q_OBJECT

public:
    explicit TurnRow(QWidget* parent = nullptr);
    void apply(const QString& userMessage, const TutorTurnProps& turn, const TurnRowStamp& stamp);
    const std::optional<TurnRowStamp>& stamp() const noexcept { return stamp_; }
    LearnerBubble* learner() const noexcept { return learner_; }
    TutorTurn* tutor() const noexcept { return tutor_; }

private:
    LearnerBubble* learner_;
    TutorTurn* tutor_ = nullptr;
    std::optional<TurnRowStamp> stamp_{};
};

} // namespace kelmora
