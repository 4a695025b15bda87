#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}

struct ConfigurationStepFrameProps {
    QString eyebrow{};
    QString title{};
    QString body{};
    // Absent: "configuration-step-frame".
    std::optional<QString> frameId{};
    QString eyebrowId{};
    QString titleId{};
    QString bodyId{};
};

// One wizard step: eyebrow, title and body centred over the full width, then the step's content.
class ConfigurationStepFrame : public QWidget {
    Q_OBJECT

public:
    explicit ConfigurationStepFrame(const ConfigurationStepFrameProps& props, QWidget* parent = nullptr);

    void apply(const ConfigurationStepFrameProps& props);
    // The frame takes the content over, replacing any earlier one.
    void setContent(QWidget* content);
    QWidget* content() const noexcept { return content_; }
    ui::TextView* eyebrow() const noexcept { return eyebrow_; }
    ui::TextView* title() const noexcept { return title_; }
    ui::TextView* body() const noexcept { return body_; }

    static constexpr int eyebrowGap = 20;
    static constexpr int titleGap = 16;
    static constexpr int contentGap = 28;

private:
    ConfigurationStepFrameProps props_;
    ui::TextView* eyebrow_;
    ui::TextView* title_;
    ui::TextView* body_;
    QPointer<QWidget> content_;
};

} // namespace kelmora
