/*
 * Picks a greeting by index; with three authored greetings, index 4 gives the first again.
 */
#include "app/core/model/tutor.h"

namespace kelmora {

const QString& Tutor::greetingAt(qint64 index) const
{
    if (index <= 0 || authoredGreetings.isEmpty())
        return greeting;
    return authoredGreetings.at(static_cast<qsizetype>((index - 1) % authoredGreetings.size()));
}

} // namespace kelmora
