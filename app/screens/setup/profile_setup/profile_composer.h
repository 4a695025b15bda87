#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/components/microphone/microphone_control.h"
#include "app/screens/setup/profile_setup/profile_setup_props.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLineEdit;

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class ActionButton;
class ComposerDockCard;
class SendButton;

struct ProfileComposerProps {
    ProfileField field = ProfileField::name;
    ProfileComposerMode mode = ProfileComposerMode::idle;
    ProfileComposerView view{};
    MicrophoneReading reading = MicrophoneReading::silent();
    std::function<void(const QString&)> onDraftChanged{};
    std::function<void()> onSubmit{};
    std::function<void()> onStartRecording{};
    std::function<void()> onStopRecording{};
    // Edit mode only.
    std::function<void()> onCancel{};
};

// The dock at the bottom of the profile screen: on the name question the microphone (or Record
// again, or stop), the name field with Clear and Send, the error line and the hint; while the
// dictation is read, the processing control; on the level question an empty dock. It shares the
// conversation composer's ids ("chat-send", "chat-input-field", "composer-mic-button" …).
class ProfileComposer : public QWidget {
    Q_OBJECT

public:
    explicit ProfileComposer(QWidget* parent = nullptr);
    void apply(const ProfileComposerProps& props);

    // The name field while shown, else nullptr.
    QLineEdit* nameField() const noexcept { return field_; }
    // Puts the text into the name field (not as typing).
    void setDraftText(const QString& text);
    QString draftText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // In a narrow row: the disc alone, and no Clear where the field would keep too little room.
    void fitRow(int rowWidth);
    QString structureKey(const ProfileComposerProps& props) const;
    void rebuild();
    std::function<void()> leadingPress() const;
    MicrophoneProps leadingMicrophoneProps() const;
    QWidget* buildLeading(QWidget* parent);
    QWidget* buildMainSurface(QWidget* parent);
    QWidget* buildSend(QWidget* parent);
    QWidget* buildHintRow(QWidget* parent, bool processing);
    QWidget* buildProcessing(QWidget* parent);
    void applyValues();

    ProfileComposerProps props_;
    bool applied_ = false;
    QString structure_;
    QString draft_;
    ComposerDockCard* dock_ = nullptr;
    QLineEdit* field_ = nullptr;
    QWidget* inputValue_ = nullptr;
    QHBoxLayout* mainRow_ = nullptr;
    QWidget* leading_ = nullptr;
    std::optional<ProfileLeadingControl> leadingShown_{};
    ui::DecoratedBox* surface_ = nullptr;
    ActionButton* clear_ = nullptr;
    bool clearFits_ = true;
    SendButton* send_ = nullptr;
    QWidget* rowHost_ = nullptr;
    QWidget* errorBox_ = nullptr;
    ui::TextView* errorLine_ = nullptr;
    ui::TextView* hint_ = nullptr;
};

} // namespace kelmora
