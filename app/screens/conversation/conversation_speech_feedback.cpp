/*
 * Sorts the last dictation failure into what the screen can show, and finds the sentence a
 * practice is about. The native failure code is read first: a configuration failure settles the
 * result alone, and only otherwise does the state's feedback value choose an error line.
 */
#include "app/screens/conversation/conversation_speech_feedback.h"

#include "app/channels/contracts/capability_failure_code.h"
#include "app/texts/app_localizations.h"

namespace kelmora {

namespace {

// Conflict is tested first, then the busy input. An absent code equals no string, so it falls
// through to the general recognition error.
QString failedSpeechText(const std::optional<QString>& code, const AppLocalizations& texts)
{
    if (code
        && SpeechRecognitionFailure::fromNativeCode(*code, QStringLiteral("start")).kind
            == SpeechRecognitionFailureKind::conflict)
        return texts.conversationSpeechConflictError();
    if (code == QStringLiteral("audio_input_busy"))
        return texts.conversationAudioInputBusyError();
    return texts.conversationSpeechRecognitionError();
}

} // namespace

ConversationSpeechFeedback conversationSpeechFeedback(const ConversationState& state, const AppLocalizations& texts)
{
    const std::optional<QString> code = capabilityFailureCode(state.speechError);
    ConversationSpeechFeedback feedback;
    if (code) {
        const SpeechRecognitionFailure classified
            = SpeechRecognitionFailure::fromNativeCode(*code, QStringLiteral("conversation"));
        if (classified.kind == SpeechRecognitionFailureKind::configuration)
            feedback.configurationFailure = classified;
    }
    // Leaving here keeps errorText empty, so the panel and the line under the composer are never
    // asked for together.
    if (feedback.configurationFailure)
        return feedback;
    switch (state.speechFeedback) {
    case SpeechInputFeedback::none:
        break;
    case SpeechInputFeedback::noSpeech:
        feedback.errorText = texts.conversationSpeechRecognitionError();
        break;
    case SpeechInputFeedback::failed:
        feedback.errorText = failedSpeechText(code, texts);
        break;
    }
    return feedback;
}

std::optional<QString> trainingSentenceOf(const TurnList& mainConversation, const QString& sourceTurnId)
{
    // The first turn with the id decides, even if it holds no correction.
    for (const ConversationTurn& turn : mainConversation)
        if (turn.id == sourceTurnId)
            return turn.tutorReply.correctionEnglishForm;
    return std::nullopt;
}

} // namespace kelmora
