/*
 * Turns the tutor list and the recent ids into the order of the cards, the inputs of each card and
 * the portraits to load. The recent ids are read as latest first, so the first one that matches a
 * tutor decides which card leads.
 */
#include "app/screens/setup/tutor_selection/tutor_selection_props.h"

#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/screens/setup/welcome/tutor_presentation.h"

namespace kelmora {

std::optional<QString> lastUsedTutorId(const QStringList& recentTutorIds, const QList<Tutor>& tutors)
{
    // The recent ids form the outer loop, so their order decides and not the order of the tutors.
    for (const QString& id : recentTutorIds) {
        if (std::any_of(tutors.begin(), tutors.end(), [&](const Tutor& tutor) { return tutor.id == id; }))
            return id;
    }
    return std::nullopt;
}

QList<Tutor> orderedTutors(const QStringList& recentTutorIds, const QList<Tutor>& tutors)
{
    const std::optional<QString> lastUsed = lastUsedTutorId(recentTutorIds, tutors);
    if (!lastUsed)
        return tutors;
    // With tutors a, b, c and c last used, a and b are appended and c is put in front, giving c,
    // a, b.
    QList<Tutor> ordered;
    for (const Tutor& tutor : tutors) {
        if (tutor.id == *lastUsed)
            ordered.prepend(tutor);
        else
            ordered.append(tutor);
    }
    return ordered;
}

TutorCardProps tutorCellProps(const TutorCellRequest& request)
{
    const QString& id = request.tutor.id;
    // Keys and element ids come from the tutor's id, so they stay the same in each language. For
    // id "a" the action key is "continue-conversation-a" or "select-tutor-a", depending on
    // continues.
    return {.id = id,
            .tileKey = QStringLiteral("tutor-tile-") + id,
            .portrait = tutorPresentationFor(id).portrait,
            .initial = request.name.left(1),
            .name = request.name,
            .description = request.description,
            .descriptionLines = request.descriptionLines,
            .styleLabel = request.styleLabel,
            .continues = request.continues,
            .lastUsed = request.lastUsed,
            .catalogueIndex = request.catalogueIndex,
            .keyTutorId = id,
            .actionKey
            = (request.continues ? QStringLiteral("continue-conversation-") : QStringLiteral("select-tutor-")) + id,
            .badgeKey = QStringLiteral("tutor-tile-%1-last-used-badge").arg(id),
            .avatarElementId = QStringLiteral("tutor-tile-%1-avatar").arg(id)};
}

QList<PortraitRequest> tutorSelectionPortraits(const QList<Tutor>& tutors, double devicePixelRatio)
{
    QList<PortraitRequest> requests;
    for (const Tutor& tutor : tutors)
        requests.append(TutorArchAvatar::portraitRequest(
            {.assetPath = tutorPresentationFor(tutor.id).portrait, .initial = tutor.name.left(1)}, devicePixelRatio));
    return requests;
}

} // namespace kelmora
