#pragma once

#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/platform/application_restarter/application_restarter.h"
#include "host/platform/audio_permissions/audio_permissions.h"
#include "host/platform/settings_panes/settings_panes.h"

#include <functional>
#include <memory>

namespace kelmora::host {

// Serves kelmora/audio_permissions: the microphone and speech recognition permissions, the
// settings panes where the learner grants them, and the relaunch after a grant made outside
// the application. Keeps no state: every answer comes from the platform at the moment of the call.
class AudioPermissionsBridge {
public:
    static constexpr channels::Name channelName = channels::audio_permissions::channel;
    static inline const QString settingsUnavailableCode = QStringLiteral("audio_permission_settings_unavailable");
    static inline const QString restartUnavailableCode = QStringLiteral("application_restart_unavailable");

    AudioPermissionsBridge(engine::Messenger& messenger, std::shared_ptr<platform::AudioPermissions> permissions,
                           std::shared_ptr<platform::SettingsPanes> settingsPanes,
                           std::shared_ptr<platform::ApplicationRestarter> restarter);

    // "notDetermined", "restricted", "denied" or "authorized"; a status the platform adds
    // later counts as "restricted".
    static QString toWire(platform::PermissionStatus status);

    // Answers null once the pane is being opened, else the settings-unavailable error.
    static void openSettings(platform::SettingsPanes& panes, platform::SettingsPane pane,
                             const engine::MethodReply& reply);

    // Starts a new instance; answers null and then ends this process, or answers the
    // restart-unavailable error with the platform's description and keeps running, after
    // `afterFailure` (when given) has run.
    static void restartApplication(const std::shared_ptr<platform::ApplicationRestarter>& restarter, bool activates,
                                   engine::MethodReply reply, std::function<void()> afterFailure);

private:
    void handle(const engine::MethodCall& call, engine::MethodReply reply);
    // Answers true at once when authorised, asks the learner when not determined, false otherwise.
    void ensureAuthorized(platform::AudioPermission permission, engine::MethodReply reply);

    std::shared_ptr<platform::AudioPermissions> permissions_;
    std::shared_ptr<platform::SettingsPanes> settingsPanes_;
    std::shared_ptr<platform::ApplicationRestarter> restarter_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
