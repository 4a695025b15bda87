/*
 * Builds the error text from the failure class's member name and keeps the class.
 */
#include "app/conversation/session/conversation_state.h"

namespace kelmora {

TutorReplyFailure::TutorReplyFailure(TutorReplyFailureClass failureClass)
    : Error(QStringLiteral("TutorReplyFailure(%1)").arg(memberName(failureClass)))
    , failureClass_(failureClass)
{
}

} // namespace kelmora
