#include "app/speech/onboarding/speech_recognition_phrase.h"

#include "app/texts/shared_english_texts.h"
#include "base/ecma_regex.h"

#include <QStringList>

namespace kelmora {

namespace {

const QStringList leadingGreetings{QStringLiteral("hello"), QStringLiteral("hi"), QStringLiteral("hey")};
const QStringList partsOfDay{QStringLiteral("morning"), QStringLiteral("afternoon"), QStringLiteral("evening")};

const QRegularExpression& notWordOrSpace()
{
    static const QRegularExpression expression = ecmaRegex(u"[^a-z0-9\\s]");
    return expression;
}

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression expression = ecmaRegex(u"\\s+");
    return expression;
}

} // namespace

QString normalizeSpeechRecognitionTranscript(const QString& text)
{
    // Lower-casing comes first because the expression keeps only a-z. Removed characters leave no
    // space behind, so "well-known" becomes the single word "wellknown".
    const QString kept = ecmaReplace(notWordOrSpace(), ecmaSubject(text.toLower()), u"");
    QStringList words = kept.split(whiteSpace(), Qt::SkipEmptyParts);
    if (!words.isEmpty() && leadingGreetings.contains(words.first())) {
        words.removeFirst();
    } else if (words.size() >= 2 && words[0] == QStringLiteral("good") && partsOfDay.contains(words[1])) {
        words.remove(0, 2);
    }
    return words.join(u' ');
}

QString canonicalSpeechRecognitionPhrase()
{
    return sharedText(SharedText::speechRecognitionTestPhrase);
}

bool matchesCanonicalSpeechRecognitionPhrase(const QString& text)
{
    return normalizeSpeechRecognitionTranscript(text)
        == normalizeSpeechRecognitionTranscript(canonicalSpeechRecognitionPhrase());
}

} // namespace kelmora
