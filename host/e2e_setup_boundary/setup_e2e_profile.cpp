/*
 * Translates a scenario to its command-line text and back, and derives from it the speech server
 * and the transcript. The two name functions use the enumerator's number as the index into the raw
 * value array, so both lists must keep the same order. The two switches name only the profiles
 * that depart from the common case; a newly added profile therefore gets the controlled bridge and
 * the default sentence until it has its own case.
 */
#include "host/e2e_setup_boundary/setup_e2e_profile.h"

namespace kelmora::host {

QString rawValueOf(SetupE2EProfile profile)
{
    // For example, microphoneSignal has the number 7 and gives "microphone-signal". A number
    // outside 0 to 36 makes at() throw.
    const std::string_view raw = setupE2EProfileRawValues.at(static_cast<std::size_t>(profile));
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

std::optional<SetupE2EProfile> setupE2EProfileNamed(const QString& rawValue)
{
    // The array's static_assert checks only the number of entries. Two swapped texts would still
    // compile, and this search would then return the wrong scenario.
    for (std::size_t index = 0; index < setupE2EProfileRawValues.size(); ++index) {
        const std::string_view raw = setupE2EProfileRawValues[index];
        if (rawValue == QLatin1StringView(raw.data(), static_cast<qsizetype>(raw.size())))
            return static_cast<SetupE2EProfile>(index);
    }
    return std::nullopt;
}

SpeechChannelServer speechChannelServerOf(SetupE2EProfile profile)
{
    using enum SetupE2EProfile;
    // speechStopTransientOnce and speechStopTransientFour are not listed, so they run on the
    // controlled bridge although they have a transcript of their own below.
    switch (profile) {
    case speechNoSpeech:
    case speechEmpty:
    case speechWhitespace:
    case speechConversationTranscript:
    case speechConversationTranscriptDeferred:
    case speechTranscriptRepair:
    case speechTranscriptRepairLong:
    case speechTranscriptParagraphs:
    case speechTranscriptParagraphsDotless:
    case speechStopNativeError:
    case speechMismatch:
        return SpeechChannelServer::scriptedTwin;
    case speechStopTransientLiveOnce:
        return SpeechChannelServer::liveBridgeWithForcedFailure;
    // Microphone and voice catalogue profiles also end here, as do the speech profiles without a
    // case.
    default:
        return SpeechChannelServer::controlledBridge;
    }
}

QString scriptedTranscriptOf(SetupE2EProfile profile)
{
    using enum SetupE2EProfile;
    switch (profile) {
    case speechEmpty:
        return QString();
    case speechWhitespace:
        // Three spaces: not empty to isEmpty(), but empty once trimmed, which sets this case apart
        // from speechEmpty.
        return QStringLiteral("   ");
    case speechConversationTranscript:
    case speechConversationTranscriptDeferred:
    case speechStopTransientOnce:
    case speechStopTransientFour:
    case speechStopTransientLiveOnce:
        return QStringLiteral("Hello, I want to practice English today.");
    case speechTranscriptRepair:
        // "right" stands where "write" belongs. Correcting it would leave the sentence without its
        // mistake.
        return QStringLiteral("I want to right a letter.");
    case speechTranscriptRepairLong:
        // The adjacent literals join into one text without line breaks, so the space at the end of
        // each piece is what separates the words there.
        return QStringLiteral(
            "Well since you got two number prices so maybe you can help me I'm working on the application that will "
            "allow me to buy and sell gold in such a way that I will profit more than using the strategy by and hold. "
            "Do you have some ideas how I should approach developing this application and how such a strategy can "
            "look like I mean I don't expect for you to give me the solution. I'm rather interested in how you would "
            "approach this problem as a scientist.");
    case speechTranscriptParagraphs:
        return QStringLiteral(
            "Last summer my family went to the seaside for two weeks. We lived in a small house near the beach and "
            "every morning we walked to the bakery for fresh bread. In the afternoon my brother and I built big "
            "castles from sand, and in the evening we cooked dinner together. The weather was very sunny and warm, "
            "so we swam almost every day. There was only one problem during the holiday. A noisy bar next to our "
            "house played loud music until midnight, and I could not sleep well. Do you think I should choose a "
            "quiet village next summer, or is a town by the sea better for a short trip?");
    case speechTranscriptParagraphsDotless:
        // Has neither capitals nor punctuation, so nothing in the text marks where a sentence
        // ends. Keep it so when editing.
        return QStringLiteral(
            "last month my cousin invited me to visit him in scotland and i was very excited because i never "
            "travelled alone before we walked in the mountains for three days and the weather was cold but the views "
            "were beautiful on the last evening we cooked soup on a small stove and talked about our families now i "
            "want to improve my english before the next trip do you think it is better to read books or to watch "
            "films with subtitles and how many minutes should i practise every day");
    case speechMismatch:
        return QStringLiteral("This is a different sentence.");
    default:
        // Differs from the conversation sentence above only by the missing comma and full stop, so
        // an exact comparison tells the two apart.
        return QStringLiteral("Hello I want to practice English today");
    }
}

} // namespace kelmora::host
