#pragma once

#include "app/core/model/dialect_difference.h"
#include "app/core/model/domain_enumerations.h"
#include "app/core/model/topic_notes.h"
#include "base/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelmora {

// The tutor's answer to one learner message. A default-constructed reply is the empty reply of
// dialect-change markers.
struct TutorReply {
    QString reply{};
    OrderedMap<QString> learnerTranslations{}; // language tag ("pl") -> translation of `reply`
    std::optional<CorrectionKind> correctionKind{};
    std::optional<QString> correctionEnglishForm{};
    std::optional<QString> correctionExplanation{}; // in the learner's language
    QList<DialectDifference> dialectDifferences{};
    std::optional<TopicNotes> topicNotes{};
    std::optional<QString> move{};
    std::optional<QStringList> errorScan{}; // "learner's words|error kind", one per error
    std::optional<LearnerGoal> learnerGoal{};
    std::optional<QString> goalEvidence{};
    std::optional<bool> topicChanged{};

    // Both the corrected form and its explanation are there; only such a turn can be practised.
    bool hasCompleteCorrection() const noexcept { return correctionEnglishForm && correctionExplanation; }

    // The same reply with the translation into `language` set (an existing entry keeps its place).
    TutorReply withTranslation(const QString& language, const QString& translation) const;
};

} // namespace kelmora
