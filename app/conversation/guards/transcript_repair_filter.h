#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace kelmora {

// One place where the filter put the learner's own words back: rule "R1" (inflection of the same
// stem), "R2" (inserted or deleted function words), "R3" (one function word for a dissimilar one)
// or "R3b" (a run of function words for a run of another length).
struct TranscriptRepairReversion {
    QString rule{};
    QString original{}; // the raw transcript's text put back; empty when an inserted run was removed
    QString model{}; // the model's text replaced or removed; empty when a dropped raw run was put back

    // {"rule", "original", "model"}.
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const TranscriptRepairReversion&, const TranscriptRepairReversion&) = default;
};

struct TranscriptRepairFilterResult {
    QString text; // the model's text after the reversions, not trimmed
    QList<TranscriptRepairReversion> reversions;
};

// Keeps what a transcript repair fixed of the recognition (casing, punctuation, misheard words)
// and undoes what it corrected of the learner's English, which is the tutor's job later.
// Long runs of one repeated word make it slow: callers run it off the UI thread.
class TranscriptRepairFilter {
public:
    TranscriptRepairFilter() = delete;

    // `raw`: the recognised transcript, cut to the message limit and trimmed; `repaired`: the
    // model's display transcript, trimmed.
    static TranscriptRepairFilterResult apply(const QString& raw, const QString& repaired);
};

} // namespace kelmora
