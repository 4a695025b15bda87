#pragma once

#include "app/core/model/domain_enumerations.h"
#include "base/locale.h"

#include <QString>

#include <optional>

namespace kelmora {

// The tutor prompt of training conversations and of tutors without a persona prompt; the model
// answers {"reply", "correctionEnglishForm", "correctionExplanation"}.
namespace PlainTutorPrompt {

struct Input {
    QString tutorName{}; // trimmed, not blank
    QString personaSentence{}; // trimmed, not blank
    std::optional<QString> activitySentence{};
    EnglishDialect dialect = EnglishDialect::us;
    EnglishLevel englishLevel = EnglishLevel::beginner;
    QString learnerName{}; // trimmed, not blank
    Locale learnerLanguage{QStringLiteral("en")};
    bool training = false;
};

QString levelText(EnglishLevel level);

QString systemPrompt(const Input& input);

// The note before the learner's message: the correction reminder, or in training the drill
// reminder.
QString reminder(bool training);

} // namespace PlainTutorPrompt

} // namespace kelmora
