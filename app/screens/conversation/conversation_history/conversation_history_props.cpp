/*
 * Maps a profile edit to its translation key and question text, and splits an optional translation
 * into paragraphs.
 */
#include "app/screens/conversation/conversation_history/conversation_history_props.h"

#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/texts/shared_english_texts.h"

namespace kelmora {

QString StaticTranslationKey::profileQuestion(ProfileEdit edit)
{
    // Every value other than level, none included, gets the name key.
    return edit == ProfileEdit::level ? QStringLiteral("profile-question-level-translation")
                                      : QStringLiteral("profile-question-name-translation");
}

std::optional<QStringList> translationParagraphs(const std::optional<QString>& translation)
{
    // An absent translation stays absent rather than becoming an empty list, so callers can tell
    // the two apart.
    return translation ? std::optional(tutorReplyParagraphs(*translation)) : std::nullopt;
}

QString profileEditQuestion(ProfileEdit edit)
{
    switch (edit) {
    case ProfileEdit::name:
        return sharedText(SharedText::profileEditQuestionName);
    case ProfileEdit::level:
        return sharedText(SharedText::profileEditQuestionLevel);
    case ProfileEdit::none:
        // Leaves the switch for the empty string below.
        break;
    }
    return {};
}

} // namespace kelmora
