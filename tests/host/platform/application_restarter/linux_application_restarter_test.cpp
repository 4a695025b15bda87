/*
 * Checks that the restarter launches a given program with the right arguments, or answers a
 * description when it cannot. A small shell script stands in for the application and records the
 * arguments it was started with.
 */
#include "host/platform/application_restarter/linux_application_restarter.h"
#include "tests/support/run_coroutine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;

TEST(LinuxApplicationRestarterTest, StartsTheProgramAgainWithoutArgumentsOrInTheBackground)
{
    const struct {
        bool activates;
        QByteArray arguments;
    } cases[] = {{true, ""}, {false, "--presentation=background"}};
    for (const auto& c : cases) {
        // A new folder for each case keeps the record of the earlier run from satisfying the wait
        // below.
        QTemporaryDir root;
        const QString record = root.filePath(QStringLiteral("arguments"));
        const QString program = root.filePath(QStringLiteral("program"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes the argument count and the arguments: `0:` for a normal start and
        // `1:--presentation=background` for one in the background.
        script.write(QStringLiteral("#!/bin/sh\necho \"$#:$*\" > '%1'\n").arg(record).toUtf8());
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        LinuxApplicationRestarter restarter(program);
        EXPECT_EQ(runCoroutine(restarter.relaunch(c.activates)), std::nullopt);
        // The relaunch answers without waiting for the program to finish. The shell creates the
        // record before it writes to it, so the wait looks for content and not just for the file.
        ASSERT_TRUE(QTest::qWaitFor([&record] { return QFileInfo(record).size() > 0; }, 10000));
        QFile result(record);
        result.open(QIODevice::ReadOnly);
        EXPECT_EQ(result.readAll(), QByteArray::number(c.arguments.isEmpty() ? 0 : 1) + ':' + c.arguments + '\n')
            << c.activates;
    }
}

TEST(LinuxApplicationRestarterTest, AProgramThatCannotStartAnswersThePlatformsDescription)
{
    LinuxApplicationRestarter restarter(QStringLiteral("/nonexistent/kelmora"));
    const std::optional<QString> failure = runCoroutine(restarter.relaunch(true));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

} // namespace
} // namespace kelmora::platform
