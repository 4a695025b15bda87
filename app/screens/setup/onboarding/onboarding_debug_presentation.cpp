/*
 * Builds onboarding presentation states with set voices, readings and transcripts from launch
 * debug values. The path starts in onboardingDebugPresentationRequest, which turns the json into a
 * request, or into nothing when no presentation is named. From a request,
 * onboardingPresentationStateForDebug resolves the kind, derives stage and primary action from it,
 * and then fills in the fields which that kind needs. Unknown kind or inventory names throw, while
 * unknown dialect, gender and fallback values become defaults. The stage depends on range tests
 * over the kinds, so the order of the enumerators matters.
 */
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"

#include "app/screens/setup/onboarding/onboarding_presentation_mapping.h"
#include "app/speech/voices/known_better_voices.h"
#include "app/texts/shared_english_texts.h"
#include "base/errors.h"

namespace kelmora {
namespace {

using Kind = OnboardingPresentationKind;
using Action = OnboardingPresentationAction;

SystemVoice voice(const char* id, const char* name, const char* locale, TutorVoiceGender gender, VoiceQuality quality)
{
    return SystemVoice{.id = QString::fromUtf8(id),
                       .name = QString::fromUtf8(name),
                       .locale = QString::fromUtf8(locale),
                       .gender = gender,
                       .quality = quality};
}

constexpr TutorVoiceGender female = TutorVoiceGender::female;
constexpr TutorVoiceGender male = TutorVoiceGender::male;
constexpr VoiceQuality premium = VoiceQuality::premium;
constexpr VoiceQuality enhanced = VoiceQuality::enhanced;
constexpr VoiceQuality basic = VoiceQuality::basic;

// The state builder falls back to the ids female-samantha and female-ava, so both must stay in
// this list for the default selection to point at a listed voice.
QList<SystemVoice> fixedFemaleVoices()
{
    return {voice("female-ava", "Ava", "en-US", female, enhanced),
            voice("female-samantha", "Samantha", "en-US", female, basic),
            voice("female-susan", "Susan", "en-US", female, enhanced),
            voice("female-allison", "Allison", "en-US", female, enhanced),
            voice("female-nicky", "Nicky", "en-US", female, basic),
            voice("female-zoe", "Zoe", "en-US", female, enhanced),
            voice("female-joelle", "Joelle", "en-US", female, basic),
            voice("female-noelle", "Noelle", "en-US", female, basic)};
}

// The id male-evan is the default for the playing sample as well as for the failed one, so it must
// stay in this list.
QList<SystemVoice> fixedMaleVoices()
{
    return {
        voice("male-evan", "Evan", "en-US", male, enhanced), voice("male-alex", "Alex", "en-US", male, basic),
        voice("male-fred", "Fred", "en-US", male, basic),    voice("male-tom", "Tom", "en-US", male, enhanced),
        voice("male-aaron", "Aaron", "en-US", male, basic),  voice("male-nathan", "Nathan", "en-US", male, enhanced),
        voice("male-ralph", "Ralph", "en-US", male, basic)};
}

// One basic voice, then every known better female voice once for each of its qualities. A voice
// known in two qualities therefore gives two entries with the same name and locale.
QList<SystemVoice> allBetterInstalled()
{
    QList<SystemVoice> voices{voice("female-nicky", "Nicky", "en-US", female, basic)};
    for (const KnownBetterVoice& known : knownBetterVoices()) {
        if (known.gender != female)
            continue;
        for (const VoiceQuality quality : known.qualities) {
            const QString qualityName = memberName(quality);
            // The quality is part of the id and keeps such entries apart: en-US, Ava and premium
            // give known-en-US-Ava-premium. The call with three arguments replaces all places in
            // one pass, so a percent sign in a name is not taken for a place.
            voices.append(SystemVoice{.id = QStringLiteral("known-%1-%2-%3").arg(known.locale, known.name, qualityName),
                                      .name = known.name,
                                      .locale = known.locale,
                                      .gender = female,
                                      .quality = quality});
        }
    }
    return voices;
}

// Holds only while the microphone kinds are declared first and microphoneTooQuiet is the last of
// them.
bool isMicrophoneKind(Kind kind)
{
    return kind <= Kind::microphoneTooQuiet;
}

// Both ends are included; a new speech kind must be declared between them, or it gets the summary
// stage.
bool isSpeechKind(Kind kind)
{
    return kind >= Kind::speechIntro && kind <= Kind::speechPermissionDenied;
}

// Also decides whether the state gets voices, gender and the requested dialect, so a voice kind
// declared outside this range would lose all of them.
bool isVoiceKind(Kind kind)
{
    return kind >= Kind::voiceSelection && kind <= Kind::voiceMissing;
}

// The switch names each kind and has no default, which lets a compiler warn when a new kind is
// left out. The return after it serves only values outside the named kinds.
Action primaryActionOf(Kind kind)
{
    switch (kind) {
    case Kind::microphoneIntro:
        return Action::startMicrophone;
    case Kind::microphoneActive:
    case Kind::microphoneQuiet:
        return Action::stopMicrophone;
    case Kind::microphoneSuccess:
        return Action::continueToSpeech;
    case Kind::microphonePermissionDenied:
        return Action::openMicrophoneSettings;
    case Kind::microphoneInputBusy:
    case Kind::microphoneDeviceUnavailable:
    case Kind::microphoneUnknownError:
    case Kind::microphoneNoSignal:
    case Kind::microphoneTooQuiet:
        return Action::retryMicrophone;
    case Kind::speechIntro:
        return Action::startSpeech;
    case Kind::speechActive:
        return Action::stopSpeech;
    case Kind::speechSuccess:
        return Action::continueToVoices;
    case Kind::speechMismatch:
    case Kind::speechConfigurationError:
        return Action::retrySpeech;
    case Kind::speechPermissionDenied:
        return Action::openSpeechSettings;
    case Kind::voiceSelection:
    case Kind::voiceSamplePlaying:
    case Kind::voiceSampleError:
        return Action::selectVoice;
    case Kind::voiceMissing:
        return Action::openVoiceSettings;
    case Kind::summary:
        return Action::finish;
    }
    return Action::startMicrophone;
}

} // namespace

// Throws ArgumentError for a kind name that matches no enumerator. For voice kinds, an unknown
// inventory name throws as well; for other kinds the inventory name is not read.
OnboardingPresentationState onboardingPresentationStateForDebug(const OnboardingDebugPresentationRequest& request)
{
    const std::optional<Kind> named = memberNamed<Kind>(request.kindName);
    if (!named)
        throw ArgumentError(QStringLiteral("kindName"), QStringLiteral("is not an onboarding presentation kind"),
                            request.kindName);
    const Kind kind = *named;
    const bool voiceKind = isVoiceKind(kind);
    const TutorVoiceGender gender = request.gender;
    const bool isFemale = gender == female;

    // A kind outside the three ranges falls through to the summary stage. The requested dialect
    // counts only for voice kinds; the others get the American one. The gender chooses between the
    // two voice stages.
    OnboardingPresentationState state{.kind = kind,
                                      .stage = isMicrophoneKind(kind) ? OnboardingStage::microphone
                                          : isSpeechKind(kind)        ? OnboardingStage::speechRecognition
                                          : voiceKind
                                          ? (isFemale ? OnboardingStage::femaleVoice : OnboardingStage::maleVoice)
                                          : OnboardingStage::summary,
                                      .dialect = voiceKind ? request.dialect : EnglishDialect::us,
                                      .voiceChangeOnly = request.voiceChangeOnly,
                                      .primaryAction = primaryActionOf(kind),
                                      .basicConsent = request.basicConsent};
    if (kind == Kind::microphoneActive || kind == Kind::microphoneQuiet || kind == Kind::speechActive)
        state.reading = controlledMicrophoneReading();
    // A present zero, not an absent value: the state carries an elapsed time that stands at the
    // start.
    if (kind == Kind::speechActive)
        state.elapsed = std::chrono::milliseconds(0);
    if (kind == Kind::speechSuccess)
        state.transcript = sharedText(SharedText::speechRecognitionTestPhrase);
    // Only a mismatch takes the requested transcript; a success always carries the test phrase
    // itself.
    if (kind == Kind::speechMismatch)
        state.transcript = request.speechTranscript.value_or(sharedText(SharedText::speechRecognitionMismatchSample));
    if (voiceKind) {
        state.gender = gender;
        // A named inventory replaces the gender's list and is not filtered by gender. The
        // quality-mixed one holds male voices and the others female ones, so the request's gender
        // should match.
        state.voices = request.inventoryName ? controlledVoiceInventory(*request.inventoryName)
            : isFemale                       ? fixedFemaleVoices()
                                             : fixedMaleVoices();
    }
    const QString sampleVoice = isFemale ? QStringLiteral("female-samantha") : QStringLiteral("male-evan");
    // There is no default here: without a requested id, no voice is selected.
    if (kind == Kind::voiceSelection)
        state.selectedVoiceId = request.selectedVoiceId;
    // The request can move the selection but not the sample. For a female voice with female-ava
    // requested, Ava is selected while female-samantha plays.
    if (kind == Kind::voiceSamplePlaying) {
        state.selectedVoiceId = request.selectedVoiceId.value_or(sampleVoice);
        state.previewingVoiceId = sampleVoice;
    }
    // The female default here is female-ava, not the sample voice female-samantha; the male
    // default is the same in both cases.
    if (kind == Kind::voiceSampleError)
        state.selectedVoiceId
            = request.selectedVoiceId.value_or(isFemale ? QStringLiteral("female-ava") : QStringLiteral("male-evan"));
    // When fallback is not allowed, the list keeps its default value.
    if (kind == Kind::voiceMissing && request.fallbackAllowed)
        state.fallbackVoices = {voice("uk-f-kate", "Kate", "en-GB", female, enhanced)};
    // These ids follow another pattern than the gender lists: us-f-ava here, female-ava there. One
    // cannot be used to look up the other.
    if (kind == Kind::summary) {
        state.femaleVoice = voice("us-f-ava", "Ava", "en-US", female, enhanced);
        state.maleVoice = voice("us-m-evan", "Evan", "en-US", male, enhanced);
    }
    return state;
}

// The names are matched exactly, and any other name throws. The quality-mixed list puts British
// voices before other locales and, within each group, better qualities first; keep that order when
// adding a voice.
QList<SystemVoice> controlledVoiceInventory(const QString& name)
{
    if (name == u"basic-only")
        return {voice("female-samantha", "Samantha", "en-US", female, basic),
                voice("female-nicky", "Nicky", "en-US", female, basic),
                voice("uk-f-martha", "Martha", "en-GB", female, basic),
                voice("other-f-charlotte", "Charlotte", "en-AU", female, basic),
                voice("other-f-tessa", "Tessa", "en-ZA", female, basic)};
    if (name == u"quality-mixed")
        return {voice("uk-m-jamie", "Jamie", "en-GB", male, premium),
                voice("uk-m-daniel-enhanced", "Daniel", "en-GB", male, enhanced),
                voice("uk-m-oliver", "Oliver", "en-GB", male, enhanced),
                voice("uk-m-daniel", "Daniel", "en-GB", male, basic),
                voice("uk-m-arthur", "Arthur", "en-GB", male, basic),
                voice("uk-m-graham", "Graham", "en-GB", male, basic),
                voice("other-m-lee", "Lee", "en-AU", male, enhanced),
                voice("other-m-rishi", "Rishi", "en-IN", male, basic),
                voice("other-m-gordon", "Gordon", "en-AU", male, basic)};
    // Ava appears twice, first as premium and then as enhanced from the usual list; the separate
    // id keeps the two apart.
    if (name == u"premium-installed")
        return QList<SystemVoice>{voice("female-ava-premium", "Ava", "en-US", female, premium)} + fixedFemaleVoices();
    if (name == u"all-better-installed")
        return allBetterInstalled();
    throw ArgumentError(QStringLiteral("name"), QStringLiteral("is not a controlled voice inventory"), name);
}

// An empty result means that no debug presentation was asked for. The kind name is passed on
// unchecked, so a misspelt one throws only when the state is built.
std::optional<OnboardingDebugPresentationRequest> onboardingDebugPresentationRequest(const json::Json& launchDebug,
                                                                                     bool voiceChangeOnly)
{
    const std::optional<QString> kindName = json::stringMember(launchDebug, "OnboardingScreen.presentation");
    if (!kindName)
        return std::nullopt;
    // Only a json boolean true gives consent; a missing member, false or the string "true" all
    // count as no. The type is tested before the value is read.
    const auto consent = launchDebug.find("OnboardingScreen.basicConsent");
    // An absent member compares unequal to any string, which sets the defaults: American unless
    // exactly "uk", female unless exactly "male", and fallback allowed unless exactly "none".
    return OnboardingDebugPresentationRequest{
        .kindName = *kindName,
        .basicConsent = consent != launchDebug.end() && consent->is_boolean() && consent->get<bool>(),
        .selectedVoiceId = json::stringMember(launchDebug, "OnboardingScreen.selectedVoiceId"),
        .speechTranscript = json::stringMember(launchDebug, "OnboardingScreen.speechTranscript"),
        .voiceChangeOnly = voiceChangeOnly,
        .dialect = json::stringMember(launchDebug, "OnboardingScreen.voiceDialect") == QStringLiteral("uk")
            ? EnglishDialect::uk
            : EnglishDialect::us,
        .fallbackAllowed
        = json::stringMember(launchDebug, "OnboardingScreen.voiceFallbackAvailability") != QStringLiteral("none"),
        .gender = json::stringMember(launchDebug, "OnboardingScreen.voiceGender") == QStringLiteral("male")
            ? TutorVoiceGender::male
            : TutorVoiceGender::female,
        .inventoryName = json::stringMember(launchDebug, "OnboardingScreen.voiceInventory")};
}

// Read from its own member, apart from the presentation name, so it can be set without a debug
// presentation. A missing member gives false.
bool freezesQuietMicrophone(const json::Json& launchDebug)
{
    return json::stringMember(launchDebug, "OnboardingScreen._microphonePresentation") == QStringLiteral("quiet");
}

} // namespace kelmora
