#pragma once

#include "app/core/model/domain_enumerations.h"
#include "base/locale.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kelmora {

// The persona texts of a main conversation with a catalogue tutor. Every {name} position is
// filled with the learner's name in the same single pass as the other placeholders, so a name
// that looks like a placeholder is inserted as it is.
namespace TutorFreePrompt {

// Whether the tutor has a persona prompt.
bool appliesTo(QStringView tutorId);

struct SystemPromptInput {
    std::optional<QString> activity{}; // what the tutor was doing just before
    EnglishDialect dialect = EnglishDialect::us;
    Locale learnerLanguage{QStringLiteral("en")};
    QString learnerName{};
    EnglishLevel englishLevel = EnglishLevel::beginner;
    QString tutorId{};
};

// The tutor's persona prompt filled for the learner, with the pre-conversation paragraph when
// there is an activity. A tutor without a prompt or a language without correction texts is a
// StateError.
QString systemPrompt(const SystemPromptInput& input);

QString levelGuide(EnglishLevel level);

QString preConversationInstruction(const QString& activity);

// What the learner's newest goal asks for, when it is known, then how to recognise each goal.
QString goalReminder(std::optional<LearnerGoal> newestGoal, const QString& learnerName);

// The tutor's archetype reminder and style reminder, a blank line between them.
QString closingReminder(const QString& learnerName, const QString& tutorId);

} // namespace TutorFreePrompt

} // namespace kelmora
