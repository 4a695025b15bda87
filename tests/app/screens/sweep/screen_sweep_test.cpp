#include "app/shell/capture_current_frame.h"
#include "app/shell/keyed_element_geometry.h"
#include "tests/app/screens/sweep/layout_checks.h"
#include "tests/app/screens/sweep/screen_states.h"
#include "tests/app/screens/sweep/sweep_world.h"
#include "tests/support/reference_checks.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

struct SweepFrame {
    const char* language;
    QSize size;
    // The renders of this frame are compared with committed images.
    bool imageReferences = false;
};

QString frameName(const SweepFrame& frame)
{
    return QStringLiteral("%1x%2").arg(frame.size.width()).arg(frame.size.height());
}

QString rendersFolder()
{
    QString folder = qEnvironmentVariable("KELMORA_SWEEP_DIR");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("kelmora-sweep"));
    return folder;
}

class ScreenSweep : public SweepWorld, public ::testing::WithParamInterface<SweepFrame> { };

// Every screen state at every size and language: nothing a learner needs is cut, hidden or drawn
// over another control, what must be seen at once is seen whole, and what shows matches its
// references.
TEST_P(ScreenSweep, EveryScreenIsUsableAndMatchesItsReferences)
{
    const SweepFrame& frame = GetParam();
    const QString language = QString::fromLatin1(frame.language);
    const QString size = frameName(frame);
    const QDir renders(QDir(rendersFolder()).filePath(language + u'/' + size));
    ASSERT_TRUE(QDir().mkpath(renders.path()));
    useFrame(language, frame.size);
    for (const ScreenState& state : screenStates()) {
        SCOPED_TRACE(QStringLiteral("%1 at %2 in %3").arg(state.name, size, language).toStdString());
        state.show(*this);
        QString described = layoutFaultsIn(root()).describe();
        if (!state.wholeInView.isEmpty())
            if (const QString cut = cutInScrollView(root(), state.wholeInView); !cut.isEmpty())
                described += QStringLiteral("\nnot whole: ") + cut;
        EXPECT_TRUE(described.isEmpty()) << described.toStdString();

        const QImage image = QImage::fromData(renderPng(root()), "PNG");
        ASSERT_FALSE(image.isNull());
        const QString renderPath = renders.filePath(state.name + QStringLiteral(".png"));
        image.save(renderPath, "PNG");

        // The rows built and shown follow the lengths of the texts: a list per language.
        const QString ids = checkLinesAgainstReference(
            referenceElementIds(root()), QStringLiteral("sweep/ids/%1/%2-%3.txt").arg(state.name, size, language));
        EXPECT_TRUE(ids.isEmpty()) << ids.toStdString();
        if (frame.imageReferences) {
            const QString picture = checkImageAgainstReference(
                image, QStringLiteral("sweep/images/%1/%2-%3.png").arg(state.name, size, language), renderPath);
            EXPECT_TRUE(picture.isEmpty()) << picture.toStdString();
        }
    }
}

// Image references (about 20 MB of them) at the design's own size and at the phone's, in English;
// every frame checks its ids.
const SweepFrame frames[] = {
    {"en", {1440, 900}}, {"en", {1024, 700}, true}, {"en", {960, 540}}, {"en", {853, 533}}, {"en", {360, 720}, true},
    {"de", {1440, 900}}, {"de", {1024, 700}},       {"de", {960, 540}}, {"de", {853, 533}}, {"de", {360, 720}},
    {"pl", {1440, 900}}, {"pl", {1024, 700}},       {"pl", {960, 540}}, {"pl", {853, 533}}, {"pl", {360, 720}},
    {"ja", {1440, 900}}, {"ja", {1024, 700}},       {"ja", {960, 540}}, {"ja", {853, 533}}, {"ja", {360, 720}},
};

INSTANTIATE_TEST_SUITE_P(Sweep, ScreenSweep, ::testing::ValuesIn(frames), [](const auto& info) {
    return std::string(info.param.language) + "_" + frameName(info.param).toStdString();
});

} // namespace
} // namespace kelmora::test
