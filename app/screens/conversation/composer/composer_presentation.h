#pragma once

#include "app/screens/conversation/composer/conversation_composer_props.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace kelmora {

// The leading control of the composer's row.
enum class ComposerLeadingControl { rerecord, stopRecording, processing, microphone };

// Which words the hint under the row says; none while the limit blocks.
enum class ComposerHint { none, recording, processing, awaitingTranscript, review, idle };

// Everything the composer derives from its props, recomputed at every refresh.
struct ComposerPresentation {
    bool usageBlocked = false;
    // The mode the controls follow: transcribed with an empty draft presents as idle.
    ComposerMode presentedMode = ComposerMode::idle;
    bool draftEditable = false;
    bool inputEnabled = false;
    bool tooLong = false;
    // Absent for a length of 0 and during a profile edit.
    std::optional<qsizetype> counterLength{};
    bool showBody = true;
    ComposerLeadingControl leading = ComposerLeadingControl::microphone;
    // The leading control runs the microphone action.
    bool microphoneActs = false;
    bool showSend = true;
    bool sendEnabled = false;
    ComposerHint hint = ComposerHint::idle;
    QString visualId{};
    QRgb fieldBorder = 0;
};

ComposerPresentation composerPresentationOf(const ConversationComposerProps& props);

} // namespace kelmora
