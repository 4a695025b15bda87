#include "app/components/tutor_card/tutor_card_props.h"

namespace kelmora {

TutorCardIds tutorCardIds(const TutorCardProps& props)
{
    TutorCardIds ids;
    ids.partPrefix = props.catalogueIndex ? QStringLiteral("tutor-tile-%1").arg(*props.catalogueIndex) : props.id;
    const QString kind
        = props.continues ? QStringLiteral("continue-conversation") : QStringLiteral("start-conversation");
    ids.actionVisualId = props.catalogueIndex ? QStringLiteral("%1-%2").arg(kind).arg(*props.catalogueIndex)
                                              : QStringLiteral("%1-%2").arg(ids.partPrefix, kind);
    ids.accessibilityIdentifier = QStringLiteral("tutor-selection-") + props.keyTutorId.value_or(props.id);
    ids.actionKey = props.actionKey.value_or(QStringLiteral("tutor-card-%1-action").arg(props.id));
    return ids;
}

double tutorCardFrameHeight(const TutorCardHeightRequest& request)
{
    // Added in the card's own order: description, fixed parts, tag lines, tag padding, gaps,
    // action, and the name line's growth under a text scale.
    double height = 20.25 * request.descriptionLines;
    height += 253.6;
    height += 10;
    height += 16.1 * request.styleLabelLines;
    height += 10;
    height += 10;
    height += 42.9;
    height += 1.4 * (24 * request.textScale - 24);
    return height;
}

} // namespace kelmora
