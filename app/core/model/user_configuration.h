#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kelmora {

struct UserProfile {
    QString name{};
    EnglishLevel englishLevel = EnglishLevel::beginner;

    // A name is valid when it is not blank.
    static bool hasValidName(QStringView name);
};

// What the set-up checks confirmed; all false before any check.
struct SpeechInputSetup {
    bool microphoneConfirmed = false;
    bool usSpeechRecognitionConfirmed = false;
    bool ukSpeechRecognitionConfirmed = false;
};

// The learner's configuration, present once a dialect has been chosen.
struct UserConfiguration {
    EnglishDialect currentEnglishDialect = EnglishDialect::us;
    std::optional<QString> usFemaleVoiceId{};
    std::optional<QString> usMaleVoiceId{};
    std::optional<QString> ukFemaleVoiceId{};
    std::optional<QString> ukMaleVoiceId{};
    std::optional<UserProfile> userProfile{};
    SpeechInputSetup speechInputSetup{};

    // What a copy replaces. An absent member keeps its old value, so a copy never clears a voice
    // id or the profile.
    struct Changes {
        std::optional<EnglishDialect> currentEnglishDialect{};
        std::optional<QString> usFemaleVoiceId{};
        std::optional<QString> usMaleVoiceId{};
        std::optional<QString> ukFemaleVoiceId{};
        std::optional<QString> ukMaleVoiceId{};
        std::optional<UserProfile> userProfile{};
        std::optional<SpeechInputSetup> speechInputSetup{};
    };
    UserConfiguration copyWith(const Changes& changes) const;

    // The voice chosen for tutors of that gender in that dialect.
    const std::optional<QString>& voiceId(EnglishDialect dialect, TutorVoiceGender gender) const noexcept;

    // The microphone and the dialect's recognition check passed and both its voices are chosen.
    // Whether those voices are still installed is not part of this rule.
    bool isDialectConfigured(EnglishDialect dialect) const noexcept;
};

} // namespace kelmora
