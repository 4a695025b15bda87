#pragma once

#include "engine/channel_names.h"
#include "engine/host_method_channel.h"
#include "host/application/command_line.h"
#include "host/application/main_window_presentation.h"
#include "host/platform/accessibility/accessibility_hooks.h"

#include <QLoggingCategory>

#include <memory>

namespace kelmora::host {

class CurrentCaptureControl;

// Each call and whether it was answered, at debug level (QT_LOGGING_RULES="kelmora.host.diagnostics.debug=true").
Q_DECLARE_LOGGING_CATEGORY(diagnosticsLog)

// Serves kelmora/diagnostics: how this process was asked to run (window mode, data file,
// accessibility for automated runs) and the library's side of the frame capture.
class DiagnosticsChannel {
public:
    static constexpr channels::Name channelName = channels::diagnostics::channel;
    static inline const QString defaultPersistentDataMode = QStringLiteral("default");
    static inline const QString repeatedPersistentDataModeCode = QStringLiteral("persistent-data-mode");
    static inline const QString repeatedPersistentDataModeMessage
        = QStringLiteral("persistent data mode was specified more than once");

    DiagnosticsChannel(engine::Messenger& messenger, CommandLine commandLine,
                       MainWindowPresentation::Mode windowPresentationMode,
                       std::shared_ptr<platform::AccessibilityHooks> accessibilityHooks,
                       bool inheritsAccessibilityBridge);

    // The capture control that answers the app's capture calls; without one "captureCurrentReady"
    // answers false.
    void setCaptureControl(std::shared_ptr<CurrentCaptureControl> control) { captureControl_ = std::move(control); }
    // The launch-debug map as JSON text, answered to "launchDebug"; none answers null.
    void setLaunchDebug(std::optional<QString> map) { launchDebug_ = std::move(map); }

    // The value of "--persistent-data-mode=", unchecked; "default" without it; none when it was
    // given more than once.
    static std::optional<QString> persistentDataMode(const CommandLine& commandLine);

    engine::HostMethodChannel& channel() { return channel_; }

private:
    void handle(const engine::MethodCall& call, const engine::MethodReply& reply);
    // True for automated runs with the accessibility switch; the first true answer switches
    // the accessibility hooks on.
    bool e2eAccessibilityMode();

    CommandLine commandLine_;
    MainWindowPresentation::Mode windowPresentationMode_;
    std::shared_ptr<platform::AccessibilityHooks> accessibilityHooks_;
    // A relaunch of an automated run keeps the accessibility switch of the instance before it.
    bool inheritsAccessibilityBridge_;
    bool accessibilityHooksInstalled_ = false;
    std::shared_ptr<CurrentCaptureControl> captureControl_;
    std::optional<QString> launchDebug_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
