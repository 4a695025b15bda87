#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class ConstrainedBox;
class TextView;
class WrapRow;
} // namespace ui
class ReplayButton;
class SupplementalTutorCard;

struct CorrectionNoteProps {
    CorrectionKind kind = CorrectionKind::grammar;
    std::optional<QString> form{};
    std::optional<QString> explanation{};
    // "correction-" and the turn id.
    QString cardId{};
    // Present only with a form.
    std::function<void()> onReplay{};
    // Present only in a main conversation.
    std::function<void()> onTrain{};
};

// The correction under a tutor reply: the corrected form (quoted passages bold), the
// explanation, Listen to the correction and Practise with the tutor, on a foldable card.
class CorrectionNote : public QWidget {
    Q_OBJECT

public:
    explicit CorrectionNote(const CorrectionNoteProps& props, QWidget* parent = nullptr);
    void apply(const CorrectionNoteProps& props);
    SupplementalTutorCard* card() const noexcept { return card_; }
    ui::TextView* form() const noexcept { return form_; }
    ui::TextView* explanation() const noexcept { return explanation_; }
    // Hidden while absent; Listen stands in the element "<card id>-replay" around it.
    ReplayButton* replayButton() const noexcept { return replay_; }
    ReplayButton* trainButton() const noexcept { return train_; }

private:
    QWidget* body_;
    QWidget* texts_;
    ui::TextView* form_;
    ui::TextView* explanation_;
    ui::WrapRow* actions_;
    ui::ConstrainedBox* replayElement_;
    ReplayButton* replay_;
    ReplayButton* train_;
    SupplementalTutorCard* card_;
};

} // namespace kelmora
