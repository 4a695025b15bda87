#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace kelmora {

// How the entry screens show a tutor: the portrait asset and the tile colour behind it.
struct TutorPresentation {
    QString portrait{};
    QColor tileColor{};
    bool operator==(const TutorPresentation&) const = default;
};

// The catalogue tutor's presentation; an unknown id gets tobias-ter-hoeven's.
TutorPresentation tutorPresentationFor(const QString& tutorId);

// The welcome fan's twelve tutor ids, front row first.
const QStringList& welcomeFanOrder();

} // namespace kelmora
