#pragma once

#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/platform/user_defaults/user_defaults.h"

#include <memory>

namespace kelmora::host {

// Serves kelmora/ui_language: the system's preferred languages, the application's own language
// setting, and saving the language the learner chose for the user interface (applied from the
// next start).
class UiLanguageBridge {
public:
    static constexpr channels::Name channelName = channels::ui_language::channel;
    static inline const QString invalidLanguageCode = QStringLiteral("invalid_language");
    // The setting could not be kept (the learner's choice would be lost at the next start).
    static inline const QString saveFailedCode = QStringLiteral("ui_language_save_failed");

    UiLanguageBridge(engine::Messenger& messenger, std::shared_ptr<platform::UserDefaults> defaults);

private:
    std::shared_ptr<platform::UserDefaults> defaults_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
