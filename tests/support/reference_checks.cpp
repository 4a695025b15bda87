#include "tests/support/reference_checks.h"

#include "app/shell/keyed_element_geometry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace kelmora::test {

namespace {

QString missingOrAdded(const QStringList& expected, const QStringList& actual)
{
    QStringList report;
    for (const QString& line : expected)
        if (!actual.contains(line))
            report.append(QStringLiteral("- ") + line);
    for (const QString& line : actual)
        if (!expected.contains(line))
            report.append(QStringLiteral("+ ") + line);
    if (report.isEmpty())
        report.append(QStringLiteral("(same lines, another order)"));
    return report.join(u'\n');
}

bool writeReference(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int channelDistance(QRgb first, QRgb second)
{
    return std::max({std::abs(qRed(first) - qRed(second)), std::abs(qGreen(first) - qGreen(second)),
                     std::abs(qBlue(first) - qBlue(second)), std::abs(qAlpha(first) - qAlpha(second))});
}

} // namespace

bool updatingReferences()
{
    return qEnvironmentVariable("KELMORA_UPDATE_REFERENCES") == u"1";
}

bool referencesCompared()
{
    return qEnvironmentVariable("KELMORA_COMPARE_REFERENCES") != u"0";
}

QString referencePath(const QString& relativePath)
{
    return QStringLiteral(KELMORA_SOURCE_DIR "/tests/references/") + relativePath;
}

ImageDifference imageDifference(const QImage& image, const QImage& reference)
{
    ImageDifference difference;
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = reference.convertToFormat(QImage::Format_ARGB32);
    difference.sizesDiffer = actual.size() != expected.size();
    difference.picture = QImage(expected.size(), QImage::Format_ARGB32);
    difference.picture.fill(Qt::white);
    const int width = std::min(actual.width(), expected.width());
    const int height = std::min(actual.height(), expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        const auto* wanted = reinterpret_cast<const QRgb*>(expected.constBits() + y * expected.bytesPerLine());
        const auto* seen
            = y < height ? reinterpret_cast<const QRgb*>(actual.constBits() + y * actual.bytesPerLine()) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(difference.picture.bits() + y * difference.picture.bytesPerLine());
        for (int x = 0; x < expected.width(); ++x) {
            const bool differs = !seen || x >= width || channelDistance(seen[x], wanted[x]) > referenceChannelTolerance;
            if (differs) {
                ++difference.differingPixels;
                out[x] = qRgb(230, 0, 0);
            } else {
                const int grey = 255 - (255 - qGray(wanted[x])) / 4;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return difference;
}

QString checkImageAgainstReference(const QImage& image, const QString& relativePath, const QString& renderPath)
{
    if (!referencesCompared())
        return {};
    const QString path = referencePath(relativePath);
    if (updatingReferences()) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        return writeReference(path, bytes) ? QString() : QStringLiteral("cannot write ") + path;
    }
    const QImage reference(path);
    if (reference.isNull())
        return QStringLiteral("no reference image ") + path;
    const ImageDifference difference = imageDifference(image, reference);
    if (!difference.sizesDiffer && difference.differingPixels <= referenceDifferingPixelsAllowed)
        return {};
    const QFileInfo render(renderPath);
    const QString differencePath = render.dir().filePath(render.completeBaseName() + QStringLiteral(".diff.png"));
    difference.picture.save(differencePath, "PNG");
    return QStringLiteral("%1 pixels differ from %2%3 (difference: %4)")
        .arg(difference.differingPixels)
        .arg(relativePath, difference.sizesDiffer ? QStringLiteral(", and the size") : QString(), differencePath);
}

QString checkLinesAgainstReference(const QStringList& lines, const QString& relativePath)
{
    if (!referencesCompared())
        return {};
    const QString path = referencePath(relativePath);
    if (updatingReferences())
        return writeReference(path, (lines.join(u'\n') + u'\n').toUtf8()) ? QString()
                                                                          : QStringLiteral("cannot write ") + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no reference list ") + path;
    QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (expected == lines)
        return {};
    return QStringLiteral("differs from %1:\n").arg(relativePath) + missingOrAdded(expected, lines);
}

QStringList referenceElementIds(const QWidget* root)
{
    static const QRegularExpression historyRow(
        QStringLiteral("-turn-\\d+(-|$)|^chat-names-notice|^notice-|^(chat-bubble-)?greeting"));
    QStringList ids = keyedElementGeometry(root).keys();
    ids.removeAll(QString());
    ids.removeIf([](const QString& id) { return historyRow.match(id).hasMatch(); });
    ids.sort();
    return ids;
}

} // namespace kelmora::test
