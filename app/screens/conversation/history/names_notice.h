#pragma once

#include "app/components/foundation/constrained_box.h"

#include <functional>
#include <optional>

class QBoxLayout;

namespace kelmora {

namespace ui {
class TextView;
class WrapRow;
} // namespace ui
class ReplayButton;
class SupplementalTutorCard;
class TutorReplyErrorCard;
class TutorTranslationPresentation;

struct NamesNoticeProps {
    // Stored under "notice-translation".
    std::optional<QString> translation{};
    bool translationPending = false;
    bool translationFailed = false;
    std::function<void()> onTranslate{};
    std::function<void()> onReplay{};
    bool blocked = false;
};

// The notice under the greeting of a main conversation, 24 in from the greeting's edge: its
// text with Listen and Translate until a translation is stored, then the translation card below.
class NamesNotice : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit NamesNotice(const NamesNoticeProps& props, QWidget* parent = nullptr);
    void apply(const NamesNoticeProps& props);
    TutorTranslationPresentation* presentation() const noexcept { return presentation_; }
    SupplementalTutorCard* card() const noexcept { return card_; }

private:
    ui::TextView* body_;
    ui::WrapRow* buttons_;
    ReplayButton* listen_;
    ReplayButton* translate_;
    SupplementalTutorCard* card_;
    TutorTranslationPresentation* presentation_;
    TutorReplyErrorCard* error_ = nullptr;
};

struct TrainingContextCardProps {
    QString sentence{};
    std::function<void()> onReplay{};
};

// Above a training conversation: the kicker, "Hear the model" and the sentence being practised.
// Where the kicker would not keep its line beside "Hear the model" (a phone's width), the button
// stands under it.
class TrainingContextCard : public QWidget {
    Q_OBJECT

public:
    explicit TrainingContextCard(const TrainingContextCardProps& props, QWidget* parent = nullptr);
    void apply(const TrainingContextCardProps& props);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeReplay(int contentWidth);

    QWidget* content_ = nullptr;
    QWidget* icon_ = nullptr;
    ui::TextView* kicker_ = nullptr;
    ui::TextView* sentence_;
    ReplayButton* replay_;
    QBoxLayout* kickerRow_ = nullptr;
    QBoxLayout* column_ = nullptr;
    bool replayBesideKicker_ = true;
};

} // namespace kelmora
