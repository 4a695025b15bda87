#include "app/components/tutor_identity/tutor_portrait.h"

#include "app/components/foundation/design_tokens.h"

#include <QFont>
#include <QImageReader>
#include <QPainter>

#include <array>
#include <utility>

namespace kelmora {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 12> portraits{{
    {"tobias-ter-hoeven", "hoeven"},
    {"britta-rosenkvist-hale", "hale"},
    {"barnaby-wrexley", "barnaby"},
    {"tamsara", "tamsara"},
    {"aurel-tessing", "tessing"},
    {"greta-vondale", "vondale"},
    {"yaoshen", "yaoshen"},
    {"harriet-pellow", "pellow"},
    {"edwin-teague", "teague"},
    {"nora-bellwright", "bellwright"},
    {"jory-fenner", "joryfenner"},
    {"mabel-of-quarrendale", "mabel"},
}};

QImage placeholder(const PortraitRequest& request, const QSize& pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(DesignTokens::color(Palette::stateFill));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(std::max(1, int(std::min(pixels.width(), pixels.height()) * 0.42)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(DesignTokens::color(Palette::mutedInk));
    painter.drawText(QRect(QPoint(), pixels), Qt::AlignCenter, request.initial.left(1).toUpper());
    return image;
}

} // namespace

QString tutorAssetForId(const QString& tutorId)
{
    for (const auto& [id, file] : portraits)
        if (tutorId == QLatin1String(id))
            return QStringLiteral("assets/tutors/%1.png").arg(QLatin1String(file));
    return QStringLiteral("assets/tutors/hale.png");
}

QImage coverPortrait(const PortraitRequest& request)
{
    const QSize pixels = (QSizeF(request.size) * request.devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImageReader reader(QStringLiteral(":/") + request.assetPath);
    const QImage source = reader.read();
    QImage result = source.isNull()
        ? placeholder(request, pixels)
        : source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
              .copy(QRect(QPoint(), pixels).translated([&] {
                  const QSize scaled = source.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
                  return QPoint((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2);
              }()));
    result.setDevicePixelRatio(request.devicePixelRatio);
    return result;
}

} // namespace kelmora
