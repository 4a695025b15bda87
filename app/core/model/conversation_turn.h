#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/turn_list.h"
#include "app/core/model/tutor_reply.h"

#include <QString>

#include <optional>

namespace kelmora {

// One entry of a conversation: an exchange (a learner message with the tutor's reply, id
// "turn-<n>") or a dialect-change marker (id "variant-<n>", empty message and reply). A turn is
// changed only by replacing it with a copy that keeps id, message, channel and marker text.
struct ConversationTurn {
    std::optional<QString> variantChange{}; // the marker's text, present only on a marker
    QString id{};
    QString userMessage{};
    TutorReply tutorReply{};
    LearnerInputChannel inputChannel = LearnerInputChannel::typed;

    bool isDialectChangeMarker() const noexcept { return variantChange.has_value(); }

    static ConversationTurn dialectChangeMarker(QString id, QString markerText);
};

// Exchange turns of a conversation, markers not counted.
qsizetype exchangeTurnCount(const TurnList& turns) noexcept;

} // namespace kelmora
