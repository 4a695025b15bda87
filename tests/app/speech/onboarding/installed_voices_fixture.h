/*
 * Puts a real state store and voice catalogue service on top of a scripted loader, saver and
 * system catalogue. Tests choose the configuration with load and the voices with install, and call
 * voices.start() themselves before installing.
 */
#pragma once

#include "app/core/state/application_state_store.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/pending_events.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelmora::test {

inline SystemVoice voice(const char* id, TutorVoiceGender gender, const char* locale = "en-GB")
{
    return {.id = id, .name = id, .locale = locale, .gender = gender};
}

// A store on the configuration the test loads, and the voice catalogue over the system voices it installs.
class InstalledVoicesTest : public ::testing::Test {
protected:
    // Sets the state before loading, because the store's loader copies whatever is in loaded when
    // it runs. Calling it again swaps the configuration within one test.
    void load(std::optional<UserConfiguration> configuration)
    {
        loaded = ApplicationState::empty().copyWith({.userConfiguration = std::move(configuration)});
        runCoroutine(store.load());
    }

    void install(QList<SystemVoice> voices)
    {
        catalog.deliver(std::move(voices));
        // Lets the delivered list reach the service before the test goes on.
        runPendingEvents();
    }

    ApplicationState loaded = ApplicationState::empty();
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return ApplicationState(loaded); },
                                saver.saver()};
    test::FakeSystemVoiceCatalog catalog;
    VoiceCatalogService voices{catalog};
};

} // namespace kelmora::test
