#pragma once

#include "app/speech/input/speech_input_service.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/virtual_clock.h"

#include <memory>

namespace kelmora::test {

// The speech input service over the scripted audio twins, the tutor's voice on the fake host and a
// virtual clock: what a screen that listens needs beneath it.
struct ScriptedSpeechInputWorld {
    ScriptedAudioPermissions permissions;
    ScriptedMicrophone microphone;
    ScriptedSpeechRecognition recognition;
    std::shared_ptr<VirtualClock> sharedClock = std::make_shared<VirtualClock>();
    VirtualClock& clock = *sharedClock;
    HostedSpeechOutput hostedOutput{sharedClock};
    RecordingDiagnosticStore speechDiagnostics;
    SpeechInputService speechInput{{.permissions = permissions,
                                    .microphone = microphone,
                                    .recognition = recognition,
                                    .speechOutput = hostedOutput.speechOutput,
                                    .diagnostics = speechDiagnostics,
                                    .clock = clock}};
};

} // namespace kelmora::test
