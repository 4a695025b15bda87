#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;

struct DictationSettingsPanelProps {
    // The recogniser's code: 201 asks to turn Dictation on, any other to add the dialect's language.
    qint64 failureCode = 0;
    EnglishDialect dialect = EnglishDialect::us;
    std::function<void()> openSettings{};
    std::function<void()> recheck{};
};

// The paper sheet that covers the conversation while dictation is not set up: what to do in the
// settings, "Open Dictation settings" and "Check again". It fades in over 200 ms.
class DictationSettingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit DictationSettingsPanel(const DictationSettingsPanelProps& props, QWidget* parent = nullptr);

    void apply(const DictationSettingsPanelProps& props);
    ui::TextView* heading() const noexcept { return heading_; }
    ui::TextView* body() const noexcept { return body_; }
    ActionButton* openButton() const noexcept { return open_; }
    ActionButton* recheckButton() const noexcept { return recheck_; }

    static constexpr int fadeMilliseconds = 200;
    static constexpr qint64 dictationOffCode = 201;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::TextView* heading_;
    ui::TextView* body_;
    ActionButton* open_;
    ActionButton* recheck_;
};

} // namespace kelmora
