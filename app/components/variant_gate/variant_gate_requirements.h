#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QList>
#include <QString>

namespace kelmora {

class AppLocalizations;

// What the target dialect still lacks before a conversation can use it.
struct VariantGateChecks {
    bool hasSpeechRecognition = false;
    bool hasFemaleVoice = false;
    bool hasMaleVoice = false;
};

// One missing requirement: its stable id and its label in the UI language.
struct MissingRequirement {
    QString id;
    QString label;
    bool operator==(const MissingRequirement&) const = default;
};

// Only what is missing, always in the order speech recognition, female voice, male voice, each
// labelled with the target dialect.
QList<MissingRequirement> missingVariantRequirements(const VariantGateChecks& checks, EnglishDialect target,
                                                     const AppLocalizations& texts);

} // namespace kelmora
