/*
 * Checks how a transcript is reduced to plain lower-case words and when the result counts as the
 * test phrase, which decides whether the setup's speech check passes.
 */
#include "app/speech/onboarding/speech_recognition_phrase.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(SpeechRecognitionPhrase, NormalisesCasePunctuationSpacingAndOneLeadingGreeting)
{
    // Just one greeting goes: "Hey hey there" keeps its second hey. "Good Morning" counts as one
    // greeting, but "good" alone is none. Accented letters are dropped, not replaced, so "Café"
    // becomes "caf", while no-break and ideographic spaces separate words.
    const std::pair<const char*, const char*> cases[]{
        {"  Hello,   World!! ", "world"},
        {"Hey hey there", "hey there"},
        {"Good Morning, good evening", "good evening"},
        {"good", "good"},
        {"Hi good morning you", "good morning you"},
        {"Café déjà vu 42", "caf dj vu 42"},
        {"hello!", ""},
        {"a\u00a0b\u3000c\tx", "a b c x"},
    };
    for (const auto& [text, normalised] : cases)
        EXPECT_EQ(normalizeSpeechRecognitionTranscript(QString::fromUtf8(text)), QString::fromUtf8(normalised)) << text;
}

TEST(SpeechRecognitionPhrase, LoneSurrogatesAndControlCharactersAreDropped)
{
    // A lone surrogate can't be written as an escape in a literal, so it is added as a QChar.
    // Dropped characters leave no gap: "a", control character, "b" becomes "ab".
    const QString odd = QStringLiteral("a\u0001b ") + QChar(0xD800) + QStringLiteral("c");
    EXPECT_EQ(normalizeSpeechRecognitionTranscript(odd), QStringLiteral("ab c"));
}

TEST(SpeechRecognitionPhrase, MatchesTheTestPhraseWithOneLeadingGreeting)
{
    loadAppSharedEnglishTexts();
    const QString phrase = canonicalSpeechRecognitionPhrase();
    EXPECT_TRUE(matchesCanonicalSpeechRecognitionPhrase(phrase.toUpper()));
    EXPECT_TRUE(matchesCanonicalSpeechRecognitionPhrase(QStringLiteral("good morning ") + phrase));
    EXPECT_TRUE(matchesCanonicalSpeechRecognitionPhrase(QStringLiteral("Hey, ") + phrase));
    // Only "hi" is removed, so "good morning" stays in front and spoils the match.
    EXPECT_FALSE(matchesCanonicalSpeechRecognitionPhrase(QStringLiteral("hi good morning ") + phrase));
    EXPECT_FALSE(matchesCanonicalSpeechRecognitionPhrase(QStringLiteral("i enjoy speaking english")));
}

} // namespace
} // namespace kelmora::test
