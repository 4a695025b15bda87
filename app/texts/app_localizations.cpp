/*
 * Looks up interface texts by key for one locale and fills in their values. The constructor
 * resolves the locale to an ordered list of compiled sources, and message() takes the first
 * pattern found along it and formats it with the locale's plural rules. The text members come down
 * to that call: text() passes no arguments, the plain members are generated from the key list, and
 * the written-out ones name their arguments. Callers get the instance from of(), through the
 * nearest LocalizationScope.
 */
#include "app/texts/app_localizations.h"

#include "app/texts/compiled_locale_sources.h"
#include "app/texts/decimal_format.h"
#include "app/texts/localization_scope.h"
#include "base/errors.h"

namespace kelmora {

namespace {

using Argument = MessageArgument;

std::vector<const LocaleSource*> fallbackSources(const QString& canonicalLocale)
{
    std::vector<const LocaleSource*> sources;
    for (const QString& locale : textFallbackChain(canonicalLocale)) {
        // Locales in the chain without a compiled source are skipped, so the result keeps the
        // chain's order but may be shorter, or even empty.
        if (const LocaleSource* source = compiledLocaleSource(locale))
            sources.push_back(source);
    }
    return sources;
}

// Turns each key of the list macros into a string literal; the trailing comma separates the
// entries, and a brace list allows one after the last.
#define KELMORA_KEY_STRING(key) QStringLiteral(#key),
const QStringList textKeyList{KELMORA_APP_LOCALIZATIONS_TEXT_KEYS(KELMORA_KEY_STRING)};
const QStringList messageKeyList{KELMORA_APP_LOCALIZATIONS_MESSAGE_KEYS(KELMORA_KEY_STRING)};
#undef KELMORA_KEY_STRING

} // namespace

// The sources and plural rules are built from the member canonicalLocale_, not from the moved-from
// parameter, so that member must be declared before both in the class.
AppLocalizations::AppLocalizations(QString canonicalLocale)
    : canonicalLocale_(std::move(canonicalLocale))
    , sources_(fallbackSources(canonicalLocale_))
    , pluralRules_(PluralRules::forLocale(canonicalLocale_))
{
}

AppLocalizations::~AppLocalizations() = default;

std::shared_ptr<const AppLocalizations> AppLocalizations::of(const QObject* context)
{
    // Throws rather than falling back on a default locale when no scope is found for the object.
    if (const LocalizationScope* scope = LocalizationScope::nearest(context))
        return scope->localizations();
    throw StateError(QStringLiteral("AppLocalizations.of() called outside a LocalizationScope"));
}

const QStringList& AppLocalizations::textKeys()
{
    return textKeyList;
}

const QStringList& AppLocalizations::messageKeys()
{
    return messageKeyList;
}

const QStringList& AppLocalizations::keys()
{
    // Joined once, on the first call, and then returned by reference: text keys first, message
    // keys after them.
    static const QStringList all = textKeyList + messageKeyList;
    return all;
}

QString AppLocalizations::message(QStringView key, std::initializer_list<MessageArgument> arguments) const
{
    for (const LocaleSource* source : sources_) {
        // The search goes key by key: a key absent from the first source is taken from the next,
        // while its neighbours still come from the first. The plural rules stay those of the
        // requested locale even when a later source gives the pattern.
        if (const MessagePattern* pattern = source->pattern(key))
            return pattern->format(arguments, pluralRules_);
    }
    // Only a library built without its English source gets here; the key shows what is missing.
    return key.toString();
}

QString AppLocalizations::text(QStringView key) const
{
    return message(key, {});
}

// Defines one member per plain text key. For a key named sample it yields sample(), which returns
// text(u"sample"); the u literal before the stringized name makes the joined literal UTF-16.
#define KELMORA_DEFINE_TEXT_MEMBER(key)                                                                                \
    QString AppLocalizations::key() const                                                                              \
    {                                                                                                                  \
        return text(u"" #key);                                                                                         \
    }
KELMORA_APP_LOCALIZATIONS_TEXT_KEYS(KELMORA_DEFINE_TEXT_MEMBER)
#undef KELMORA_DEFINE_TEXT_MEMBER

QString AppLocalizations::commonSpeechRecognitionWithDialect(const QString& dialect) const
{
    // The key is written out by hand here and in the members below, so renaming one means changing
    // the method, the literal and the locale sources together; a key found in no source comes back
    // as the text itself.
    return message(u"commonSpeechRecognitionWithDialect", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::commonVoiceFemaleWithDialect(const QString& dialect) const
{
    return message(u"commonVoiceFemaleWithDialect", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::commonVoiceMaleWithDialect(const QString& dialect) const
{
    return message(u"commonVoiceMaleWithDialect", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::startupFailure(const QString& error) const
{
    // The error text goes in as given, so the caller decides how much detail it holds.
    return message(u"startupFailure", {Argument::string(u"error", error)});
}

QString AppLocalizations::uiLanguagePillAccessibility(const QString& language) const
{
    return message(u"uiLanguagePillAccessibility", {Argument::string(u"language", language)});
}

QString AppLocalizations::gateHeading(qint64 count, const QString& dialect) const
{
    // The count goes in as a number, not as text, which leaves format() a value to apply the
    // plural rules to.
    return message(u"gateHeading", {Argument::integer(u"count", count), Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::gateBody(const QString& dialect) const
{
    return message(u"gateBody", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::gateStayAction(const QString& dialect) const
{
    return message(u"gateStayAction", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::dailyRemainingText(qint64 hours, const QString& kind, qint64 minutes) const
{
    // Hours and minutes are passed on without carrying: the caller splits 90 minutes into 1 and
    // 30, since 0 and 90 would be handed over as they stand.
    return message(
        u"dailyRemainingText",
        {Argument::integer(u"hours", hours), Argument::string(u"kind", kind), Argument::integer(u"minutes", minutes)});
}

QString AppLocalizations::dailyRemainingAccessibility(qint64 hours, const QString& kind, qint64 minutes) const
{
    // A key of its own, with the same three arguments, lets the wording differ from
    // dailyRemainingText(); each falls back on its own too.
    return message(
        u"dailyRemainingAccessibility",
        {Argument::integer(u"hours", hours), Argument::string(u"kind", kind), Argument::integer(u"minutes", minutes)});
}

QString AppLocalizations::dailyLowTimeAnnouncement(qint64 minutes) const
{
    return message(u"dailyLowTimeAnnouncement", {Argument::integer(u"minutes", minutes)});
}

QString AppLocalizations::recordingHint(const QString& glyph) const
{
    return message(u"recordingHint", {Argument::string(u"glyph", glyph)});
}

QString AppLocalizations::audioLevelMeterAccessibility(qint64 count) const
{
    return message(u"audioLevelMeterAccessibility", {Argument::integer(u"count", count)});
}

QString AppLocalizations::profileLevelLegendBeginner(const QString& level) const
{
    // The caller picks the member for the level band; the level argument only fills the text and
    // is not checked against the band.
    return message(u"profileLevelLegendBeginner", {Argument::string(u"level", level)});
}

QString AppLocalizations::profileLevelLegendElementary(const QString& level) const
{
    return message(u"profileLevelLegendElementary", {Argument::string(u"level", level)});
}

QString AppLocalizations::profileLevelLegendIntermediate(const QString& level) const
{
    return message(u"profileLevelLegendIntermediate", {Argument::string(u"level", level)});
}

QString AppLocalizations::profileLevelLegendAdvanced(const QString& level) const
{
    return message(u"profileLevelLegendAdvanced", {Argument::string(u"level", level)});
}

QString AppLocalizations::onboardingSpeechCheckContinueAction(const QString& dialect) const
{
    return message(u"onboardingSpeechCheckContinueAction", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::onboardingSpeechIntroKicker(const QString& dialect) const
{
    return message(u"onboardingSpeechIntroKicker", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::onboardingSpeechListeningKicker(const QString& dialect) const
{
    return message(u"onboardingSpeechListeningKicker", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::onboardingSpeechPromptPhrase(const QString& phrase) const
{
    return message(u"onboardingSpeechPromptPhrase", {Argument::string(u"phrase", phrase)});
}

QString AppLocalizations::onboardingElapsedSeconds(qint64 seconds) const
{
    return message(u"onboardingElapsedSeconds", {Argument::integer(u"seconds", seconds)});
}

QString AppLocalizations::onboardingSpeechRecognizedQuoted(const QString& text) const
{
    // No quotation marks are added to the text here; they would have to be in the pattern.
    return message(u"onboardingSpeechRecognizedQuoted", {Argument::string(u"text", text)});
}

QString AppLocalizations::speechMismatchExpectedLine(const QString& text) const
{
    return message(u"speechMismatchExpectedLine", {Argument::string(u"text", text)});
}

QString AppLocalizations::onboardingSpeechRecognizedDetail(const QString& text) const
{
    return message(u"onboardingSpeechRecognizedDetail", {Argument::string(u"text", text)});
}

QString AppLocalizations::onboardingDictationAddTitle(const QString& dialect) const
{
    return message(u"onboardingDictationAddTitle", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::onboardingDictationAddBody(const QString& dialect) const
{
    return message(u"onboardingDictationAddBody", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::voiceSelectionEyebrow(const QString& slot) const
{
    return message(u"voiceSelectionEyebrow", {Argument::string(u"slot", slot)});
}

QString AppLocalizations::voiceSelectionTitle(const QString& slot) const
{
    return message(u"voiceSelectionTitle", {Argument::string(u"slot", slot)});
}

QString AppLocalizations::voiceSelectionGlobalNote(const QString& slot) const
{
    return message(u"voiceSelectionGlobalNote", {Argument::string(u"slot", slot)});
}

QString AppLocalizations::voiceMissingHeading(const QString& slot) const
{
    return message(u"voiceMissingHeading", {Argument::string(u"slot", slot)});
}

QString AppLocalizations::voiceMissingNoFallbackBody(const QString& gender) const
{
    // The gender is a text chosen by the caller, not a TutorVoiceGender value, and is passed on
    // unchecked.
    return message(u"voiceMissingNoFallbackBody", {Argument::string(u"gender", gender)});
}

QString AppLocalizations::voiceGroupHeading(const QString& group) const
{
    return message(u"voiceGroupHeading", {Argument::string(u"group", group)});
}

QString AppLocalizations::voiceQualityName(const QString& quality) const
{
    return message(u"voiceQualityName", {Argument::string(u"quality", quality)});
}

QString AppLocalizations::voiceQualityAccessibility(const QString& quality) const
{
    return message(u"voiceQualityAccessibility", {Argument::string(u"quality", quality)});
}

QString AppLocalizations::onboardingSummaryTitle(const QString& dialect) const
{
    return message(u"onboardingSummaryTitle", {Argument::string(u"dialect", dialect)});
}

QString AppLocalizations::voiceDownloadStepNumbered(const QString& caption, qint64 number) const
{
    return message(u"voiceDownloadStepNumbered",
                   {Argument::string(u"caption", caption), Argument::integer(u"number", number)});
}

QString AppLocalizations::conversationVoicePillAccessibility(const QString& quality, const QString& voice) const
{
    // Both parameters are strings, so the compiler does not notice swapped arguments: quality
    // comes first, voice second.
    return message(u"conversationVoicePillAccessibility",
                   {Argument::string(u"quality", quality), Argument::string(u"voice", voice)});
}

QString AppLocalizations::conversationCharacterCounter(qint64 count, qint64 max) const
{
    // Each number is passed twice: as an integer, and as text with digit groups in the style of
    // canonicalLocale_, such as 1,200 for 1200 where commas are used. The other integer arguments
    // in these members carry no such text.
    return message(u"conversationCharacterCounter",
                   {Argument::integer(u"count", count, formatGroupedDecimal(count, canonicalLocale_)),
                    Argument::integer(u"max", max, formatGroupedDecimal(max, canonicalLocale_))});
}

QString AppLocalizations::conversationVariantNote(const QString& variant) const
{
    return message(u"conversationVariantNote", {Argument::string(u"variant", variant)});
}

QString AppLocalizations::conversationModeName(const QString& mode) const
{
    return message(u"conversationModeName", {Argument::string(u"mode", mode)});
}

QString AppLocalizations::conversationModePillName(const QString& mode) const
{
    // Uses a key separate from conversationModeName(), so the pill can carry another wording for
    // the same mode.
    return message(u"conversationModePillName", {Argument::string(u"mode", mode)});
}

QString AppLocalizations::conversationModeDescription(const QString& mode) const
{
    return message(u"conversationModeDescription", {Argument::string(u"mode", mode)});
}

QString AppLocalizations::conversationModeLead(const QString& state) const
{
    return message(u"conversationModeLead", {Argument::string(u"state", state)});
}

QString AppLocalizations::conversationModeChangeAccessibility(const QString& mode, const QString& state) const
{
    return message(u"conversationModeChangeAccessibility",
                   {Argument::string(u"mode", mode), Argument::string(u"state", state)});
}

QString AppLocalizations::conversationTopicExpandAccessibility(const QString& topic, const QString& state) const
{
    // The topic is handed to the message as given; the state goes along as a second text under its
    // own name.
    return message(u"conversationTopicExpandAccessibility",
                   {Argument::string(u"topic", topic), Argument::string(u"state", state)});
}

QString AppLocalizations::tutorCardContinueAccessibility(const QString& tutor) const
{
    return message(u"tutorCardContinueAccessibility", {Argument::string(u"tutor", tutor)});
}

} // namespace kelmora
