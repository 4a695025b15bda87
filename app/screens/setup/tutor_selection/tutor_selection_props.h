#pragma once

#include "app/components/tutor_card/tutor_card_props.h"
#include "app/components/tutor_identity/tutor_portrait.h"
#include "app/core/model/tutor.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace kelmora {

// The first recent id that names one of the tutors; ids of no tutor are skipped.
std::optional<QString> lastUsedTutorId(const QStringList& recentTutorIds, const QList<Tutor>& tutors);
// The last used tutor first, the others in their order.
QList<Tutor> orderedTutors(const QStringList& recentTutorIds, const QList<Tutor>& tutors);

struct TutorCellRequest {
    Tutor tutor{};
    QString name{};
    QString description{};
    QString styleLabel{};
    int descriptionLines = 3;
    int catalogueIndex = 0;
    bool continues = false;
    bool lastUsed = false;
};

// The card inputs of one cell of the selection grid (without its press action).
TutorCardProps tutorCellProps(const TutorCellRequest& request);

// The portraits the grid draws, to warm a portrait library up before the screen shows.
QList<PortraitRequest> tutorSelectionPortraits(const QList<Tutor>& tutors, double devicePixelRatio);

} // namespace kelmora
