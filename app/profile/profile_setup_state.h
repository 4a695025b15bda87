#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/user_configuration.h"
#include "base/enum_names.h"
#include "base/ordered_map.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace kelmora {

enum class ProfileSetupStatus { editing, extractingName, nameNeedsCorrection, saving, completed, failed, disposed };

template<>
struct EnumNames<ProfileSetupStatus> {
    static constexpr std::string_view type = "ProfileSetupStatus";
    static constexpr std::array<std::string_view, 7> members{
        "editing", "extractingName", "nameNeedsCorrection", "saving", "completed", "failed", "disposed"};
};

// The profile draft as the profile screen shows it.
struct ProfileSetupState {
    ProfileSetupStatus status = ProfileSetupStatus::editing;
    QString nameText{}; // what the learner typed or dictated for the name question
    std::optional<QString> name{}; // extracted from it and accepted
    std::optional<EnglishLevel> englishLevel{};
    std::exception_ptr error{}; // with failed
    OrderedMap<QString> questionTranslations{}; // language tag -> translation of the question asked
    std::optional<QString> questionTranslationSourceId{};
    bool questionTranslationLoading = false;
    bool questionTranslationFailed = false;

    // The draft of a learner without a profile, or with the saved one.
    static ProfileSetupState start(const std::optional<UserProfile>& existing);

    std::optional<QString> questionTranslationFor(const QString& languageTag) const;

    // What a copy replaces. Clearing wins over a given value; the translation is cleared before
    // the pair is added. The two translation flags are not kept: a copy that does not give them
    // sets them false.
    struct Changes {
        std::optional<ProfileSetupStatus> status{};
        std::optional<QString> nameText{};
        std::optional<QString> name{};
        bool clearName = false;
        std::optional<EnglishLevel> englishLevel{};
        std::exception_ptr error{};
        bool clearError = false;
        std::optional<QString> questionTranslationSourceId{};
        bool clearQuestionTranslation = false;
        std::optional<std::pair<QString, QString>> addQuestionTranslation{};
        bool questionTranslationLoading = false;
        bool questionTranslationFailed = false;
    };
    ProfileSetupState copyWith(const Changes& changes) const;
};

} // namespace kelmora
