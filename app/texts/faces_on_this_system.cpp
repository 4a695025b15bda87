#include "app/texts/faces_on_this_system.h"

#include <QHash>

namespace kelmora {

namespace {

// Thai and Hindi are not here: falling back from their faces, Qt reaches a bolder cut than the
// one naming a Debian face gives, so their names still make fontconfig search.
const QHash<QString, QString>& debianFaceOf()
{
    static const QHash<QString, QString> faces{
        {QStringLiteral(".AppleSystemUIFont"), QStringLiteral("Noto Sans")},
        {QStringLiteral("SF Pro Display"), QStringLiteral("Noto Sans")},
        {QStringLiteral("SF Pro Text"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Helvetica Neue"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Hiragino Sans"), QStringLiteral("Noto Sans CJK JP")},
        {QStringLiteral("Hiragino Kaku Gothic ProN"), QStringLiteral("Noto Sans CJK JP")},
        {QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("PingFang TC"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("Apple SD Gothic Neo"), QStringLiteral("Noto Sans CJK KR")},
    };
    return faces;
}

} // namespace

QStringList facesOnThisSystem(const QStringList& families)
{
    QStringList here;
    here.reserve(families.size());
    for (const QString& family : families) {
        const QString face = debianFaceOf().value(family, family);
        if (!here.contains(face))
            here.append(face);
    }
    return here;
}

} // namespace kelmora
