#include "host/platform/application_restarter/linux_application_restarter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

std::optional<std::optional<QString>> relaunchOnce(LinuxApplicationRestarter& restarter)
{
    std::optional<std::optional<QString>> outcome;
    restarter.relaunch(true, [&outcome](std::optional<QString> failure) { outcome = std::move(failure); });
    EXPECT_FALSE(outcome.has_value()) << "answered inside the call";
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000));
    return outcome;
}

TEST(LinuxApplicationRestarterTest, StartsTheProgramAgainWithoutArguments)
{
    QTemporaryDir root;
    const QString record = root.filePath(QStringLiteral("arguments"));
    const QString program = root.filePath(QStringLiteral("program"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"started with $# arguments\" > '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LinuxApplicationRestarter restarter(program);
    const auto outcome = relaunchOnce(restarter);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&record] { return QFileInfo(record).size() > 0; }, 10000));
    QFile result(record);
    result.open(QIODevice::ReadOnly);
    EXPECT_EQ(result.readAll(), QByteArray("started with 0 arguments\n"));
}

TEST(LinuxApplicationRestarterTest, AProgramThatCannotStartAnswersThePlatformsDescription)
{
    LinuxApplicationRestarter restarter(QStringLiteral("/nonexistent/kelmora"));
    const auto outcome = relaunchOnce(restarter);
    ASSERT_TRUE(outcome.has_value() && outcome->has_value());
    EXPECT_FALSE((*outcome)->isEmpty());
}

} // namespace
} // namespace kelmora::platform
