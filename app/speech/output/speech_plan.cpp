/*
 * Builds a plan of what to speak and flattens it into utterances. The two factories fill the block
 * list; commands() later turns a text block into one utterance and a correction into two. A
 * correction's wording is looked up at that point, not stored in the plan.
 */
#include "app/speech/output/speech_plan.h"

#include "app/texts/domain_english_texts.h"
#include "app/texts/shared_english_texts.h"
#include "base/text.h"

namespace kelmora {

SpeechPlan SpeechPlan::texts(const QStringList& texts)
{
    SpeechPlan plan;
    for (const QString& text : texts) {
        // A blank text gets no block and so uses up no part index; a list of only blank texts
        // gives no utterances.
        if (!text::isBlank(text))
            plan.blocks_.append(TextBlock{text});
    }
    return plan;
}

SpeechPlan SpeechPlan::correction(QStringView form, CorrectionKind kind)
{
    SpeechPlan plan;
    plan.blocks_.append(CorrectionBlock{text::trim(form), kind});
    return plan;
}

QList<Utterance> SpeechPlan::commands(const QString& voiceId, const QString& planId) const
{
    QList<QString> spoken;
    for (const Block& block : blocks_) {
        if (const auto* text = std::get_if<TextBlock>(&block)) {
            spoken.append(text->text);
        } else {
            const auto& correction = std::get<CorrectionBlock>(block);
            spoken.append(spokenCorrectionTitle(correction.kind));
            spoken.append(spokenCorrectionForm(correction.form));
        }
    }
    QList<Utterance> utterances;
    utterances.reserve(spoken.size());
    // The index counts utterances, not blocks: a text followed by a correction gives parts 0, 1
    // and 2.
    for (qsizetype index = 0; index < spoken.size(); ++index) {
        Utterance utterance;
        utterance.text = spoken.at(index);
        utterance.voiceId = voiceId;
        utterance.operationId = planId;
        utterance.partIndex = index;
        utterances.append(std::move(utterance));
    }
    return utterances;
}

QString spokenCorrectionTitle(CorrectionKind kind)
{
    return correctionKindTitle(kind) + u'.';
}

QString spokenCorrectionForm(QStringView form)
{
    return sharedText(SharedText::correctionFormSpoken, {{QStringLiteral("form"), text::trim(form)}});
}

} // namespace kelmora
