/*
 * Checks how the chosen application languages are kept in a JSON file: what is written, who may
 * read it, and what happens when the file is missing, damaged or cannot be replaced. Saving and
 * reading are coroutines that the tests run to their end one after another. A bad or absent file
 * reads as no setting, while a save that cannot be carried out throws and leaves the earlier
 * setting in place. The last test covers where the file lies by default.
 */
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "host/platform/user_defaults/linux_user_defaults.h"
#include "tests/support/file_permissions.h"
#include "tests/support/run_coroutine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;

class LinuxUserDefaultsTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        // The only variable set, so the system languages come from it alone: de_AT.UTF-8 is
        // reported as de-AT.
        environment.insert(QStringLiteral("LANG"), QStringLiteral("de_AT.UTF-8"));
        return environment;
    }

    void writeSettings(const QByteArray& contents)
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir root;
    // The folders config and Kelmora do not exist at first, so a save has to create them before it
    // can write.
    QString settingsPath = root.filePath(QStringLiteral("config/Kelmora/user-defaults.json"));
};

TEST_F(LinuxUserDefaultsTest, ASavedListIsReadBackAndKeptAsJson)
{
    LinuxUserDefaults defaults(environment(), settingsPath);
    EXPECT_EQ(runCoroutine(defaults.applicationLanguages()), std::nullopt);

    runCoroutine(defaults.saveApplicationLanguages({QStringLiteral("zh-Hant")}));

    EXPECT_EQ(runCoroutine(defaults.applicationLanguages()), QStringList{QStringLiteral("zh-Hant")});
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the exact bytes: compact JSON without spaces, closed by one line break.
    EXPECT_EQ(file.readAll(), QByteArray("{\"AppleLanguages\":[\"zh-Hant\"]}\n"));
    // The saved zh-Hant does not leak into the system languages, which still follow the
    // environment.
    EXPECT_EQ(LinuxUserDefaults(environment(), settingsPath).systemLanguages(), QStringList{QStringLiteral("de-AT")});
}

TEST_F(LinuxUserDefaultsTest, TheSavedLanguageAndItsFoldersArePrivateWhateverTheUmask)
{
    // Has to stay alive through the save, because a umask applies at the moment a folder or file
    // is created.
    const WideUmask umask;
    runCoroutine(LinuxUserDefaults(environment(), settingsPath).saveApplicationLanguages({QStringLiteral("pl")}));
    EXPECT_EQ(permissionsOf(root.filePath(QStringLiteral("config"))), QStringLiteral("0700"));
    EXPECT_EQ(permissionsOf(root.filePath(QStringLiteral("config/Kelmora"))), QStringLiteral("0700"));
    EXPECT_EQ(permissionsOf(settingsPath), QStringLiteral("0600"));
}

TEST_F(LinuxUserDefaultsTest, ADamagedOrForeignFileCountsAsNoSetting)
{
    // In turn: no JSON, a list at the top, a string in place of the list, a list with a number in
    // it, a byte that is not valid UTF-8, and an object without the key. One bad entry voids the
    // whole list, so "pl" beside 3 gives no setting and not "pl".
    const QByteArray damaged[] = {
        "not json",
        "[\"pl\"]",
        "{\"AppleLanguages\":\"pl\"}",
        "{\"AppleLanguages\":[\"pl\",3]}",
        "{\"AppleLanguages\":[\"\xff\"]}",
        "{\"other\":[\"pl\"]}",
    };
    for (const QByteArray& contents : damaged) {
        replaceFileAtomically(settingsPath, contents);
        // Built anew for each content, so an answer kept from the previous round cannot hide a
        // wrong result.
        LinuxUserDefaults defaults(environment(), settingsPath);
        EXPECT_EQ(runCoroutine(defaults.applicationLanguages()), std::nullopt) << contents.constData();
    }
}

TEST_F(LinuxUserDefaultsTest, ASaveThatCannotBeWrittenFailsAndLeavesTheOldSetting)
{
    LinuxUserDefaults defaults(environment(), settingsPath);
    runCoroutine(defaults.saveApplicationLanguages({QStringLiteral("pl")}));
    // The new contents go to this neighbouring name first, and a folder there blocks that even for
    // root, whom permission bits would not stop. The old file has not been touched by then.
    ASSERT_TRUE(QDir().mkpath(settingsPath + QStringLiteral(".next"))); // the temporary file cannot be made

    EXPECT_THROW(runCoroutine(defaults.saveApplicationLanguages({QStringLiteral("de")})), FileError);
    EXPECT_EQ(runCoroutine(defaults.applicationLanguages()), QStringList{QStringLiteral("pl")});
}

TEST_F(LinuxUserDefaultsTest, WithoutASettingsFolderNothingIsReadAndSavingFails)
{
    LinuxUserDefaults defaults(environment(), QString());
    EXPECT_EQ(runCoroutine(defaults.applicationLanguages()), std::nullopt);
    EXPECT_THROW(runCoroutine(defaults.saveApplicationLanguages({QStringLiteral("pl")})), FileError);
}

TEST(LinuxUserDefaultsPathTest, LiesUnderTheXdgConfigurationFolderAndNeverInTheCurrentFolder)
{
    // The variable belongs to the whole process and is put back at the end. A null value means it
    // was not set, which is different from set but empty, so the two are restored differently.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", root.path().toUtf8());
    EXPECT_EQ(LinuxUserDefaults::defaultSettingsPath(), root.path() + QStringLiteral("/Kelmora/user-defaults.json"));
    // The XDG rules require an absolute path, so a relative value has to be ignored and must not
    // be resolved against the current folder.
    qputenv("XDG_CONFIG_HOME", "relative/folder");
    EXPECT_FALSE(LinuxUserDefaults::defaultSettingsPath().startsWith(QStringLiteral("relative")));
    // An empty path is a valid answer as well: it stands for having no settings folder, the case
    // in which saving throws.
    EXPECT_TRUE(LinuxUserDefaults::defaultSettingsPath().isEmpty()
                || QDir::isAbsolutePath(LinuxUserDefaults::defaultSettingsPath()));
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
} // namespace kelmora::platform
