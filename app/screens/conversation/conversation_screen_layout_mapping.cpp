/*
 * Assembles the view's layout props from the controller's finished screen props, its raw fields
 * and the stored configuration. The history passes through unchanged, while the header's menu
 * flags are read straight from the fields. Speech feedback is worked out here from the session
 * state and split: its error text goes to the composer, its configuration failure to the settings
 * panel.
 */
#include "app/screens/conversation/conversation_screen_layout_mapping.h"

#include "app/screens/conversation/conversation_speech_feedback.h"

namespace kelmora {

ConversationScreenLayoutProps conversationScreenLayoutProps(const ConversationScreenLayoutInputs& inputs)
{
    const ConversationScreenFields& fields = inputs.fields;
    const bool editing = fields.profileEdit.edit != ProfileEdit::none;
    ConversationScreenLayoutProps props;

    ConversationHeaderProps& header = props.surface.header;
    header.tutor = inputs.tutor;
    header.profile = inputs.configuration.userProfile.value_or(UserProfile());
    header.configuration = inputs.configuration;
    header.profileMenuOpen = fields.profileOpen;
    header.dialectMenuOpen = fields.dialectOpen;
    header.uiLanguageMenuOpen = fields.uiLanguageMenuOpen;
    header.clearConfirmOpen = fields.clearOpen;
    header.finishConfirmOpen = fields.finishOpen;
    header.seededVoiceName = fields.seeded.voiceName;
    header.seededVoiceQuality = fields.seeded.voiceQuality;
    header.voices = inputs.voices;
    header.isVariantReady = inputs.isVariantReady;

    props.surface.history = inputs.screen.history;

    const ConversationSpeechFeedback feedback = conversationSpeechFeedback(fields.sessionState, inputs.texts);
    ConversationDockProps& dock = props.surface.dock;
    dock.training = inputs.training;
    dock.trainingSentence = inputs.training ? inputs.trainingSentence : std::nullopt;
    dock.audioIdle = fields.audioIdle;
    dock.composerShown = inputs.screen.composerShown;
    dock.usage = inputs.usage;
    dock.composer = inputs.screen.composer;
    // Must follow the copy of the composer above, which would overwrite it. During a profile edit
    // the composer keeps the edit's own error.
    if (!editing && feedback.errorText)
        dock.composer.errorText = feedback.errorText;
    // An unset focus row means no row, as in a practice or a profile edit, even when
    // focusActionsAvailable is true.
    if (!inputs.training && !editing)
        dock.focusRow = ConversationFocusRowData{.summary = inputs.focusSummary,
                                                 .actionsAvailable = inputs.screen.focusActionsAvailable,
                                                 .menuOpen = fields.modeMenuOpen};
    props.dictationSetupFailure = feedback.configurationFailure;
    return props;
}

} // namespace kelmora
