#pragma once

#include "base/errors.h"

#include <QString>
#include <QStringView>

namespace kelmora {

// A learner message may hold at most this many UTF-16 units once trimmed.
inline constexpr qsizetype learnerMessageLimit = 9000;

// A send refused because the trimmed message is over the limit.
class LearnerMessageTooLongException : public Error {
public:
    explicit LearnerMessageTooLongException(qsizetype length);
    qsizetype length() const noexcept { return length_; }

private:
    qsizetype length_;
};

// UTF-16 units of the trimmed text: what the composer counts and the send checks.
qsizetype learnerMessageLength(QStringView text);
bool learnerMessageTooLong(QStringView text);

// The trimmed text cut back to the limit: after the last sentence end that a white space follows,
// else at the last white space, else hard (never between the units of a surrogate pair).
QString truncateLearnerMessage(QStringView text);

} // namespace kelmora
