#pragma once

#include "app/components/surfaces/composer_dock_card.h"
#include "app/screens/conversation/composer/composer_presentation.h"
#include "app/screens/conversation/composer/conversation_composer_props.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QSpacerItem;

namespace kelmora {

namespace ui {
class TextView;
class WrapRow;
} // namespace ui
class AudioLevelMeter;
class ComposerTextField;
class ActionButton;
class MicrophoneControl;
class RecordingHint;
class SendButton;
class TimeLeftIndicator;

// The conversation's input card: the microphone control, the text field (or the live level
// meter while recording) and Send, with error lines, a hint and the remaining time and
// character count below. It keeps no conversation state: props in, actions out; the screen
// owns the draft and the mode. The same card serves the in-place edit of the learner's name.
class ConversationComposer : public QWidget {
    Q_OBJECT

public:
    explicit ConversationComposer(const ConversationComposerProps& props, ConversationComposerActions actions,
                                  QWidget* parent = nullptr);

    void apply(const ConversationComposerProps& props);
    void setActions(ConversationComposerActions actions);

    const ConversationComposerProps& props() const noexcept { return props_; }
    const ComposerPresentation& presentation() const noexcept { return shown_; }

    // The element carrying the mode's id ("composer-idle" …).
    QWidget* content() const noexcept { return content_; }
    QWidget* leadingControl() const noexcept { return leading_; }
    MicrophoneControl* microphone() const noexcept { return microphone_; }
    // The text field area (key "chat-input-field") and the field inside it.
    QWidget* fieldArea() const noexcept { return fieldArea_; }
    ComposerTextField* field() const noexcept { return field_; }
    ActionButton* clearButton() const noexcept { return clear_; }
    SendButton* sendButton() const noexcept { return send_; }
    QWidget* mainRow() const noexcept { return row_; }
    // nullptr while the hint row does not show it.
    QWidget* hint() const;
    ui::TextView* counter() const noexcept { return counter_; }
    TimeLeftIndicator* timeLeft() const noexcept { return timeLeft_; }
    // The dock card the composer wraps itself in when not inside the surface's dock.
    ComposerDockCard* ownDockCard() const noexcept { return dockCard_; }

    // The row keeps at least this height; while the field is replaced, the field's last height
    // for the same draft, so the card does not jump.
    int rowMinimumHeight() const;
    int horizontalPadding() const;
    // Gives the field the focus (the screen's focus handle).
    void focusField();

    static constexpr int rowGap = 14;
    // The text's least width beside Clear.
    static constexpr int leastTextWidth = 96;
    static constexpr int minimumRowHeight = 60;
    static constexpr int minimumFieldHeight = 56;
    static constexpr double clearMinimumWidth = 81.6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void refreshLeading();
    void refreshBody(bool rebuildClear);
    void refreshField(bool rebuildClear);
    void refreshSend();
    void refreshLines();
    void refreshHintRow(bool usageChanged);
    void refreshProfileFooter();
    void placeInDock();
    void draftEdited(const QString& text);
    // The field's height for the current draft, while the field shows.
    void rememberFieldHeight();
    void submit();
    void layoutField();
    int clearButtonWidth() const;

    ConversationComposerProps props_;
    ConversationComposerActions actions_;
    ComposerPresentation shown_;
    bool built_ = false;

    QBoxLayout* outer_ = nullptr;
    QPointer<ComposerDockCard> dockCard_;
    double dockCardInset_ = -1;
    QWidget* content_ = nullptr;
    QWidget* row_ = nullptr;
    QWidget* leading_ = nullptr;
    MicrophoneControl* microphone_ = nullptr;
    ui::WrapRow* recordingBody_ = nullptr;
    AudioLevelMeter* meter_ = nullptr;
    ui::TextView* listening_ = nullptr;
    QWidget* fieldArea_ = nullptr;
    ComposerTextField* field_ = nullptr;
    ActionButton* clear_ = nullptr;
    SendButton* send_ = nullptr;
    QSpacerItem* errorGap_ = nullptr;
    ui::TextView* errorLine_ = nullptr;
    QSpacerItem* lengthGap_ = nullptr;
    ui::TextView* lengthError_ = nullptr;
    QWidget* hintRow_ = nullptr;
    ui::TextView* hintText_ = nullptr;
    RecordingHint* recordingHint_ = nullptr;
    TimeLeftIndicator* timeLeft_ = nullptr;
    ui::TextView* counter_ = nullptr;
    QWidget* profileFooter_ = nullptr;
    ui::TextView* profileHint_ = nullptr;
    RecordingHint* profileRecordingHint_ = nullptr;
    ActionButton* cancel_ = nullptr;

    // What each part was last built from; a keystroke rebuilds only the parts it changes.
    struct BuiltFrom {
        ComposerLeadingControl leading = ComposerLeadingControl::microphone;
        bool usageBlocked = false;
        bool microphoneActs = false;
        bool showBody = true;
        bool sendEnabled = false;
        bool showSend = true;
        bool draftEditable = false;
        std::optional<DailyLimitScope> usageScope{};
        std::optional<qint64> usageSeconds{};
        bool operator==(const BuiltFrom&) const = default;
    };
    std::optional<BuiltFrom> builtFrom_{};

    QString rememberedText_;
    int rememberedHeight_ = 0;
};

} // namespace kelmora
