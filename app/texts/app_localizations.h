#pragma once

#include "app/texts/app_localizations_keys.h"
#include "app/texts/message_pattern.h"
#include "app/texts/plural_rules.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <memory>
#include <vector>

class QObject;

namespace kelmora {

class AppLocalizationsDelegate;
class LocaleSource;

// Every text the app shows or hands to accessibility, in one UI language. One class per
// supported locale (app_localizations_locales.h); the texts themselves are data, one source per
// locale in app/texts/locales/, compiled into the library. A locale's missing text falls back
// member by member: pt_PT to pt, zh_Hant to zh, and every locale to English.
//
// Members are named as the keys. Text members return their text; message members build it from
// their arguments: a select picks the case equal to the value, else the case equal to the value's
// part after its last ".", else "other"; a plural takes its zero form for 0 and its one form for 1
// where it has them, else the form of the count's CLDR category in canonicalLocale(); ints are
// written as plain digits (conversationCharacterCounter alone groups them). Members never fail.
class AppLocalizations {
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The locale code of the class ("cs", "pt_PT", "zh_Hant"), which chooses plurals and numbers.
    const QString& canonicalLocale() const noexcept { return canonicalLocale_; }

    // The instance of the nearest LocalizationScope above the context (the context itself, its
    // parents, their children that are scopes). Throws StateError when no scope holds one.
    static std::shared_ptr<const AppLocalizations> of(const QObject* context);

    // Loads the instance of a supported locale for a LocalizationScope.
    static const AppLocalizationsDelegate delegate;

    // Every key, texts first, in catalogue order.
    static const QStringList& keys();
    static const QStringList& textKeys();
    static const QStringList& messageKeys();

#define KELMORA_DECLARE_TEXT_MEMBER(key) QString key() const;
    KELMORA_APP_LOCALIZATIONS_TEXT_KEYS(KELMORA_DECLARE_TEXT_MEMBER)
#undef KELMORA_DECLARE_TEXT_MEMBER

    // General, entry and notice texts. `dialect` is an EnglishDialect member name ("us", "uk").
    QString commonSpeechRecognitionWithDialect(const QString& dialect) const;
    QString commonVoiceFemaleWithDialect(const QString& dialect) const;
    QString commonVoiceMaleWithDialect(const QString& dialect) const;
    QString startupFailure(const QString& error) const;
    QString uiLanguagePillAccessibility(const QString& language) const;
    QString gateHeading(qint64 count, const QString& dialect) const;
    QString gateBody(const QString& dialect) const;
    QString gateStayAction(const QString& dialect) const;
    // `kind` is a DailyRemainingKind member name.
    QString dailyRemainingText(qint64 hours, const QString& kind, qint64 minutes) const;
    QString dailyRemainingAccessibility(qint64 hours, const QString& kind, qint64 minutes) const;
    // Called with 10 minutes only.
    QString dailyLowTimeAnnouncement(qint64 minutes) const;
    QString recordingHint(const QString& glyph) const;
    // Called with 20 readings only.
    QString audioLevelMeterAccessibility(qint64 count) const;

    // Profile texts. `level` is the English name of the level.
    QString profileLevelLegendBeginner(const QString& level) const;
    QString profileLevelLegendElementary(const QString& level) const;
    QString profileLevelLegendIntermediate(const QString& level) const;
    QString profileLevelLegendAdvanced(const QString& level) const;

    // Onboarding microphone, speech recognition and dictation texts.
    QString onboardingSpeechCheckContinueAction(const QString& dialect) const;
    QString onboardingSpeechIntroKicker(const QString& dialect) const;
    QString onboardingSpeechListeningKicker(const QString& dialect) const;
    QString onboardingSpeechPromptPhrase(const QString& phrase) const;
    QString onboardingElapsedSeconds(qint64 seconds) const;
    QString onboardingSpeechRecognizedQuoted(const QString& text) const;
    QString speechMismatchExpectedLine(const QString& text) const;
    QString onboardingSpeechRecognizedDetail(const QString& text) const;
    QString onboardingDictationAddTitle(const QString& dialect) const;
    QString onboardingDictationAddBody(const QString& dialect) const;

    // Voice selection, preview and summary texts. `slot` is voiceVariantKey(dialect, gender),
    // `gender` a TutorVoiceGender and `quality` a VoiceQuality member name, `group` comes from
    // voiceGroupHeadingText.
    QString voiceSelectionEyebrow(const QString& slot) const;
    QString voiceSelectionTitle(const QString& slot) const;
    QString voiceSelectionGlobalNote(const QString& slot) const;
    QString voiceMissingHeading(const QString& slot) const;
    QString voiceMissingNoFallbackBody(const QString& gender) const;
    QString voiceGroupHeading(const QString& group) const;
    QString voiceQualityName(const QString& quality) const;
    QString voiceQualityAccessibility(const QString& quality) const;
    QString onboardingSummaryTitle(const QString& dialect) const;
    QString voiceDownloadStepNumbered(const QString& caption, qint64 number) const;

    // Conversation screen texts.
    QString conversationVoicePillAccessibility(const QString& quality, const QString& voice) const;
    // Both numbers in the locale's grouped decimal pattern; the form follows `max`.
    QString conversationCharacterCounter(qint64 count, qint64 max) const;
    QString conversationVariantNote(const QString& variant) const;

    // Conversation mode and topic texts. `mode` is a LearnerGoal member name ("sortThoughts").
    QString conversationModeName(const QString& mode) const;
    QString conversationModePillName(const QString& mode) const;
    QString conversationModeDescription(const QString& mode) const;
    QString conversationModeLead(const QString& state) const;
    QString conversationModeChangeAccessibility(const QString& mode, const QString& state) const;
    QString conversationTopicExpandAccessibility(const QString& topic, const QString& state) const;

    // Tutor catalogue texts.
    QString tutorCardContinueAccessibility(const QString& tutor) const;

protected:
    explicit AppLocalizations(QString canonicalLocale);

private:
    QString text(QStringView key) const;
    QString message(QStringView key, std::initializer_list<MessageArgument> arguments) const;

    QString canonicalLocale_;
    std::vector<const LocaleSource*> sources_; // own first, English last
    PluralRules pluralRules_;
};

} // namespace kelmora
