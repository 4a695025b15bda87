/*
 * Checks that correction titles and dialect card speech are taken from the shared English texts,
 * and when a card's own explanation replaces the shared sentence.
 */
#include "app/texts/domain_english_texts.h"
#include "app/texts/shared_english_texts.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(DomainEnglishTextsTest, CorrectionTitlesComeFromTheSharedTexts)
{
    // The shared texts have to be loaded before either side of the comparisons can look one up.
    loadAppSharedEnglishTexts();
    EXPECT_EQ(correctionKindTitle(CorrectionKind::natural), sharedText(SharedText::correctionTitleNatural));
    EXPECT_EQ(correctionKindTitle(CorrectionKind::grammar), sharedText(SharedText::correctionTitleGrammar));
}

TEST(DomainEnglishTextsTest, DialectCardSpeechUsesItsOwnExplanationOrTheSharedSentence)
{
    loadAppSharedEnglishTexts();
    // The same two values fill both shared sentences. The kind picks the sentence: spelling gives
    // the one about writing, phrase the one about saying.
    const TextParameters forms{{QStringLiteral("american"), QStringLiteral("color")},
                               {QStringLiteral("british"), QStringLiteral("colour")}};
    DialectDifference difference{.americanEnglishForm = QStringLiteral("color"),
                                 .britishEnglishForm = QStringLiteral("colour"),
                                 .kind = DialectDifferenceKind::spelling};
    EXPECT_EQ(dialectDifferenceSpeech(difference), sharedText(SharedText::dialectDifferenceSpeechWrite, forms));
    difference.kind = DialectDifferenceKind::phrase;
    EXPECT_EQ(dialectDifferenceSpeech(difference), sharedText(SharedText::dialectDifferenceSpeechSay, forms));
    // An explanation of nothing but spaces counts as none, so the shared sentence is still used.
    difference.englishExplanation = QStringLiteral("  ");
    EXPECT_EQ(dialectDifferenceSpeech(difference), sharedText(SharedText::dialectDifferenceSpeechSay, forms));
    // An explanation with real text is spoken exactly as it stands, including the spaces around
    // it.
    difference.englishExplanation = QStringLiteral(" Said differently. ");
    EXPECT_EQ(dialectDifferenceSpeech(difference), QStringLiteral(" Said differently. "));
}

} // namespace
} // namespace kelmora::test
