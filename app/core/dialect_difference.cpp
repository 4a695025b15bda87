#include "app/core/dialect_difference.h"

#include "app/core/text.h"
#include "app/texts/shared_english_texts.h"

namespace kelmora {

QString dialectDifferenceSpeech(const DialectDifference& difference)
{
    if (difference.englishExplanation && !text::isBlank(*difference.englishExplanation))
        return *difference.englishExplanation;
    const SharedText speech = difference.kind == DialectDifferenceKind::spelling ? SharedText::dialectDifferenceSpeechWrite
                                                                                  : SharedText::dialectDifferenceSpeechSay;
    return sharedText(speech, {{QStringLiteral("american"), difference.americanEnglishForm},
                               {QStringLiteral("british"), difference.britishEnglishForm}});
}

} // namespace kelmora
