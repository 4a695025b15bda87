/*
 * Turns the props of a fixed tutor text into bubble props, splitting the text into paragraphs and
 * leaving out the translate button once a translation exists.
 */
#include "app/components/bubbles/static_tutor_text.h"

#include "app/core/model/tutor_reply_paragraphs.h"

namespace kelmora {

TutorBubbleProps staticTutorBubble(const StaticTutorTextProps& props, TutorBubbleForm form)
{
    TutorBubbleProps bubble{.bubbleKey = props.bubbleKey,
                            .paragraphs = tutorReplyParagraphs(props.text),
                            .onReplay = props.onReplay,
                            .translationPending = props.pending,
                            .fillAvailableWidth = form == TutorBubbleForm::reply,
                            .blocked = props.blocked,
                            .form = form};
    if (form == TutorBubbleForm::profileQuestion)
        bubble.replayId = props.bubbleKey + QStringLiteral("-replay");
    // TutorBubble shows its translate button when the id is present, so leaving the id unset
    // removes the button.
    if (!props.translation) {
        bubble.translationId = props.translationKey;
        bubble.onTranslate = props.onTranslate;
    }
    return bubble;
}

std::optional<QStringList> translationParagraphs(const std::optional<QString>& translation)
{
    // No translation stays nullopt instead of an empty list, so the two remain distinct for the
    // caller.
    return translation ? std::optional(tutorReplyParagraphs(*translation)) : std::nullopt;
}

} // namespace kelmora
