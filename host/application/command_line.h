#pragma once

#include <QStringList>

#include <optional>

namespace kelmora::host {

// The host's command-line switches. A switch ending in "=" is matched by prefix and carries the
// rest of the argument as its value (possibly empty); any other must equal the whole argument.
// Matching is exact and case-sensitive; there are no short forms.
namespace switches {
inline constexpr QStringView presentationForeground = u"--presentation=foreground";
inline constexpr QStringView presentationBackground = u"--presentation=background";
inline constexpr QStringView e2eSetupBoundary = u"--e2e-setup-boundary=";
inline constexpr QStringView e2eSttGate = u"--e2e-stt-gate=";
inline constexpr QStringView e2eAccessibilityBridge = u"--e2e-accessibility-bridge";
inline constexpr QStringView persistentDataMode = u"--persistent-data-mode=";
inline constexpr QStringView captureCurrentControl = u"--capture-current-control=";
inline constexpr QStringView catalogDiagnosticReceiptId = u"--catalog-diagnostic-receipt-id=";
inline constexpr QStringView launchDebug = u"--launch-debug=";
} // namespace switches

// The process's arguments as it was started (program path first), read but never rewritten.
class CommandLine {
public:
    explicit CommandLine(QStringList arguments);
    // The arguments of the running process exactly as main() received them, before the Qt
    // application object removes its own options.
    static CommandLine fromMain(int argc, char** argv);

    const QStringList& arguments() const { return arguments_; }

    // Some argument equals `wholeSwitch`.
    bool contains(QStringView wholeSwitch) const;
    // Some argument begins with `prefixSwitch` (a switch ending in "=").
    bool containsPrefix(QStringView prefixSwitch) const;
    // The values of every argument beginning with `prefixSwitch`, in argument order.
    QStringList valuesOf(QStringView prefixSwitch) const;
    // The value of the first such argument, or none.
    std::optional<QString> firstValueOf(QStringView prefixSwitch) const;

private:
    // The arguments after the program path: the program path is never a switch.
    QStringList switchCandidates() const;

    QStringList arguments_;
};

} // namespace kelmora::host
