#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelmora {

// One tutor persona; all twelve are fixed values of the tutor catalogue.
struct Tutor {
    QString id{}; // kebab-case slug, the tutor's key in the state, assets, text keys and prompts
    QString name{};
    std::optional<QString> englishName{}; // where the English form differs from `name`
    TutorVoiceGender voiceGender = TutorVoiceGender::female;
    QString persona{}; // short character brief for model requests
    QString greeting{};
    QStringList authoredGreetings{}; // used in turn after the conversation is cleared
    QStringList preConversationActivities{}; // what the tutor was doing just before

    // The name English-language texts use: `englishName` when present, else `name`.
    const QString& englishOrDisplayName() const noexcept { return englishName ? *englishName : name; }

    // `greeting` for an index of 0 or less (or without authored greetings), otherwise the
    // authored greetings in turn, starting again after the last.
    const QString& greetingAt(qint64 index) const;
};

} // namespace kelmora
