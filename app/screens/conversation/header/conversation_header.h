#pragma once

#include "app/screens/conversation/header/conversation_header_props.h"

#include <QPointer>
#include <QWidget>

namespace kelmora {

namespace ui {
class PointerInputGate;
class TextView;
class WrapRow;
} // namespace ui
class AnchoredPopover;
class ConversationVoicePillLabel;
class LanguageVariantHeaderMenu;
class LearnerLanguageHeaderMenu;
class PillButton;
class TutorIdentityBlock;

// The top of the conversation screen in two bands: the wordmark over the controls row (dialect
// menu, voice pill, UI-language menu), then the tutor's identity with the learner's profile
// pill, "Clear conversation" and the finish pill, each with its popover. It keeps no state:
// props in, actions out.
class ConversationHeader : public QWidget {
    Q_OBJECT

public:
    explicit ConversationHeader(const ConversationHeaderProps& props, ConversationHeaderActions actions,
                                QWidget* parent = nullptr);

    void apply(const ConversationHeaderProps& props);
    void setActions(ConversationHeaderActions actions);
    const ConversationHeaderProps& props() const noexcept { return props_; }

    QWidget* primaryBand() const noexcept { return primary_; }
    ui::TextView* wordmark() const noexcept { return wordmark_; }
    // Absent during a profile edit.
    QWidget* controlsRow() const;
    bool controlsTakePointer() const;
    LanguageVariantHeaderMenu* dialectMenu() const noexcept { return dialectMenu_; }
    PillButton* voicePill() const noexcept { return voicePill_; }
    ConversationVoicePillLabel* voiceLabel() const noexcept { return voiceLabel_; }
    // Absent while no UI-language choice is in scope.
    LearnerLanguageHeaderMenu* languageMenu() const;
    TutorIdentityBlock* identity() const noexcept { return identity_; }
    // Absent during a profile edit; the clear pill also in training.
    PillButton* profilePill() const;
    PillButton* clearPill() const;
    PillButton* finishPill() const;
    AnchoredPopover* profilePopover() const noexcept { return profilePopover_; }
    AnchoredPopover* clearPopover() const noexcept { return clearPopover_; }
    AnchoredPopover* finishPopover() const noexcept { return finishPopover_; }

    // How much height the header takes, so that the history keeps room for a reply with its
    // correction: the design's two bands; one band in a short window (no wordmark, the tutor's
    // description on one line, and the controls row moves into the tutor's band, as a run above
    // the profile, clear and finish pills); in a phone's width one band with the UI-language menu
    // leading the pills' run, so the six pills wrap into three runs instead of four.
    enum class Form { full, oneBand, phoneBand };
    void setForm(Form form);
    Form form() const noexcept { return form_; }

    static constexpr int controlsGap = 10;
    static constexpr int trailingGap = 10;
    static constexpr double profilePopoverGap = 6;
    static constexpr double confirmPopoverGap = 8;
    // Between the controls run and the pills' run in one band.
    static constexpr int oneBandRunGap = 6;

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshControls();
    void refreshTrailing();
    void refreshMeta();
    void placeLanguageMenu();

    ConversationHeaderProps props_;
    ConversationHeaderActions actions_;
    QWidget* primary_;
    ui::TextView* wordmark_;
    ui::WrapRow* controls_;
    ui::PointerInputGate* controlsGate_;
    LanguageVariantHeaderMenu* dialectMenu_;
    PillButton* voicePill_;
    ConversationVoicePillLabel* voiceLabel_;
    QPointer<LearnerLanguageHeaderMenu> languageMenu_;
    // The menu's own, as it may stand outside the controls row.
    QPointer<ui::PointerInputGate> languageGate_;
    TutorIdentityBlock* identity_;
    // Beside the tutor: the pills' row, and in one band the controls row above it.
    QWidget* trailingColumn_;
    ui::WrapRow* trailing_;
    PillButton* profilePill_;
    PillButton* clearPill_;
    PillButton* finishPill_;
    AnchoredPopover* profilePopover_;
    AnchoredPopover* clearPopover_;
    AnchoredPopover* finishPopover_;
    std::optional<bool> metaIsBadge_{};
    QWidget* wordmarkElement_ = nullptr;
    Form form_ = Form::full;
};

} // namespace kelmora
