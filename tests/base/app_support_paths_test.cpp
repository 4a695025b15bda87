/*
 * The support folder is looked up before, during and after the life of a TemporaryAppSupport, once
 * with XDG_DATA_HOME unset and once with it set. The path must follow the temporary data home and
 * then return to what it was.
 */
#include "base/app_support_paths.h"
#include "tests/support/temporary_app_support.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(AppSupportPathsTest, FollowsTheDataHomeOfATemporarySupportFolderAndRestoresIt)
{
    for (const std::optional<QByteArray>& outer :
         {std::optional<QByteArray>(), std::optional<QByteArray>("/tmp/kelmora-outer")}) {
        if (outer)
            qputenv("XDG_DATA_HOME", *outer);
        else
            qunsetenv("XDG_DATA_HOME");
        const QString before = kelmoraSupportDirectory();
        QString temporaryHome;
        {
            const TemporaryAppSupport support;
            temporaryHome = support.dataHome();
            EXPECT_EQ(kelmoraSupportDirectory(), support.dataHome() + QStringLiteral("/Kelmora"));
            EXPECT_EQ(support.kelmoraFile(QStringLiteral("a.json")),
                      kelmoraSupportDirectory() + QStringLiteral("/a.json"));
            // Asking for the path must not create the folder.
            EXPECT_FALSE(QFileInfo::exists(kelmoraSupportDirectory()));
        }
        EXPECT_EQ(kelmoraSupportDirectory(), before);
        // An unset variable has to be unset again, not left behind as an empty one.
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_DATA_HOME"), outer.has_value());
        EXPECT_FALSE(QFileInfo::exists(temporaryHome));
    }
    // The second round leaves the variable set, which would reach later tests in this process.
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace kelmora::test
