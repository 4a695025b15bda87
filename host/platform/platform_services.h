#pragma once

#include "base/clock.h"
#include "host/platform/accessibility/accessibility_hooks.h"
#include "host/platform/application_info/application_info.h"
#include "host/platform/application_restarter/application_restarter.h"
#include "host/platform/audio_capture/audio_capture.h"
#include "host/platform/audio_permissions/audio_permissions.h"
#include "host/platform/platform_identifier/platform_identifier_source.h"
#include "host/platform/settings_panes/settings_panes.h"
#include "host/platform/speech_recognizer/speech_recognizer.h"
#include "host/platform/speech_synthesis/speech_synthesizing.h"
#include "host/platform/user_defaults/user_defaults.h"
#include "host/platform/voice_catalog/voice_catalog.h"

#include <memory>

namespace kelmora::platform {

// Every platform service the host's bridges use. The bridges share them for the life of the
// process.
struct PlatformServices {
    std::shared_ptr<AudioPermissions> audioPermissions;
    std::shared_ptr<SettingsPanes> settingsPanes;
    std::shared_ptr<ApplicationRestarter> applicationRestarter;
    std::shared_ptr<PlatformIdentifierSource> platformIdentifier;
    std::shared_ptr<ApplicationInfo> applicationInfo;
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<AccessibilityHooks> accessibilityHooks;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AudioCapture> audioCapture;
    std::shared_ptr<SpeechRecognizer> speechRecognizer;
    SpeechSynthesizerFactory makeSpeechSynthesizer;
    std::shared_ptr<VoiceCatalog> voiceCatalog;
};

// The services of this machine.
PlatformServices linuxPlatformServices();

} // namespace kelmora::platform
