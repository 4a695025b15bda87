#pragma once

#include "app/components/foundation/constrained_box.h"
#include "app/core/model/tutor_reply.h"

#include <functional>

namespace kelmora {

class CorrectionNote;
class DialectFlagPictures;
class DialectNote;
class TutorBubble;
class TutorReplyErrorCard;
class TutorTranslationPresentation;

// The width rule of tutor content in the history: 0.8 of the width, at the left; the cards
// under a bubble stand 24 in, so they are max(0, 0.8 x width - 24) wide.
ui::ChildWidthRule tutorTurnWidthRule();
inline constexpr int tutorCardIndent = 24;

// A card under a tutor bubble: 24 in, 10 below the item above, as wide as the rest of the turn.
class TutorAuxiliaryCard : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit TutorAuxiliaryCard(QWidget* child, QWidget* parent = nullptr);
};

struct TutorTurnProps {
    TutorReply reply{};
    QString turnId{};
    std::function<void()> onReplay{};
    std::function<void(const QString& form, CorrectionKind kind)> onReplayCorrection{};
    std::function<void(const QString& text)> onReplayText{};
    // None in a training conversation.
    std::function<void()> onStartTraining{};
    std::function<void()> onTranslate{};
    bool translationFailed = false;
    bool translationPending = false;
    bool blocked = false;
    // Shared by the dialect notes of every turn of a history.
    DialectFlagPictures* flagPictures = nullptr;
};

// One stored tutor reply: the bubble "tutor-turn-<T>-reply" with its translation, loading or
// error card, the correction card "correction-<T>" and a note per dialect difference
// ("dialect-note", "dialect-note-1" …, counted again in every turn).
class TutorTurn : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit TutorTurn(const TutorTurnProps& props, QWidget* parent = nullptr);
    void apply(const TutorTurnProps& props);

    TutorBubble* bubble() const noexcept { return bubble_; }
    TutorTranslationPresentation* presentation() const noexcept { return presentation_; }
    // Null without a correction.
    CorrectionNote* correction() const noexcept { return correction_; }
    const QList<DialectNote*>& notes() const noexcept { return notes_; }

private:
    void applyCorrection(const TutorTurnProps& props);
    void applyNotes(const TutorTurnProps& props);

    QWidget* column_;
    QWidget* replyElement_;
    QWidget* replyText_;
    TutorBubble* bubble_;
    TutorTranslationPresentation* presentation_;
    TutorReplyErrorCard* error_ = nullptr;
    TutorAuxiliaryCard* correctionBox_ = nullptr;
    CorrectionNote* correction_ = nullptr;
    QList<TutorAuxiliaryCard*> noteBoxes_{};
    QList<DialectNote*> notes_{};
    QString turnId_{};
};

} // namespace kelmora
