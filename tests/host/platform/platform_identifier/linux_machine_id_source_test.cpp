/*
 * Checks how a machine identifier is picked from an ordered list of candidate files: the first one
 * that holds a single 32-digit hexadecimal id wins, and whatever else is found is passed over. The
 * fixture writes real files into a temporary folder and runs the source's coroutine to its end, so
 * a test states only paths and the expected text. The parameterised suite uses each malformed
 * content twice, once with a good file behind it and once alone, which tells skipping a file from
 * giving up.
 */
#include "host/platform/platform_identifier/linux_machine_id_source.h"
#include "tests/support/run_coroutine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;

class LinuxMachineIdSourceTest : public ::testing::Test {
protected:
    // The local QFile closes when it goes out of scope, so the contents are on disk before the
    // path is handed to the source.
    QString file(const char* name, const QByteArray& contents)
    {
        const QString path = root.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        return path;
    }

    std::optional<QString> read(QStringList paths)
    {
        LinuxMachineIdSource source(std::move(paths));
        return runCoroutine(source.readPlatformIdentifier());
    }

    QTemporaryDir root;
    // Has to stay below root, whose path its initialiser reads. Nothing creates a file of this
    // name.
    QString missing = root.filePath(QStringLiteral("missing"));
};

TEST_F(LinuxMachineIdSourceTest, TakesTheFirstFileThatHoldsAnIdWithoutItsLineBreak)
{
    const QString first = file("machine-id", "0123456789ABCDEF0123456789abcdef\n");
    const QString second = file("dbus-machine-id", "fedcba98765432100123456789abcdef\n");

    // The upper-case digits come back unchanged: the id is neither folded to one case nor altered
    // beyond losing its line break.
    EXPECT_EQ(read({first, second}), QStringLiteral("0123456789ABCDEF0123456789abcdef"));
    EXPECT_EQ(read({missing, second}), QStringLiteral("fedcba98765432100123456789abcdef"));
    EXPECT_EQ(read({file("empty", ""), file("blank", " \n"), second}),
              QStringLiteral("fedcba98765432100123456789abcdef"));
}

TEST_F(LinuxMachineIdSourceTest, NoReadableIdGivesNone)
{
    EXPECT_EQ(read({missing, file("empty", "\n")}), std::nullopt);
    EXPECT_EQ(read({root.path()}), std::nullopt); // a folder is not an id file
    EXPECT_EQ(read({}), std::nullopt);
}

struct NotAnIdCase {
    const char* name;
    QByteArray contents;
};

void PrintTo(const NotAnIdCase& c, std::ostream* out)
{
    *out << c.name;
}

class LinuxMachineIdSourceNotAnIdTest : public LinuxMachineIdSourceTest,
                                        public ::testing::WithParamInterface<NotAnIdCase> { };

// Such contents are shared by many machines: taking them would give all of them one device header.
TEST_P(LinuxMachineIdSourceNotAnIdTest, IsSkippedForTheNextFileAndAloneGivesNone)
{
    const QString notAnId = file("machine-id", GetParam().contents);
    const QString second = file("dbus-machine-id", "fedcba98765432100123456789abcdef\n");

    EXPECT_EQ(read({notAnId, second}), QStringLiteral("fedcba98765432100123456789abcdef"));
    EXPECT_EQ(read({notAnId}), std::nullopt);
}

// The near misses have 31 and 33 digits, or 32 characters ending in g. The last case is one
// full-width digit followed by 31 ASCII ones, so it also has 32 characters and would pass a check
// that accepts any Unicode digit. Its literal is split because a hex escape would otherwise take
// in the digits that follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxMachineIdSourceNotAnIdTest,
    ::testing::Values(NotAnIdCase{"SystemdPlaceholder", "uninitialized\n"},
                      NotAnIdCase{"OneDigitShort", "0123456789abcdef0123456789abcde\n"},
                      NotAnIdCase{"OneDigitLong", "0123456789abcdef0123456789abcdef0\n"},
                      NotAnIdCase{"NotHexadecimal", "0123456789abcdef0123456789abcdeg\n"},
                      NotAnIdCase{"UuidWithDashes", "01234567-89ab-cdef-0123-456789abcdef\n"},
                      NotAnIdCase{"TwoIds", "0123456789abcdef0123456789abcdef\n0123456789abcdef0123456789abcdef\n"},
                      NotAnIdCase{"FullWidthDigits",
                                  "\xef\xbc\x90"
                                  "123456789abcdef0123456789abcdef\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelmora::platform
