#pragma once

#include "app/channels/host_speech_synthesis_adapter.h"
#include "app/speech/output/speech_output_service.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/virtual_clock.h"

#include <memory>

namespace kelmora::test {

// The speech output speaking through the speech synthesis adapter to a fake host, on a virtual
// clock. A test fixture derives from it after ::testing::Test and scripts the host's answers.
struct SpeechOutputOverFakeHost {
    explicit SpeechOutputOverFakeHost(std::shared_ptr<VirtualClock> sharedClock = std::make_shared<VirtualClock>())
        : clock(std::move(sharedClock))
    {
    }

    std::shared_ptr<VirtualClock> clock;
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostSpeechSynthesisAdapter adapter{messenger, *clock};
    SpeechOutputService speechOutput{SpeechOutputSynthesis::of(adapter), clock};
};

} // namespace kelmora::test
