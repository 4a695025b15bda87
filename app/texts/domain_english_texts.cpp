#include "app/texts/domain_english_texts.h"

#include "app/texts/shared_english_texts.h"
#include "base/text.h"

namespace kelmora {

QString correctionKindTitle(CorrectionKind kind)
{
    return sharedText(kind == CorrectionKind::natural ? SharedText::correctionTitleNatural
                                                      : SharedText::correctionTitleGrammar);
}

QString dialectDifferenceSpeech(const DialectDifference& difference)
{
    if (difference.englishExplanation && !text::isBlank(*difference.englishExplanation))
        return *difference.englishExplanation;
    const SharedText speech = difference.kind == DialectDifferenceKind::spelling
        ? SharedText::dialectDifferenceSpeechWrite
        : SharedText::dialectDifferenceSpeechSay;
    return sharedText(speech,
                      {{QStringLiteral("american"), difference.americanEnglishForm},
                       {QStringLiteral("british"), difference.britishEnglishForm}});
}

} // namespace kelmora
