/*
 * Derives what the voice panel shows from the host's props, the preview session's reading and the
 * panel's own open or closed choice for the download how-to. Nothing is kept between calls, so a
 * change to an input shows only after the view is derived again; the error text is then picked
 * from that view.
 */
#include "app/screens/setup/voice_selection/voice_selection_panel_props.h"

#include "app/texts/app_localizations.h"

#include <algorithm>

namespace kelmora {

VoiceSelectionPanelView voiceSelectionPanelView(const VoiceSelectionPanelProps& props,
                                                const VoicePreviewReading& preview,
                                                std::optional<bool> downloadOverride)
{
    VoiceSelectionPanelView view;
    view.selectableVoices = props.voices + props.fallbackVoices;
    view.hasSelectableVoice = !view.selectableVoices.isEmpty();
    view.hasPreferredVoice = !props.voices.isEmpty();
    // An id found in neither list leaves selectedVoice empty, which also keeps confirm disabled.
    // If both lists hold the id, the entry from voices wins because it comes first.
    if (props.selectedVoiceId) {
        const auto found = std::find_if(view.selectableVoices.cbegin(), view.selectableVoices.cend(),
                                        [&](const SystemVoice& voice) { return voice.id == *props.selectedVoiceId; });
        if (found != view.selectableVoices.cend())
            view.selectedVoice = *found;
    }
    view.basicSelected = view.selectedVoice && view.selectedVoice->quality == VoiceQuality::basic;
    view.confirmEnabled = view.selectedVoice && (!view.basicSelected || props.basicConsentGiven);
    // An explicit choice wins, even false; without one the how-to is open exactly when voices is
    // empty.
    view.downloadExpanded = downloadOverride.value_or(!view.hasPreferredVoice);
    view.previewingVoiceId = props.previewingVoiceId ? props.previewingVoiceId : preview.previewingVoiceId;
    view.previewError = props.sampleErrorShown || preview.failed;
    view.previewVoiceUnavailable = preview.voiceUnavailable;
    view.previewStartUnconfirmed = preview.startUnconfirmed;
    view.hasCancel = bool(props.onCancel);
    view.hasActions = view.hasCancel || view.hasSelectableVoice;
    return view;
}

QString voiceSampleErrorText(const AppLocalizations& texts, const VoiceSelectionPanelView& view)
{
    // Order matters: with both flags set, the unavailable text wins.
    if (view.previewVoiceUnavailable)
        return texts.voiceSampleUnavailableError();
    if (view.previewStartUnconfirmed)
        return texts.voiceSampleNotConfirmedError();
    return texts.voiceSampleFailedError();
}

} // namespace kelmora
