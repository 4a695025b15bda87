/*
 * Answers questions about a learner's configuration and makes changed copies of it.
 * isDialectConfigured builds on voiceId, which maps a dialect and a gender to one of four optional
 * members, and copyWith leaves the original untouched.
 */
#include "app/core/model/user_configuration.h"

#include "base/text.h"

namespace kelmora {

bool UserProfile::hasValidName(QStringView name)
{
    return !text::isBlank(name);
}

UserConfiguration UserConfiguration::copyWith(const Changes& changes) const
{
    // The voice ids and the profile are optional in the result too, so they are chosen whole,
    // while value_or unwraps the members that must have a value.
    return UserConfiguration{
        .currentEnglishDialect = changes.currentEnglishDialect.value_or(currentEnglishDialect),
        .usFemaleVoiceId = changes.usFemaleVoiceId ? changes.usFemaleVoiceId : usFemaleVoiceId,
        .usMaleVoiceId = changes.usMaleVoiceId ? changes.usMaleVoiceId : usMaleVoiceId,
        .ukFemaleVoiceId = changes.ukFemaleVoiceId ? changes.ukFemaleVoiceId : ukFemaleVoiceId,
        .ukMaleVoiceId = changes.ukMaleVoiceId ? changes.ukMaleVoiceId : ukMaleVoiceId,
        .userProfile = changes.userProfile ? changes.userProfile : userProfile,
        .speechInputSetup = changes.speechInputSetup.value_or(speechInputSetup),
    };
}

// The reference points into this configuration and lasts only as long as it does.
const std::optional<QString>& UserConfiguration::voiceId(EnglishDialect dialect, TutorVoiceGender gender) const noexcept
{
    const bool female = gender == TutorVoiceGender::female;
    if (dialect == EnglishDialect::us)
        return female ? usFemaleVoiceId : usMaleVoiceId;
    return female ? ukFemaleVoiceId : ukMaleVoiceId;
}

bool UserConfiguration::isDialectConfigured(EnglishDialect dialect) const noexcept
{
    const bool recognitionConfirmed = dialect == EnglishDialect::us ? speechInputSetup.usSpeechRecognitionConfirmed
                                                                    : speechInputSetup.ukSpeechRecognitionConfirmed;
    // One missing voice is enough to make the dialect unconfigured.
    return speechInputSetup.microphoneConfirmed && recognitionConfirmed
        && voiceId(dialect, TutorVoiceGender::female).has_value()
        && voiceId(dialect, TutorVoiceGender::male).has_value();
}

} // namespace kelmora
