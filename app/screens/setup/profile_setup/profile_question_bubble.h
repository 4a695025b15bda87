#pragma once

#include "app/screens/setup/profile_setup/profile_setup_screen_controller.h"

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class ReplayButton;

struct ProfileQuestionBubbleProps {
    ProfileField field = ProfileField::name;
    QString question{};
    std::function<void()> onReplay{};
};

// The tutor's question as a chat bubble ("profile-question-<field>") with its Listen button,
// as wide as 70 % of the width it gets, at most 748, at the left.
class ProfileQuestionBubble : public QWidget {
    Q_OBJECT

public:
    explicit ProfileQuestionBubble(QWidget* parent = nullptr);
    void apply(const ProfileQuestionBubbleProps& props);

    QWidget* bubble() const noexcept { return bubble_; }
    ui::TextView* text() const noexcept { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProfileQuestionBubbleProps props_;
    bool applied_ = false;
    QWidget* bubble_;
    QWidget* paper_;
    QWidget* padding_;
    ui::TextView* text_;
    ReplayButton* replay_;
};

} // namespace kelmora
