#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

// The real program under Xvfb, read and pressed through AT-SPI as a screen reader does
// (atspi_walk.py tells each step).
TEST(AtSpiWalk, TheFirstCallsToActionAreOneFocusableNodeEachAndPressThroughAtSpi)
{
    QProcess walk;
    walk.setProcessChannelMode(QProcess::MergedChannels);
    walk.start(QStringLiteral(KELMORA_SOURCE_DIR "/tests/host/accessibility/run_atspi_walk.sh"),
               {QStringLiteral(KELMORA_PROGRAM_PATH)});
    ASSERT_TRUE(walk.waitForStarted());
    const bool finished = walk.waitForFinished(180000);
    const QString output = QString::fromUtf8(walk.readAll());
    if (!finished)
        walk.kill();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(walk.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(walk.exitCode(), 0) << output.toStdString();
}

} // namespace
} // namespace kelmora::host
