/*
 * These tests check the result of the install and packaging rules by running the real tools and
 * reading their exit codes and output. One group installs the build once into a temporary folder
 * and examines the program, launcher entry, icons and AppStream description there. The last test
 * builds a Debian package and checks its dependencies and file list. Both need a finished build
 * and the tools on the search path.
 */
#include "host/application/application_dock_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

// Used for the installed tree and for the package, so a size added here has to be present in both.
const int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// An exit code of -1 covers a program that didn't start, didn't end in time or crashed, so tests
// only need to compare with 0. The output then explains the failure.
struct Finished {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end (a few minutes at most), its error output after its standard output.
Finished run(const QString& program, const QStringList& arguments)
{
    // No shell is involved: each argument is passed as it is, so paths with spaces need no
    // quoting. If the function returns early, the destructor of QProcess kills a program that is
    // still running.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(240000))
        return {.exitCode = -1, .output = program + QStringLiteral(": ") + process.errorString()};
    // After a crash the exit code has no meaning, so it is replaced by -1.
    return {.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            .output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())};
}

QString desktopEntryName()
{
    // The name comes from the constant that the application itself uses, so the tests fail if the
    // installed files and the application stop agreeing on it.
    return ApplicationDockIcon::desktopFileName + QStringLiteral(".desktop");
}

QString metainfoName()
{
    return ApplicationDockIcon::desktopFileName + QStringLiteral(".metainfo.xml");
}

// What `cmake --install` put under a temporary prefix (stripped, as the package has it), checked
// with Debian's own validators.
class InstallRules : public ::testing::Test {
protected:
    // Installing is slow, so it happens once for the whole group. The tests share the tree and
    // must only read it.
    static void SetUpTestSuite()
    {
        prefix = new QTemporaryDir();
        installed = new Finished(run(QStringLiteral("cmake"),
                                     {QStringLiteral("--install"), QStringLiteral(KELMORA_BUILD_DIR),
                                      QStringLiteral("--prefix"), prefix->path(), QStringLiteral("--strip")}));
    }

    // Deleting the temporary folder object also removes the installed files.
    static void TearDownTestSuite()
    {
        delete installed;
        delete prefix;
    }

    // A fatal failure in SetUp() skips the test's body, so after a failed install each test
    // reports the output of cmake instead of missing files.
    void SetUp() override { ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString(); }

    static QString path(const QString& relative) { return QDir(prefix->path()).filePath(relative); }

    // Null until SetUpTestSuite() has run, so path() may be used only inside this group's tests.
    static inline QTemporaryDir* prefix = nullptr;
    static inline Finished* installed = nullptr;
};

TEST_F(InstallRules, TheProgramFindsItsAppLibraryInTheInstalledTree)
{
    const QString program = path(QStringLiteral("bin/kelmora"));
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    const Finished linked = run(QStringLiteral("ldd"), {program});
    ASSERT_EQ(linked.exitCode, 0) << linked.output.toStdString();
    // ldd can end with 0 although a library is missing, so its text has to be searched as well.
    EXPECT_FALSE(linked.output.contains(QStringLiteral("not found"))) << linked.output.toStdString();
    // The group captures the path after the arrow: from "libApp.so => /tmp/x/lib/libApp.so
    // (0x7f00)" it takes "/tmp/x/lib/libApp.so".
    const QRegularExpressionMatch app
        = QRegularExpression(QStringLiteral("libApp\\.so => (\\S+)")).match(linked.output);
    ASSERT_TRUE(app.hasMatch()) << linked.output.toStdString();
    // Both sides are made canonical because the resolved path may contain ".." or symbolic links.
    // A library picked up from the build folder would fail here.
    EXPECT_TRUE(QFileInfo(app.captured(1)).canonicalFilePath().startsWith(QDir(prefix->path()).canonicalPath()))
        << app.captured(1).toStdString();
}

TEST_F(InstallRules, TheLauncherEntryIsValidAndNamedAsTheRunningWindowsDesktopFile)
{
    const QString entry = path(QStringLiteral("share/applications/") + desktopEntryName());
    ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
    const Finished validated = run(QStringLiteral("desktop-file-validate"), {entry});
    // The validator ends with 0 even when it prints warnings or hints, so the output has to be
    // empty too.
    EXPECT_EQ(validated.exitCode, 0);
    EXPECT_EQ(validated.output, QString()) << "warnings and hints too";

    QSettings read(entry, QSettings::IniFormat);
    read.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(read.value(QStringLiteral("Exec")).toString(), QStringLiteral("kelmora"));
    EXPECT_EQ(read.value(QStringLiteral("Icon")).toString(), ApplicationDockIcon::desktopFileName);
    // What the X11 window's class names (the application's name), for desktops that match by it.
    EXPECT_EQ(read.value(QStringLiteral("StartupWMClass")).toString(), QStringLiteral("Kelmora"));
}

TEST_F(InstallRules, TheIconIsInEveryUsualHicolorSize)
{
    for (const int size : iconSizes) {
        const QString icon = path(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size)
                                  + ApplicationDockIcon::desktopFileName + QStringLiteral(".png"));
        // An image that is missing or can't be decoded has the size 0 by 0, so this one comparison
        // covers presence, format and dimensions. For 16 the folder is "hicolor/16x16/apps", as
        // arg() fills in both places.
        EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << icon.toStdString();
    }
}

TEST_F(InstallRules, TheAppStreamDescriptionIsValidAndLaunchesTheEntry)
{
    const QString metainfo = path(QStringLiteral("share/metainfo/") + metainfoName());
    // The --nonet option keeps the validation from depending on network access.
    const Finished validated = run(QStringLiteral("appstream-util"),
                                   {QStringLiteral("validate-relax"), QStringLiteral("--nonet"), metainfo});
    EXPECT_EQ(validated.exitCode, 0) << validated.output.toStdString();
    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<id>") + ApplicationDockIcon::desktopFileName + QStringLiteral("</id>")));
    // The id above has no suffix, but the launchable element names the desktop file with its
    // ".desktop" ending.
    EXPECT_TRUE(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + desktopEntryName()
                              + QStringLiteral("</launchable>")));
    // The tag is left open after the version, so further attributes such as a date may follow.
    EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"" KELMORA_VERSION "\"")));
}

// The Debian package of `make package`: its declared dependencies and its files.
TEST(DebianPackage, DeclaresWhatTheProgramNeedsAndHoldsTheInstalledTree)
{
    // A fresh folder holds no earlier packages, so exactly one .deb file has to be there
    // afterwards.
    QTemporaryDir output;
    const Finished packed = run(QStringLiteral("cpack"),
                                {QStringLiteral("--config"), QStringLiteral(KELMORA_BUILD_DIR "/CPackConfig.cmake"),
                                 QStringLiteral("-B"), output.path()});
    ASSERT_EQ(packed.exitCode, 0) << packed.output.toStdString();
    const QStringList packages = QDir(output.path()).entryList({QStringLiteral("*.deb")});
    ASSERT_EQ(packages.size(), 1) << packed.output.toStdString();
    const QString package = QDir(output.path()).filePath(packages.first());
    EXPECT_TRUE(packages.first().startsWith(QStringLiteral("kelmora_" KELMORA_VERSION "_"))) << package.toStdString();

    const Finished fields
        = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, QStringLiteral("Depends")});
    ASSERT_EQ(fields.exitCode, 0) << fields.output.toStdString();
    // The pattern matches whole package names only: "libflite1" is found in "libc6, libflite1 (>=
    // 2.0)", but not in "libflite10".
    for (const char* needed : {"libqt6widgets6", "libqt6multimedia6", "libqt6network6", "libqcoro6network0", "libicu72",
                               "libespeak-ng1", "libflite1", "libpocketsphinx3", "pocketsphinx-en-us",
                               "fonts-noto-core", "fonts-noto-cjk", "fonts-noto-color-emoji"})
        EXPECT_TRUE(fields.output.contains(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(needed))))
            << needed << " in " << fields.output.toStdString();

    const Finished contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
    ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    // The library is given without its folder, so the test doesn't fix where it is installed. The
    // other paths begin with "./" because that is how dpkg-deb lists them.
    QStringList expected{QStringLiteral("./usr/bin/kelmora"), QStringLiteral("/libApp.so"),
                         QStringLiteral("./usr/share/applications/") + desktopEntryName(),
                         QStringLiteral("./usr/share/metainfo/") + metainfoName()};
    for (const int size : iconSizes)
        expected.append(QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/").arg(size)
                        + ApplicationDockIcon::desktopFileName + QStringLiteral(".png"));
    for (const QString& file : expected)
        EXPECT_TRUE(contents.output.contains(file)) << file.toStdString();
}

} // namespace
} // namespace kelmora::host
