/*
 * Maps a profile edit to the translation key and to the English text of its question.
 */
#include "app/screens/conversation/history/conversation_history_props.h"

#include "app/texts/shared_english_texts.h"

namespace kelmora {

// Every value other than level, none included, gets the name key.
QString StaticTranslationKey::profileQuestion(ProfileEdit edit)
{
    return edit == ProfileEdit::level ? QStringLiteral("profile-question-level-translation")
                                      : QStringLiteral("profile-question-name-translation");
}

// No edit has no question, so none falls through to an empty string.
QString profileEditQuestion(ProfileEdit edit)
{
    switch (edit) {
    case ProfileEdit::name:
        return sharedText(SharedText::profileEditQuestionName);
    case ProfileEdit::level:
        return sharedText(SharedText::profileEditQuestionLevel);
    case ProfileEdit::none:
        break;
    }
    return {};
}

} // namespace kelmora
