/*
 * Checks how switches are looked up among program arguments, by whole argument and by prefix. A
 * table gives the arguments and the expected result of each kind of lookup, and two further tests
 * cover the program path and the conversion from main's argc and argv.
 */
#include "host/application/command_line.h"

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

CommandLine commandLine(QStringList switches)
{
    // CommandLine treats its first entry as the program path, so without this the first switch of
    // each row would be skipped.
    switches.prepend(QStringLiteral("/opt/kelmora/bin/kelmora"));
    return CommandLine(std::move(switches));
}

// One row: the arguments after the program path, then what each kind of lookup sees.
struct SwitchCase {
    QStringList arguments;
    QStringView name;
    bool contains; // whole-argument match
    QStringList values; // prefix match, in argument order
};

class SwitchTableTest : public ::testing::TestWithParam<SwitchCase> { };

TEST_P(SwitchTableTest, MatchesExactlyAndCaseSensitively)
{
    const auto& c = GetParam();
    const CommandLine line = commandLine(c.arguments);
    EXPECT_EQ(line.contains(c.name), c.contains);
    EXPECT_EQ(line.valuesOf(c.name), c.values);
    // The two remaining lookups are derived from the list of values: a prefix is present exactly
    // when the list is not empty, and the first value is its first entry. An empty value still
    // counts as found, so {""} gives an empty string and not nullopt.
    EXPECT_EQ(line.containsPrefix(c.name), !c.values.isEmpty());
    EXPECT_EQ(line.firstValueOf(c.name), c.values.isEmpty() ? std::nullopt : std::optional<QString>(c.values.first()));
}

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.name.toString().toStdString() << " in [" << c.arguments.join(u' ').toStdString() << "]";
}

// A value is whatever follows the name in an argument that starts with it. The name in the
// persistent data rows ends with an equals sign, so "--persistent-data-mode==a=b" yields "=a=b",
// and the same switch without the sign does not match. A whole match yields an empty value, and
// repeated switches yield one value each. Case, a trailing space and the number of leading dashes
// all matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchTableTest,
    ::testing::Values(SwitchCase{{"--presentation=foreground"}, switches::presentationForeground, true, {""}},
                      SwitchCase{{"--presentation=Foreground"}, switches::presentationForeground, false, {}},
                      SwitchCase{{"--presentation=foreground "}, switches::presentationForeground, false, {" "}},
                      SwitchCase{{"-presentation=foreground"}, switches::presentationForeground, false, {}},
                      SwitchCase{{"--e2e-accessibility-bridge", "--e2e-accessibility-bridge"},
                                 switches::e2eAccessibilityBridge,
                                 true,
                                 {"", ""}},
                      SwitchCase{{"--e2e-accessibility-bridge=1"}, switches::e2eAccessibilityBridge, false, {"=1"}},
                      SwitchCase{{}, switches::persistentDataMode, false, {}},
                      SwitchCase{{"--persistent-data-mode=clean"}, switches::persistentDataMode, false, {"clean"}},
                      SwitchCase{{"--persistent-data-mode="}, switches::persistentDataMode, true, {""}},
                      SwitchCase{{"--persistent-data-mode"}, switches::persistentDataMode, false, {}},
                      SwitchCase{{"--persistent-data-mode=clean", "x", "--persistent-data-mode=personal"},
                                 switches::persistentDataMode,
                                 false,
                                 {"clean", "personal"}},
                      SwitchCase{{"--persistent-data-mode==a=b"}, switches::persistentDataMode, false, {"=a=b"}},
                      SwitchCase{{"--Persistent-Data-Mode=clean"}, switches::persistentDataMode, false, {}},
                      SwitchCase{{"--capture-current-control="}, switches::captureCurrentControl, true, {""}},
                      SwitchCase{{"--capture-current-control=/tmp/a", "--capture-current-control=/tmp/b"},
                                 switches::captureCurrentControl,
                                 false,
                                 {"/tmp/a", "/tmp/b"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(CommandLineTest, TheProgramPathIsNeverASwitch)
{
    // The switch stands where the program path belongs, so lookups must pass over it, although
    // arguments() still returns it.
    const CommandLine line({QStringLiteral("--e2e-accessibility-bridge")});
    EXPECT_FALSE(line.contains(switches::e2eAccessibilityBridge));
    EXPECT_EQ(line.arguments(), QStringList{QStringLiteral("--e2e-accessibility-bridge")});
}

TEST(CommandLineTest, MainsArgumentsAreTakenWholeAndInOrder)
{
    // Writable arrays are needed because argv holds char pointers, to which string literals do not
    // convert.
    char program[] = "kelmora";
    char qtOption[] = "-platform";
    char qtValue[] = "offscreen";
    char ours[] = "--persistent-data-mode=personal";
    // The closing null follows main's convention and is not counted in the 4 passed below.
    char* argv[] = {program, qtOption, qtValue, ours, nullptr};

    EXPECT_EQ(CommandLine::fromMain(4, argv).arguments(),
              (QStringList{"kelmora", "-platform", "offscreen", "--persistent-data-mode=personal"}));
}

} // namespace
} // namespace kelmora::host
