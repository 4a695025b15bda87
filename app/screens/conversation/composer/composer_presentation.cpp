/*
 * Turns the composer's props into everything its row shows: which control leads, whether typing
 * and sending are possible, the hint, the counter and the border. It is a pure derivation without
 * stored state, so equal props give equal results. The usage block and the presented mode are
 * worked out first, because nearly all other values build on them. A profile edit uses the same
 * row but is exempt from the usage block, the length limit and the counter.
 */
#include "app/screens/conversation/composer/composer_presentation.h"

#include "app/components/foundation/design_tokens.h"
#include "app/conversation/guards/learner_message_limit.h"

namespace kelmora {

namespace {

// The modes in which the draft belongs to the keyboard; in the others a dictation is under way.
bool editing(ComposerMode mode)
{
    return mode == ComposerMode::idle || mode == ComposerMode::transcribed;
}

QString visualIdOf(ComposerMode mode)
{
    switch (mode) {
    case ComposerMode::recording:
        return QStringLiteral("composer-recording");
    case ComposerMode::processing:
        return QStringLiteral("composer-processing");
    case ComposerMode::awaitingTranscript:
        return QStringLiteral("composer-awaiting-transcript");
    case ComposerMode::transcribed:
        return QStringLiteral("composer-transcribed");
    case ComposerMode::idle:
        break;
    }
    return QStringLiteral("composer-idle");
}

ComposerLeadingControl leadingOf(ComposerMode presented, bool hasError)
{
    // An error outranks the mode: even a recording or processing mode then offers a new recording.
    if (presented == ComposerMode::transcribed || hasError)
        return ComposerLeadingControl::rerecord;
    switch (presented) {
    case ComposerMode::recording:
        return ComposerLeadingControl::stopRecording;
    case ComposerMode::processing:
    case ComposerMode::awaitingTranscript:
        return ComposerLeadingControl::processing;
    case ComposerMode::idle:
    case ComposerMode::transcribed:
        break;
    }
    return ComposerLeadingControl::microphone;
}

// Reads the mode as given, not the presented one: a transcribed draft that was emptied still gets
// the review hint, while the leading control is the microphone again.
ComposerHint hintOf(const ConversationComposerProps& props, bool blocked)
{
    if (props.profileEdit != ProfileEdit::none) {
        switch (props.mode) {
        case ComposerMode::processing:
            return ComposerHint::none;
        case ComposerMode::recording:
            return ComposerHint::recording;
        case ComposerMode::transcribed:
            return ComposerHint::review;
        case ComposerMode::idle:
        case ComposerMode::awaitingTranscript:
            break;
        }
        // Reached when idle or awaiting a transcript. A profile edit has no waiting hint of its
        // own, so only an error sets the two outcomes apart.
        return props.errorText ? ComposerHint::review : ComposerHint::idle;
    }
    if (blocked)
        return ComposerHint::none;
    switch (props.mode) {
    case ComposerMode::recording:
        return ComposerHint::recording;
    case ComposerMode::processing:
        return ComposerHint::processing;
    case ComposerMode::awaitingTranscript:
        return ComposerHint::awaitingTranscript;
    case ComposerMode::transcribed:
        return ComposerHint::review;
    case ComposerMode::idle:
        break;
    }
    return ComposerHint::idle;
}

// Counts the draft while it can be edited and the live words while recording. Processing and
// awaiting leave the length at 0, which hides the counter.
std::optional<qsizetype> counterOf(const ConversationComposerProps& props, ComposerMode presented)
{
    if (props.profileEdit != ProfileEdit::none)
        return std::nullopt;
    qsizetype length = 0;
    if (editing(presented))
        length = learnerMessageLength(props.draft);
    else if (presented == ComposerMode::recording && props.listeningText)
        length = learnerMessageLength(*props.listeningText);
    return length > 0 ? std::optional<qsizetype>(length) : std::nullopt;
}

} // namespace

ComposerPresentation composerPresentationOf(const ConversationComposerProps& props)
{
    const bool profileEdit = props.profileEdit != ProfileEdit::none;
    ComposerPresentation shown;
    shown.usageBlocked = !profileEdit && props.usage.blocks();
    // With mode transcribed, an empty draft, no error and no block, this gives idle: the
    // microphone leads, the counter is absent, and send is shown but disabled.
    shown.presentedMode
        = props.mode == ComposerMode::transcribed && props.draft.isEmpty() ? ComposerMode::idle : props.mode;
    // Stays true under a usage block, whereas inputEnabled below turns false; the two differ in
    // exactly that case.
    shown.draftEditable = props.enabled && editing(shown.presentedMode);
    shown.inputEnabled = shown.draftEditable && !shown.usageBlocked;
    shown.tooLong = !profileEdit && editing(shown.presentedMode) && learnerMessageTooLong(props.draft);
    shown.counterLength = counterOf(props, shown.presentedMode);
    shown.showBody
        = shown.presentedMode != ComposerMode::processing && shown.presentedMode != ComposerMode::awaitingTranscript;
    shown.leading = leadingOf(shown.presentedMode, props.errorText.has_value());
    // Stopping a recording counts as a microphone action too, so it also needs an enabled composer
    // and no block.
    shown.microphoneActs = shown.leading != ComposerLeadingControl::processing && props.enabled && !shown.usageBlocked;
    // Send stays visible while a transcript is awaited, but sendEnabled is false then because that
    // mode is not editable.
    shown.showSend = shown.presentedMode != ComposerMode::recording && shown.presentedMode != ComposerMode::processing;
    // Length limits apply only outside a profile edit, as tooLong is false there; an uncounted,
    // empty draft is refused in both cases.
    shown.sendEnabled = shown.inputEnabled && !shown.tooLong && learnerMessageLength(props.draft) > 0;
    shown.hint = hintOf(props, shown.usageBlocked);
    shown.visualId = visualIdOf(shown.presentedMode);
    // The first match wins: red beats the blocked look, which beats the training colour. An error
    // text alone turns the border red only in a profile edit; elsewhere it shows in the leading
    // control.
    if ((profileEdit && props.errorText) || shown.tooLong)
        shown.fieldBorder = Palette::errorRed;
    else if (shown.usageBlocked)
        shown.fieldBorder = Palette::hairline;
    else if (props.training)
        shown.fieldBorder = Palette::trainingBorder;
    else
        shown.fieldBorder = Palette::controlBorder;
    return shown;
}

} // namespace kelmora
