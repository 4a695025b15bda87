/*
 * Builds the draft a set-up begins with and derives every later one from the draft before it. No
 * draft is altered in place: copyWith() takes a full copy and lays the given changes over it, so a
 * caller names only what differs. Lookup by language tag tells a missing translation apart from a
 * stored one.
 */
#include "app/profile/profile_setup_state.h"

namespace kelmora {

ProfileSetupState ProfileSetupState::start(const std::optional<UserProfile>& existing)
{
    if (!existing)
        return {};
    // The saved name fills both the text and the accepted name, so a returning learner's draft has
    // a name without an extraction.
    return {.nameText = existing->name, .name = existing->name, .englishLevel = existing->englishLevel};
}

std::optional<QString> ProfileSetupState::questionTranslationFor(const QString& languageTag) const
{
    const QString* translation = questionTranslations.find(languageTag);
    return translation ? std::optional<QString>(*translation) : std::nullopt;
}

ProfileSetupState ProfileSetupState::copyWith(const Changes& changes) const
{
    ProfileSetupState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.nameText)
        next.nameText = *changes.nameText;
    if (changes.clearName)
        next.name.reset();
    else if (changes.name)
        next.name = changes.name;
    // An empty optional means "keep", so a level once chosen can be replaced but not removed here.
    if (changes.englishLevel)
        next.englishLevel = changes.englishLevel;
    if (changes.clearError)
        next.error = nullptr;
    else if (changes.error)
        next.error = changes.error;
    // Clearing comes first so that one copy can move to a new question: old pairs go, then the new
    // source id and its first pair are stored.
    if (changes.clearQuestionTranslation) {
        next.questionTranslations = {};
        next.questionTranslationSourceId.reset();
    }
    if (changes.questionTranslationSourceId)
        next.questionTranslationSourceId = changes.questionTranslationSourceId;
    if (changes.addQuestionTranslation)
        next.questionTranslations.insertOrAssign(changes.addQuestionTranslation->first,
                                                 changes.addQuestionTranslation->second);
    // Changing only the level while a translation loads would end the loading flag; such a copy
    // must pass it again.
    next.questionTranslationLoading = changes.questionTranslationLoading;
    next.questionTranslationFailed = changes.questionTranslationFailed;
    return next;
}

} // namespace kelmora
