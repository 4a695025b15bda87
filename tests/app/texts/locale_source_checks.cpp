#include "tests/app/texts/locale_source_checks.h"

#include "app/core/text.h"
#include "app/texts/app_localizations.h"
#include "app/texts/plural_rules.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace kelmora::testing {

namespace {

using Use = MessagePattern::Use;

// The quotation marks of each locale around the test sentence.
const QHash<QString, std::pair<QString, QString>>& promptQuotationMarks()
{
    static const QHash<QString, std::pair<QString, QString>> marks = [] {
        QHash<QString, std::pair<QString, QString>> table;
        const auto set = [&](const char* locales, const char* open, const char* close) {
            for (const QString& locale : QString::fromLatin1(locales).split(u' '))
                table.insert(locale, {QString::fromUtf8(open), QString::fromUtf8(close)});
        };
        set("en da es hi id ko ms nl pt th tr vi zh", "\u201c", "\u201d");
        set("cs de hr sk", "\u201e", "\u201c");
        set("hu ro", "\u201e", "\u201d");
        set("el it nb pt_PT ru uk", "\u00ab", "\u00bb");
        set("fr", "\u00ab\u00a0", "\u00a0\u00bb");
        set("fi sv", "\u201d", "\u201d");
        set("ja zh_Hant", "\u300c", "\u300d");
        set("pl", "\"", "\"");
        return table;
    }();
    return marks;
}

// What follows the number of seconds in each locale.
const QHash<QString, QString>& secondsUnits()
{
    static const QHash<QString, QString> units = [] {
        QHash<QString, QString> table;
        const auto set = [&](const char* locales, const char* unit) {
            for (const QString& locale : QString::fromLatin1(locales).split(u' '))
                table.insert(locale, QString::fromUtf8(unit));
        };
        set("en ms pl pt pt_PT", "s");
        set("ko", "\ucd08");
        set("ja zh zh_Hant", "\u79d2");
        set("fr", "\u00a0s");
        set("cs da de es fi hr it nb nl ro sk sv", " s");
        set("el", " \u03b4");
        set("hi", " \u0938\u0947\u0915\u0902\u0921");
        set("hu", " mp");
        set("id", " dtk");
        set("tr", " sn");
        set("ru uk", " \u0441");
        set("th", " \u0e27\u0e34\u0e19\u0e32\u0e17\u0e35");
        set("vi", " gi\u00e2y");
        return table;
    }();
    return units;
}

bool isIn(const QString& locale, const char* locales)
{
    return QString::fromLatin1(locales).split(u' ').contains(locale);
}

// Its zero and one forms name one missing item; a category it leaves out falls back to other.
const QString keyWhosePluralMayLeaveFormsOut = QStringLiteral("gateHeading");

class Checker {
public:
    Checker(const LocaleUnderCheck& locale, const LocaleSource& english)
        : locale_(locale)
        , english_(english)
        , pluralForms_(statedPluralForms(locale.locale))
    {
    }

    QStringList run()
    {
        for (const LocaleSource* source : locale_.sources) {
            for (const QString& key : source->keys()) {
                if (!english_.contains(key))
                    fault(source, key, QStringLiteral("is not a key of the app"));
                else
                    checkArguments(source, key);
            }
        }
        checkStatedForms();
        return faults_;
    }

private:
    const LocaleSource* sourceOf(const QString& key) const
    {
        for (const LocaleSource* source : locale_.sources) {
            if (source->contains(key))
                return source;
        }
        return nullptr;
    }

    void fault(const LocaleSource* source, const QString& key, const QString& reason)
    {
        faults_.append(LocaleSourceIssue{source->fileName(), key, reason}.toString());
    }

    static QStringList namesUsed(const MessagePattern& pattern, std::optional<Use> only = std::nullopt)
    {
        QStringList names;
        for (const MessagePattern::ArgumentUse& use : pattern.argumentUses()) {
            if ((!only || use.use == *only) && !names.contains(use.name))
                names.append(use.name);
        }
        names.sort();
        return names;
    }

    static QHash<QString, QSet<QString>> selectCases(const MessagePattern& pattern)
    {
        QHash<QString, QSet<QString>> cases;
        for (const MessagePattern::ArgumentUse& use : pattern.argumentUses()) {
            if (use.use == Use::select)
                cases[use.name] += QSet<QString>(use.cases.begin(), use.cases.end());
        }
        return cases;
    }

    bool formAllowed(const QString& form) const
    {
        // Exact 0 and 1 are forms of every locale.
        return form == u"zero" || form == u"one" || pluralForms_.contains(form);
    }

    void checkArguments(const LocaleSource* source, const QString& key)
    {
        const MessagePattern& translated = *source->pattern(key);
        const MessagePattern& reference = *english_.pattern(key);
        if (namesUsed(translated) != namesUsed(reference)) {
            fault(source, key, QStringLiteral("uses the arguments {%1}, English uses {%2}")
                      .arg(namesUsed(translated).join(QStringLiteral(", ")), namesUsed(reference).join(QStringLiteral(", "))));
        }
        if (namesUsed(translated, Use::plural) != namesUsed(reference, Use::plural))
            fault(source, key, QStringLiteral("has plurals on {%1}, English on {%2}")
                      .arg(namesUsed(translated, Use::plural).join(QStringLiteral(", ")),
                          namesUsed(reference, Use::plural).join(QStringLiteral(", "))));
        const auto translatedCases = selectCases(translated);
        const auto referenceCases = selectCases(reference);
        if (translatedCases != referenceCases) {
            QStringList wanted;
            for (auto it = referenceCases.constBegin(); it != referenceCases.constEnd(); ++it) {
                QStringList cases = it.value().values();
                cases.sort();
                wanted.append(it.key() + QStringLiteral(": ") + cases.join(QStringLiteral(", ")));
            }
            wanted.sort();
            fault(source, key, QStringLiteral("must have the select cases of English (%1)").arg(wanted.join(QStringLiteral("; "))));
        }
        for (const MessagePattern::ArgumentUse& use : translated.argumentUses()) {
            if (use.use != Use::plural)
                continue;
            for (const QString& form : use.cases) {
                if (!formAllowed(form))
                    fault(source, key, QStringLiteral("has the plural form \"%1\", which %2 does not use").arg(form, locale_.locale));
            }
            if (key == keyWhosePluralMayLeaveFormsOut)
                continue;
            for (const QString& form : pluralForms_) {
                if (!use.cases.contains(form))
                    fault(source, key, QStringLiteral("lacks the plural form \"%1\", which %2 uses").arg(form, locale_.locale));
            }
        }
    }

    // The text as written, when every key the rule reads is translated.
    std::optional<QString> written(const QString& key) const
    {
        const LocaleSource* source = sourceOf(key);
        return source ? std::optional<QString>(source->sourceText(key)) : std::nullopt;
    }

    std::optional<QString> formatted(const QString& key, const QList<MessageArgument>& arguments) const
    {
        const LocaleSource* source = sourceOf(key);
        if (!source)
            return std::nullopt;
        return source->pattern(key)->format(arguments, PluralRules::forLocale(locale_.locale));
    }

    void require(const QString& key, bool holds, const QString& reason)
    {
        if (!holds)
            fault(sourceOf(key), key, reason);
    }

    void checkStatedForms()
    {
        const QString& locale = locale_.locale;
        const auto string = [](const char16_t* name, const QString& value) { return MessageArgument::string(name, value); };
        if (const auto headline = written(QStringLiteral("welcomeHeadline"))) {
            const qsizetype open = headline->indexOf(u"<em>");
            require(QStringLiteral("welcomeHeadline"),
                headline->count(u"<em>") == 1 && headline->count(u"</em>") == 1 && open < headline->indexOf(u"</em>"),
                QStringLiteral("must hold exactly one <em>\u2026</em> pair"));
        }
        if (const auto hint = written(QStringLiteral("recordingHint")))
            require(QStringLiteral("recordingHint"), hint->count(u"{glyph}") == 1, QStringLiteral("must hold {glyph} exactly once"));
        const std::vector<std::pair<const char*, const char*>> fixedTexts{
            {"appWordmark", "KELMORA"},
            {"dialectOptionAmericanEnglish", "English US"},
            {"dialectOptionBritishEnglish", "English UK"},
            {"voiceDownloadStepNumbered", "{number}. {caption}"},
        };
        for (const auto& [key, text] : fixedTexts) {
            if (const auto value = written(QString::fromLatin1(key)))
                require(QString::fromLatin1(key), *value == QString::fromUtf8(text), QStringLiteral("must be \"%1\"").arg(QString::fromUtf8(text)));
        }
        const std::vector<std::pair<const char*, const char*>> keptWords{
            {"welcomeSubtitle", "Kelmora"},
            {"onboardingMicrophonePermissionBody", "Kelmora"},
            {"profileAnswerPlaceholder", "My name is"},
            {"voiceDownloadStep2Caption", "\u24d8"},
        };
        for (const auto& [key, word] : keptWords) {
            if (const auto value = written(QString::fromLatin1(key)))
                require(QString::fromLatin1(key), value->contains(QString::fromUtf8(word)), QStringLiteral("must keep \"%1\"").arg(QString::fromUtf8(word)));
        }
        checkDialectNames(string);
        if (const auto phrase = written(QStringLiteral("onboardingSpeechPromptPhrase"))) {
            const auto marks = promptQuotationMarks().value(locale);
            require(QStringLiteral("onboardingSpeechPromptPhrase"), *phrase == marks.first + QStringLiteral("{phrase}") + marks.second,
                QStringLiteral("must be {phrase} between %1 and %2 alone").arg(marks.first, marks.second));
        }
        if (const auto seconds = written(QStringLiteral("onboardingElapsedSeconds"))) {
            const QString unit = secondsUnits().value(locale);
            require(QStringLiteral("onboardingElapsedSeconds"), *seconds == QStringLiteral("{seconds}") + unit,
                QStringLiteral("must be {seconds} followed by \"%1\"").arg(unit));
        }
        const std::vector<std::pair<const char*, const char*>> labelledLines{
            {"speechMismatchExpectedLine", "speechMismatchExpectedLabel"},
            {"onboardingSpeechRecognizedDetail", "speechMismatchRecognizedLabel"},
        };
        for (const auto& [key, labelKey] : labelledLines) {
            const auto line = formatted(QString::fromLatin1(key), {string(u"text", QString())});
            const auto label = written(QString::fromLatin1(labelKey));
            if (line && label)
                require(QString::fromLatin1(key), line->startsWith(*label), QStringLiteral("must begin with the text of %1").arg(QString::fromLatin1(labelKey)));
        }
        if (const auto retry = written(QStringLiteral("commonRetry"))) {
            for (const char* key : {"onboardingMicrophoneBusyBody", "onboardingSpeechBusyBody", "conversationSpeechConflictError"}) {
                if (const auto value = written(QString::fromLatin1(key)))
                    require(QString::fromLatin1(key), value->contains(*retry), QStringLiteral("must quote the text of commonRetry"));
            }
            const auto mismatchRetry = written(QStringLiteral("speechMismatchRetryAction"));
            if (mismatchRetry && !isIn(locale, "cs el hr ja pl ru sk uk"))
                require(QStringLiteral("speechMismatchRetryAction"), *mismatchRetry == *retry, QStringLiteral("must be the text of commonRetry"));
        }
        for (const char* key : {"profileLevelLegendBeginner", "profileLevelLegendElementary", "profileLevelLegendIntermediate",
                 "profileLevelLegendAdvanced"}) {
            if (const auto line = formatted(QString::fromLatin1(key), {string(u"level", QStringLiteral("\ufffc"))}))
                require(QString::fromLatin1(key), line->startsWith(u'\ufffc') && line->count(u'\ufffc') == 1,
                    QStringLiteral("must begin with {level} and hold it once"));
        }
        const auto startAction = written(QStringLiteral("tutorCardStartAction"));
        const char* startTwin = isIn(locale, "da de en es fr hr id it ms nb nl pl pt pt_PT ro sv th") ? "welcomeStartButton" : "onboardingSummaryFinishAction";
        if (startAction && written(QString::fromLatin1(startTwin)))
            require(QStringLiteral("tutorCardStartAction"), *startAction == *written(QString::fromLatin1(startTwin)), QStringLiteral("must be the text of %1").arg(QString::fromLatin1(startTwin)));
        const auto microphone = written(QStringLiteral("onboardingSummaryMicrophoneLabel"));
        if (microphone && written(QStringLiteral("stepperMicrophone")))
            require(QStringLiteral("onboardingSummaryMicrophoneLabel"), *microphone == *written(QStringLiteral("stepperMicrophone")), QStringLiteral("must be the text of stepperMicrophone"));
        for (const char* key : {"onboardingMicrophoneEyebrow", "tutorCardLastUsedBadge", "conversationTrainingTaskKicker"}) {
            if (const auto value = written(QString::fromLatin1(key)))
                require(QString::fromLatin1(key), *value == text::toUpper(*value), QStringLiteral("must be in capitals"));
        }
        if (const auto consent = written(QStringLiteral("voiceBasicConsentText"))) {
            const QString lead = locale == u"ja" ? QStringLiteral("\u306f") : QStringLiteral(" ");
            require(QStringLiteral("voiceBasicConsentText"), consent->startsWith(lead), QStringLiteral("must begin with \"%1\"").arg(lead));
        }
        const QString ellipsis = locale == u"zh_Hant" ? QStringLiteral("\u22ef") : QStringLiteral("\u2026");
        for (const char* key : {"conversationMessagePlaceholder", "conversationTrainingPlaceholder", "conversationAwaitingTranscriptHint"}) {
            if (const auto value = written(QString::fromLatin1(key)))
                require(QString::fromLatin1(key), value->endsWith(ellipsis), QStringLiteral("must end with %1").arg(ellipsis));
        }
        for (const char* key : {"conversationModeName", "conversationModePillName", "conversationModeDescription"}) {
            const auto chat = formatted(QString::fromLatin1(key), {string(u"mode", QStringLiteral("chat"))});
            const auto other = formatted(QString::fromLatin1(key), {string(u"mode", QString())});
            if (chat && other)
                require(QString::fromLatin1(key), *chat == *other, QStringLiteral("must have the chat text as its other case"));
        }
        if (const LocaleSource* source = sourceOf(keyWhosePluralMayLeaveFormsOut)) {
            for (const MessagePattern::ArgumentUse& use : source->pattern(keyWhosePluralMayLeaveFormsOut)->argumentUses()) {
                if (use.use == Use::plural && !(use.cases.contains(QStringLiteral("zero")) && use.cases.contains(QStringLiteral("one"))))
                    fault(source, keyWhosePluralMayLeaveFormsOut, QStringLiteral("must have a zero and a one form in every case"));
            }
        }
    }

    // "English US" and "English UK" stay English inside the dialect-dependent texts.
    void checkDialectNames(const std::function<MessageArgument(const char16_t*, const QString&)>& string)
    {
        const auto check = [&](const char* key, const char16_t* argument, const char* value, const char* name, bool atEnd) {
            const auto text = formatted(QString::fromLatin1(key),
                {string(argument, QString::fromLatin1(value)), MessageArgument::integer(u"count", 1)});
            if (!text)
                return;
            const QString expected = QString::fromLatin1(name);
            require(QString::fromLatin1(key), atEnd ? text->endsWith(expected) : text->contains(expected),
                QStringLiteral("must %1 \"%2\" for %3").arg(atEnd ? QStringLiteral("end with") : QStringLiteral("keep"), expected, QString::fromLatin1(value)));
        };
        for (const char* key : {"commonSpeechRecognitionWithDialect", "commonVoiceFemaleWithDialect", "commonVoiceMaleWithDialect",
                 "gateHeading", "gateBody", "gateStayAction", "onboardingSpeechCheckContinueAction"}) {
            check(key, u"dialect", "us", "English US", false);
            check(key, u"dialect", "uk", "English UK", false);
        }
        for (const char* key : {"onboardingSpeechIntroKicker", "onboardingSpeechListeningKicker"}) {
            check(key, u"dialect", "us", " - ENGLISH US", true);
            check(key, u"dialect", "uk", " - ENGLISH UK", true);
        }
        check("onboardingSummaryTitle", u"dialect", "us", " - English US", true);
        check("onboardingSummaryTitle", u"dialect", "uk", " - English UK", true);
        for (const char* slot : {"usFemale", "usMale", "ukFemale", "ukMale"}) {
            const bool american = slot[1] == 's';
            check("voiceSelectionEyebrow", u"slot", slot, american ? " - ENGLISH US" : " - ENGLISH UK", true);
            for (const char* key : {"voiceSelectionTitle", "voiceSelectionGlobalNote", "voiceMissingHeading"})
                check(key, u"slot", slot, american ? "English US" : "English UK", false);
        }
    }

    const LocaleUnderCheck& locale_;
    const LocaleSource& english_;
    QStringList pluralForms_;
    QStringList faults_;
};

} // namespace

QStringList translationFaults(const LocaleUnderCheck& locale, const LocaleSource& english)
{
    return Checker(locale, english).run();
}

QStringList statedPluralForms(const QString& locale)
{
    if (isIn(locale, "cs pl ru sk uk"))
        return {QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many"), QStringLiteral("other")};
    if (isIn(locale, "es fr"))
        return {QStringLiteral("one"), QStringLiteral("many"), QStringLiteral("other")};
    if (isIn(locale, "hr ro"))
        return {QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("other")};
    if (isIn(locale, "id ja ko ms th vi zh zh_Hant"))
        return {QStringLiteral("other")};
    return {QStringLiteral("one"), QStringLiteral("other")};
}

QStringList keysFallingBackToEnglish(const LocaleUnderCheck& locale)
{
    QStringList missing;
    for (const QString& key : AppLocalizations::keys()) {
        const bool translated = std::any_of(locale.sources.begin(), locale.sources.end(),
            [&](const LocaleSource* source) { return source->contains(key); });
        if (!translated)
            missing.append(key);
    }
    return missing;
}

} // namespace kelmora::testing
