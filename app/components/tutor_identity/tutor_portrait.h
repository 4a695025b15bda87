#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace kelmora {

// The portrait asset of a tutor id ("assets/tutors/hoeven.png"); any other id, also one that
// differs only in case, gets "assets/tutors/hale.png".
QString tutorAssetForId(const QString& tutorId);

struct PortraitRequest {
    // An asset path of tutorAssetForId.
    QString assetPath{};
    // Drawn when the asset is missing or cannot be decoded.
    QString initial{};
    QSize size;
    double devicePixelRatio = 1;
};

// The portrait scaled to cover the size and cropped to its centre; without a decodable asset,
// the initial centred on state fill.
QImage coverPortrait(const PortraitRequest& request);

} // namespace kelmora
