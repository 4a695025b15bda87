/*
 * Sets one translation in a copy of a reply, leaving the original as it was.
 */
#include "app/core/model/tutor_reply.h"

namespace kelmora {

TutorReply TutorReply::withTranslation(const QString& language, const QString& translation) const
{
    TutorReply copy = *this;
    copy.learnerTranslations.insertOrAssign(language, translation);
    return copy;
}

} // namespace kelmora
