/*
 * Lets tests call a host over its channels while scripted objects stand in for the platform.
 * ScriptedPlatform creates those objects and hands them to the host as its services, and the test
 * keeps the same pointers to script and inspect them. A test calls install() first and then uses
 * call(), begin() or listen() from the library's side of the shared messenger. Work that depends
 * on time goes on when advance() moves the virtual clock.
 */
#pragma once

#include "engine/channel_errors.h"
#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "host/application/app_delegate.h"
#include "host/platform/accessibility/scripted_accessibility_hooks.h"
#include "host/platform/application_info/scripted_application_info.h"
#include "host/platform/application_restarter/scripted_application_restarter.h"
#include "host/platform/audio_capture/scripted_audio_capture.h"
#include "host/platform/audio_permissions/scripted_audio_permissions.h"
#include "host/platform/platform_identifier/scripted_platform_identifier_source.h"
#include "host/platform/settings_panes/scripted_settings_panes.h"
#include "host/platform/speech_recognizer/scripted_speech_recognizer.h"
#include "host/platform/speech_synthesis/scripted_speech_synthesizer.h"
#include "host/platform/user_defaults/scripted_user_defaults.h"
#include "host/platform/voice_catalog/scripted_voice_catalog.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace kelmora::host {

// The scripted twin of every platform service.
struct ScriptedPlatform {
    std::shared_ptr<platform::ScriptedAudioPermissions> permissions
        = std::make_shared<platform::ScriptedAudioPermissions>();
    std::shared_ptr<platform::ScriptedSettingsPanes> settingsPanes
        = std::make_shared<platform::ScriptedSettingsPanes>();
    std::shared_ptr<platform::ScriptedApplicationRestarter> restarter
        = std::make_shared<platform::ScriptedApplicationRestarter>();
    std::shared_ptr<platform::ScriptedPlatformIdentifierSource> identifier
        = std::make_shared<platform::ScriptedPlatformIdentifierSource>();
    std::shared_ptr<platform::ScriptedApplicationInfo> applicationInfo
        = std::make_shared<platform::ScriptedApplicationInfo>();
    std::shared_ptr<platform::ScriptedUserDefaults> userDefaults = std::make_shared<platform::ScriptedUserDefaults>();
    std::shared_ptr<platform::ScriptedAccessibilityHooks> accessibilityHooks
        = std::make_shared<platform::ScriptedAccessibilityHooks>();
    // The host gets this same clock, so a test controls its time through advance() instead of
    // waiting.
    std::shared_ptr<test::VirtualClock> clock = std::make_shared<test::VirtualClock>();
    std::shared_ptr<platform::ScriptedAudioCapture> audioCapture = std::make_shared<platform::ScriptedAudioCapture>();
    std::shared_ptr<platform::ScriptedSpeechRecognizer> speechRecognizer
        = std::make_shared<platform::ScriptedSpeechRecognizer>();
    // Held by value, unlike its neighbours, because the host receives a factory from it and not
    // one finished synthesizer.
    platform::ScriptedSpeechSynthesizers synthesizers;
    std::shared_ptr<platform::ScriptedVoiceCatalog> voiceCatalog = std::make_shared<platform::ScriptedVoiceCatalog>();

    // Copies shared pointers, not the scripted objects, so what a test scripts after install()
    // still reaches the host.
    platform::PlatformServices services() const
    {
        return platform::PlatformServices{
            .audioPermissions = permissions,
            .settingsPanes = settingsPanes,
            .applicationRestarter = restarter,
            .platformIdentifier = identifier,
            .applicationInfo = applicationInfo,
            .userDefaults = userDefaults,
            .accessibilityHooks = accessibilityHooks,
            .clock = clock,
            .audioCapture = audioCapture,
            .speechRecognizer = speechRecognizer,
            .makeSpeechSynthesizer = synthesizers.factory(),
            .voiceCatalog = voiceCatalog,
        };
    }
};

// What the library received on an event channel while it listened.
struct ReceivedEvents {
    std::vector<engine::ChannelValue> events;
    // Kept beside the events so that the test holds the listening and its results as one object.
    std::shared_ptr<engine::EventSubscription> subscription;
};

// A host installed on a messenger with the scripted platform, called from the library's side.
class HostChannelsTest : public ::testing::Test {
protected:
    // Installs the host as started with `switches` after the program path.
    void install(QStringList switches = {})
    {
        // The command line expects the program path first, so switches A and B become kelmora, A,
        // B.
        switches.prepend(QStringLiteral("kelmora"));
        // On a second install() the new delegate is built before the old one is destroyed, and
        // only then put on the messenger.
        delegate = std::make_unique<AppDelegate>(CommandLine(switches), platform.services());
        delegate->installDiagnosticsHandler(messenger);
    }

    QCoro::Task<engine::ChannelValue> invoke(const QString& channel, const QString& method,
                                             engine::ChannelValue arguments = {})
    {
        const engine::MethodChannel library(messenger, channel);
        return library.invoke(method, std::move(arguments));
    }

    // Runs the call to its end and throws if it failed. For a call whose answer waits for the
    // clock or another step of the test, use begin(), which returns while the call is still open.
    engine::ChannelValue call(const QString& channel, const QString& method, engine::ChannelValue arguments = {})
    {
        return test::runCoroutine(invoke(channel, method, std::move(arguments)));
    }

    // A call left waiting for its answer, once the events it set off have run.
    test::TaskProbe<engine::ChannelValue> begin(const QString& channel, const QString& method,
                                                engine::ChannelValue arguments = {})
    {
        test::TaskProbe<engine::ChannelValue> probe(invoke(channel, method, std::move(arguments)));
        // Lets the request reach the host and its first effects happen, so the test can check them
        // or call advance() before looking at the probe.
        test::runPendingEvents();
        return probe;
    }

    // Moves the virtual clock on and runs what fell due.
    void advance(std::chrono::milliseconds duration)
    {
        platform.clock->advance(duration);
        // Moving the clock alone is not enough: work that became due may still be waiting in the
        // event queue.
        test::runPendingEvents();
    }

    // The channel error the finished call failed with; fails the test on any other ending.
    static engine::ChannelError errorOf(const test::TaskProbe<engine::ChannelValue>& probe)
    {
        try {
            // Rethrowing is the way to learn the type of a stored exception. A call that succeeded
            // has none, skips this and ends in the test failure below.
            if (probe.failure())
                std::rethrow_exception(probe.failure());
        } catch (const engine::ChannelError& error) {
            return error;
        } catch (...) {
        }
        ADD_FAILURE() << "no channel error: " << probe.failureText().toStdString();
        // The function must return an error even after a failed check. The placeholder code lets
        // the test continue and makes later comparisons show what happened.
        return engine::ChannelError(QStringLiteral("<none>"));
    }

    // The channel error the call is answered with; fails the test on any other answer.
    engine::ChannelError callError(const QString& channel, const QString& method, engine::ChannelValue arguments = {})
    {
        // Only a ChannelError is caught here. Another kind of exception, such as one for a missing
        // handler, passes on to the test unless it derives from ChannelError.
        try {
            const engine::ChannelValue value = call(channel, method, std::move(arguments));
            ADD_FAILURE() << method.toStdString() << " answered " << value.toDebugString().toStdString();
        } catch (const engine::ChannelError& error) {
            return error;
        }
        return engine::ChannelError(QStringLiteral("<no error>"));
    }

    // Whether the call went unhandled (not implemented, or no handler at all).
    bool isUnhandled(const QString& channel, const QString& method, engine::ChannelValue arguments = {})
    {
        // An ordinary answer gives false. An error other than a missing handler is not turned into
        // false but passes on to the test, so a failing handler is not mistaken for a working one.
        try {
            call(channel, method, std::move(arguments));
        } catch (const engine::MissingChannelHandler&) {
            return true;
        }
        return false;
    }

    // Listens on the channel from the library's side; the listening is in place when this returns.
    std::shared_ptr<ReceivedEvents> listen(const QString& channel)
    {
        auto received = std::make_shared<ReceivedEvents>();
        // The callback writes through a plain pointer, so the returned object must live as long as
        // events can arrive. A shared pointer there could make the object keep itself alive
        // through its own subscription.
        received->subscription = engine::EventChannel(messenger, channel)
                                     .listen([events = received.get()](const engine::ChannelValue& event) {
                                         events->events.push_back(event);
                                     });
        // Delivers the listen request to the host, so an event sent right after this function
        // returns is not missed.
        test::runPendingEvents();
        return received;
    }

    // Members are destroyed in reverse order: the delegate goes first, while the messenger it was
    // installed on and the scripted platform still exist.
    ScriptedPlatform platform;
    engine::Messenger messenger;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace kelmora::host
