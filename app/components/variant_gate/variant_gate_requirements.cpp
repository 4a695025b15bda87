#include "app/components/variant_gate/variant_gate_requirements.h"

#include "app/texts/app_localizations.h"
#include "base/enum_names.h"

namespace kelmora {

QList<MissingRequirement> missingVariantRequirements(const VariantGateChecks& checks, EnglishDialect target,
                                                     const AppLocalizations& texts)
{
    const QString dialect = memberName(target);
    QList<MissingRequirement> missing;
    if (!checks.hasSpeechRecognition)
        missing.append(
            {QStringLiteral("variant-gate-missing-item-stt"), texts.commonSpeechRecognitionWithDialect(dialect)});
    if (!checks.hasFemaleVoice)
        missing.append(
            {QStringLiteral("variant-gate-missing-item-voiceF"), texts.commonVoiceFemaleWithDialect(dialect)});
    if (!checks.hasMaleVoice)
        missing.append({QStringLiteral("variant-gate-missing-item-voiceM"), texts.commonVoiceMaleWithDialect(dialect)});
    return missing;
}

} // namespace kelmora
