#pragma once

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class VoicePressArea;

struct VoiceBasicConsentProps {
    QString voiceDisplayName{};
    bool consentGiven = false;
    // The panel binds it to the consent action with the negated flag.
    std::function<void()> onToggle{};
    std::function<void()> onShowHowTo{};
};

// The consent asked before a Basic voice may be confirmed: what Basic means, the checkbox
// "voice-basic-consent-check" and the link to the download how-to.
class VoiceBasicConsent : public QWidget {
    Q_OBJECT

public:
    explicit VoiceBasicConsent(QWidget* parent = nullptr);
    void apply(const VoiceBasicConsentProps& props);

    VoicePressArea* checkbox() const noexcept { return checkbox_; }
    VoicePressArea* howTo() const noexcept { return howTo_; }
    ui::TextView* text() const noexcept { return text_; }

    static constexpr int maximumWidth = 560;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VoiceBasicConsentProps props_;
    ui::TextView* text_;
    VoicePressArea* checkbox_;
    QWidget* box_;
    ui::TextView* checkboxLabel_;
    VoicePressArea* howTo_;
    ui::TextView* howToLabel_;
};

} // namespace kelmora
