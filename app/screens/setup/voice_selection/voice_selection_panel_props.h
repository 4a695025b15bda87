#pragma once

#include "app/core/model/system_voice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

class AppLocalizations;

// What the host page gives the voice panel for one role (dialect and gender). The panel keeps
// nothing but whether the download how-to is open; every decision goes out through an action.
struct VoiceSelectionPanelProps {
    TutorVoiceGender gender = TutorVoiceGender::female;
    EnglishDialect dialect = EnglishDialect::us;
    // The stand-alone voice change: a note that the choice holds for the whole app.
    bool voiceChangeOnly = false;
    // The installed English voices of the role's gender.
    QList<SystemVoice> voices{};
    // Alternatives offered when the role has no voice of its own.
    QList<SystemVoice> fallbackVoices{};
    std::optional<QString> selectedVoiceId{};
    bool basicConsentGiven = false;
    // A previewing voice imposed by a frozen page; none follows the preview session.
    std::optional<QString> previewingVoiceId{};
    // Forces the sample-error line (a frozen page of it).
    bool sampleErrorShown = false;
    // A frozen presentation, not driven by a live session: the list starts at its top.
    bool controlled = false;
    // The last onOpenSettings found nothing to open: the how-to card says so.
    bool settingsUnavailable = false;

    std::function<void(bool given)> onBasicConsentChanged{};
    std::function<void(const SystemVoice&)> onSelect{};
    std::function<void()> onOpenSettings{};
    // Leaves the voice change; none outside it (no Cancel button).
    std::function<void()> onCancel{};
    std::function<QCoro::Task<void>()> onConfirm{};
};

// What the panel reads of the preview session.
struct VoicePreviewReading {
    std::optional<QString> previewingVoiceId{};
    bool failed = false;
    // The last failure said the voice cannot speak.
    bool voiceUnavailable = false;
    // The last failure said the sample's start was never confirmed.
    bool startUnconfirmed = false;
};

// The panel's values derived from its inputs at every refresh.
struct VoiceSelectionPanelView {
    // The voices followed by the fallbacks: the only ones that can be selected.
    QList<SystemVoice> selectableVoices{};
    bool hasSelectableVoice = false;
    bool hasPreferredVoice = false;
    // None when the selected id is not among the selectable voices.
    std::optional<SystemVoice> selectedVoice{};
    bool basicSelected = false;
    bool confirmEnabled = false;
    bool downloadExpanded = false;
    std::optional<QString> previewingVoiceId{};
    bool previewError = false;
    bool previewVoiceUnavailable = false;
    bool previewStartUnconfirmed = false;
    bool hasCancel = false;
    bool hasActions = false;
};

VoiceSelectionPanelView voiceSelectionPanelView(const VoiceSelectionPanelProps& props,
                                                const VoicePreviewReading& preview,
                                                std::optional<bool> downloadOverride);

// The sample-error line for the view's failure.
QString voiceSampleErrorText(const AppLocalizations& texts, const VoiceSelectionPanelView& view);

} // namespace kelmora
