#pragma once

#include <QString>

namespace kelmora {

// The transcript as the speech check compares it: lower case, only a-z, 0-9 and single spaces
// between words, without one leading "hello", "hi" or "hey", or else without a leading "good
// morning", "good afternoon" or "good evening".
QString normalizeSpeechRecognitionTranscript(const QString& text);

// The shared English test phrase, as the learner reads it aloud during the speech check.
QString canonicalSpeechRecognitionPhrase();

// The normalised transcript equals the normalised test phrase.
bool matchesCanonicalSpeechRecognitionPhrase(const QString& text);

} // namespace kelmora
