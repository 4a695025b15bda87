/*
 * Builds the repair instruction for a correction with only one of its two fields. The pair check
 * builds it only after finding such a half, so the StateError of a language without correction
 * texts cannot arise for a complete or absent correction.
 */
#include "app/conversation/operations/tutor_reply_correction_instruction.h"

#include "app/conversation/operations/tutor_reply_contract.h"
#include "app/conversation/prompts/correction_explanation_texts.h"

namespace kelmora {

namespace {

// Encodes the value as a JSON literal with its own quotation marks, so a quotation mark inside an
// explanation cannot break the example object.
QString jsonStringOf(const QString& value)
{
    return QString::fromUtf8(json::encode(json::Json(json::toUtf8(value))));
}

} // namespace

QString tutorReplyCorrectionRepairInstructionFor(const Locale& learnerLanguage)
{
    const QString lead = QStringLiteral(
        "Return correctionEnglishForm and correctionExplanation either both as non-empty strings or both as null. "
        "Example: {\"reply\":\"I understand.\",\"correctionEnglishForm\":");
    // Polish returns before the lookup below, so its example does not depend on a row of texts.
    if (learnerLanguage.languageCode() == u"pl")
        return lead
            + QStringLiteral("\"I went there yesterday.\",\"correctionExplanation\":\"Użyj czasu przeszłego went.\"}.");
    const auto [corrected, explanation] = CorrectionExplanationTexts::of(learnerLanguage).repairExample();
    return lead + jsonStringOf(corrected) + QStringLiteral(",\"correctionExplanation\":") + jsonStringOf(explanation)
        + QStringLiteral("}.");
}

std::optional<QString> validateTutorReplyCorrectionPair(const json::Json& object, const Locale& learnerLanguage)
{
    if (!hasHalfACorrection(object))
        return std::nullopt;
    return tutorReplyCorrectionRepairInstructionFor(learnerLanguage);
}

} // namespace kelmora
