#pragma once

#include "app/core/model/tutor_reply.h"
#include "base/enum_names.h"

#include <QString>

#include <optional>

namespace kelmora {

// Why a tutor's correction is dropped, if it is: it repeats the learner (`identical`), it only
// cuts the learner's words (`sameWords`), or it stands for learner words on both sides of a
// sentence end, three or more each (`multiSentence`).
enum class TutorCorrectionGuardVerdict { keep, identical, sameWords, multiSentence };

template<>
struct EnumNames<TutorCorrectionGuardVerdict> {
    static constexpr std::string_view type = "TutorCorrectionGuardVerdict";
    static constexpr std::array<std::string_view, 4> members{"keep", "identical", "sameWords", "multiSentence"};
};

// The reason the correction-guard diagnostic records: "identical", "same_words" or
// "multi_sentence"; nothing for `keep`.
std::optional<QString> correctionGuardReason(TutorCorrectionGuardVerdict verdict);

struct TutorCorrectionGuardResult {
    TutorReply reply;
    TutorCorrectionGuardVerdict verdict;
};

// The reply unchanged when it has no correction or the correction is kept; otherwise the same
// reply without its correction.
TutorCorrectionGuardResult tutorReplyWithGuardedCorrection(const TutorReply& reply, const QString& learnerMessage);

// The reply as a dropped correction leaves it: its text and notes without the correction (and
// without dialect notes, which a fresh reply has none of).
TutorReply tutorReplyWithoutCorrection(const TutorReply& reply);

// Memory grows with the two texts' lengths; the alignment (correction_window_alignment.h) runs
// only when the learner message has a sentence end with three words on either side.
TutorCorrectionGuardVerdict tutorCorrectionGuardVerdict(const QString& correction, const QString& learnerMessage);

} // namespace kelmora
