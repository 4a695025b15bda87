#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace kelmora::test {

// References are committed under tests/references/; KELMORA_UPDATE_REFERENCES=1 rewrites them from
// what the tests see (scripts/update-references.sh).
bool updatingReferences();
// KELMORA_COMPARE_REFERENCES=0 leaves the comparisons out: the sanitizers' run is several times
// slower, and the lists' batches, timed by the clock, then build other rows than a normal run.
bool referencesCompared();
QString referencePath(const QString& relativePath);

// A pixel differs when one of its channels is further than this from the reference's, and an
// image matches while at most this many pixels differ: a changed colour, radius, weight or
// outline of any control changes many more.
inline constexpr int referenceChannelTolerance = 8;
inline constexpr int referenceDifferingPixelsAllowed = 12;

struct ImageDifference {
    bool sizesDiffer = false;
    qsizetype differingPixels = 0;
    // The reference faded, with the differing pixels in red.
    QImage picture{};
};

ImageDifference imageDifference(const QImage& image, const QImage& reference);

// Compares the image with the committed reference (tests/references/<relativePath>): empty when
// it matches, else what differs. Writes "<stem>.diff.png" beside `renderPath` when it differs. In
// update mode it writes the reference instead and reports nothing.
QString checkImageAgainstReference(const QImage& image, const QString& relativePath, const QString& renderPath);

// The same for lines of text: empty when equal, else the lines missing and the lines added.
QString checkLinesAgainstReference(const QStringList& lines, const QString& relativePath);

// The element ids of the frame capture as a reference lists them: sorted, without the history's
// greeting, turn rows and names notice, since which of those stand built just off screen follows
// the history's batches, timed by the clock. Throws what the capture throws.
QStringList referenceElementIds(const QWidget* root);

} // namespace kelmora::test
