#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora {
namespace {

// scripts/e2e-harness.sh on the real program: a profile, private folders and one capture request.
class E2EHarnessScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    struct Run {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    Run runHarness(QStringList arguments)
    {
        QProcess harness;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        harness.setProcessEnvironment(environment);
        arguments.prepend(QStringLiteral(KELMORA_PROGRAM_PATH));
        harness.start(QStringLiteral(KELMORA_SOURCE_DIR "/scripts/e2e-harness.sh"), arguments);
        EXPECT_TRUE(harness.waitForFinished(90000));
        return Run{harness.exitCode(), harness.readAllStandardOutput(), harness.readAllStandardError()};
    }

    QTemporaryDir temporary;
};

TEST_P(E2EHarnessScriptTest, StartsTheProgramWithTheProfileAndAsksForOneCapture)
{
    const QString display = QString::fromLatin1(GetParam());
    if (display == u"xvfb" && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const Run run = runHarness({QStringLiteral("--profile=speech-mismatch"), QStringLiteral("--timeout=3"),
                                QStringLiteral("--display=") + display, QStringLiteral("--scenario=setup-home")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("host started with profile speech-mismatch")) << run.errors.toStdString();
    QFile ready(QString::fromUtf8(run.output.trimmed()));
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    const QByteArray receipt = ready.readAll();
    EXPECT_TRUE(receipt.contains("\"request_id\":1"));
    EXPECT_TRUE(receipt.contains("\"element.product-work-surface\"")) << "the capture shows the product's work surface";
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1)
        << "only a successful run keeps its folder";
}

INSTANTIATE_TEST_SUITE_P(Displays, E2EHarnessScriptTest, ::testing::Values("offscreen", "xvfb"));

TEST(E2EHarnessScriptUsage, RefusesAScenarioIdThatIsNoIdentifier)
{
    QProcess harness;
    harness.start(QStringLiteral(KELMORA_SOURCE_DIR "/scripts/e2e-harness.sh"),
                  {QStringLiteral(KELMORA_PROGRAM_PATH), QStringLiteral("--scenario=a\"b")});
    ASSERT_TRUE(harness.waitForFinished(10000));
    EXPECT_EQ(harness.exitCode(), 2);
}

} // namespace
} // namespace kelmora
