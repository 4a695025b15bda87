#include "tests/app/texts/stated_locale_forms.h"

#include <initializer_list>

namespace kelmora::test {

namespace {

QStringList codes(const char* locales)
{
    return QString::fromLatin1(locales).split(u' ', Qt::SkipEmptyParts);
}

template<typename Value>
QHash<QString, Value> byLocale(std::initializer_list<std::pair<const char*, Value>> rows)
{
    QHash<QString, Value> table;
    for (const auto& [locales, value] : rows) {
        for (const QString& locale : codes(locales))
            table.insert(locale, value);
    }
    return table;
}

const LocaleSet every = LocaleSet::every();
const auto only = LocaleSet::only;
const auto allBut = LocaleSet::allBut;

const char* const modes[] = {"vent", "learn", "sortThoughts", "decide", "chat"};
const std::pair<const char*, const char*> dialects[] = {{"us", "English US"}, {"uk", "English UK"}};

// Where the fixed cases of voiceGroupHeading name their group, and the English name they keep.
const std::pair<const char*, const char*> voiceGroups[] = {{"enUS", "English US"},
                                                           {"enGB", "English UK"},
                                                           {"enAU", "English Australia"},
                                                           {"enIE", "English Ireland"},
                                                           {"enIN", "English India"},
                                                           {"enZA", "English South Africa"},
                                                           {"enScotland", "English Scotland"}};

const char* const levelLegends[] = {"profileLevelLegendBeginner", "profileLevelLegendElementary",
                                    "profileLevelLegendIntermediate", "profileLevelLegendAdvanced"};

// The two parts of the focus row's accessibility labels, in every case of their select.
const std::vector<TextUse>& focusRowLabels()
{
    static const std::vector<TextUse> uses{
        {"conversationModeChangeAccessibility", {{"mode", "{mode}"}, {"state", "known"}}},
        {"conversationModeChangeAccessibility", {{"mode", ""}, {"state", "unknown"}}},
        {"conversationTopicExpandAccessibility", {{"topic", "{topic}"}, {"state", "open"}}},
        {"conversationTopicExpandAccessibility", {{"topic", "{topic}"}, {"state", "collapsed"}}},
    };
    return uses;
}

// The texts in which French sets a no-break space before the colon.
const char* const frenchColonTexts[] = {"speechMismatchExpectedLabel",
                                        "speechMismatchRecognizedLabel",
                                        "speechMismatchExpectedLine",
                                        "onboardingSpeechRecognizedDetail",
                                        "onboardingSpeechRecognizedQuoted",
                                        "voiceQualityAccessibility",
                                        "conversationVariantNote",
                                        "conversationVoicePillAccessibility",
                                        "conversationModeChangeAccessibility",
                                        "conversationTopicExpandAccessibility"};

// "English US" and "English UK" stay English inside the dialect-dependent texts.
void addDialectNames(std::vector<StatedText>& texts)
{
    using enum Relation;
    for (const auto& [dialect, name] : dialects) {
        const QString upper = QString::fromLatin1(name).toUpper();
        for (const char* key :
             {"commonSpeechRecognitionWithDialect", "commonVoiceFemaleWithDialect", "commonVoiceMaleWithDialect",
              "gateBody", "gateStayAction", "onboardingSpeechCheckContinueAction"})
            texts.push_back({every, {key, {{"dialect", dialect}}}, contains, name});
        texts.push_back({every, {"gateHeading", {{"dialect", dialect}, {"count", "1"}}}, contains, name});
        for (const char* key : {"onboardingSpeechIntroKicker", "onboardingSpeechListeningKicker"})
            texts.push_back({every, {key, {{"dialect", dialect}}}, endsWith, " - " + upper});
        texts.push_back(
            {every, {"onboardingSummaryTitle", {{"dialect", dialect}}}, endsWith, QStringLiteral(" - ") + name});
    }
    for (const char* slot : {"usFemale", "usMale", "ukFemale", "ukMale"}) {
        const QString name
            = QString::fromLatin1(slot).startsWith(u"us") ? QStringLiteral("English US") : QStringLiteral("English UK");
        texts.push_back({every, {"voiceSelectionEyebrow", {{"slot", slot}}}, endsWith, " - " + name.toUpper()});
        for (const char* key : {"voiceSelectionTitle", "voiceSelectionGlobalNote", "voiceMissingHeading"})
            texts.push_back({every, {key, {{"slot", slot}}}, contains, name});
    }
}

void addModeTexts(std::vector<StatedText>& texts)
{
    using enum Relation;
    texts.push_back({only("el"), {"conversationModeLead", {{"state", "known"}}}, is, "θέλω να"});
    for (const char* mode : modes) {
        texts.push_back({only("el"), {"conversationModeName", {{"mode", mode}}}, beginsWith, "Να "});
        texts.push_back({only("el"),
                         {"conversationModePillName", {{"mode", mode}}},
                         matches,
                         "^[Νν]α ",
                         false,
                         "must leave out the particle Να (the lead ends with it)"});
        texts.push_back({only("hi"),
                         {"conversationModePillName", {{"mode", mode}}},
                         matches,
                         "(है|हैं)$",
                         true,
                         "must end with है or हैं"});
    }
    texts.push_back({only("hi"), {"conversationModeName", {{"mode", "vent"}}}, is, "मन की बात कहना"});
    texts.push_back({only("hi"), {"conversationModePillName", {{"mode", "vent"}}}, is, "मन की बात कहनी है"});
    texts.push_back({only("de"), {"conversationModePillName", {{"mode", "sortThoughts"}}}, is, "Gedanken ordnen"});
    for (const TextUse& label : focusRowLabels()) {
        texts.push_back({only("ja zh zh_Hant"), label, matches, "[ :.]", false,
                         "must join its parts with the full-width \"：\" and \"。\" and no spaces"});
        texts.push_back({only("ja zh zh_Hant"), label, contains, "："});
        texts.push_back({only("ja zh zh_Hant"), label, contains, "。"});
        texts.push_back({only("th"), label, contains, ". ", false});
        texts.push_back({only("hi"), label, contains, "। "});
        texts.push_back({only("hi"), label, contains, ". ", false});
    }
    const TextUse collapseTopic{"conversationTopicExpandAccessibility", {{"topic", "{topic}"}, {"state", "open"}}};
    texts.push_back({only("ja"), collapseTopic, is, "話題：{topic}。話題を折りたたむ"});
    texts.push_back({only("th"), collapseTopic, is, "หัวข้อ: {topic} ยุบหัวข้อ"});
    texts.push_back({only("fr"), collapseTopic, is, "Sujet\u00a0: {topic}. Réduire le sujet"});
}

void addPunctuation(std::vector<StatedText>& texts)
{
    using enum Relation;
    for (const char* key : levelLegends)
        texts.push_back({only("ja zh zh_Hant"), {key}, beginsWith, "{level}："});
    texts.push_back({only("ja"), {"tutorCardContinueAccessibility"}, is, "{tutor}、会話を続ける"});
    texts.push_back({only("zh"), {"tutorCardContinueAccessibility"}, is, "{tutor}，继续对话"});
    texts.push_back({only("zh_Hant"), {"tutorCardContinueAccessibility"}, is, "{tutor}，繼續對話"});
    texts.push_back({only("ja"), {"conversationVariantNote"}, is, "これ以降：{variant}"});
    texts.push_back({only("zh"), {"conversationVariantNote"}, is, "从现在起：{variant}"});
    texts.push_back({only("zh_Hant"), {"conversationVariantNote"}, is, "從現在起：{variant}"});
    texts.push_back({only("fr"), {"conversationVariantNote"}, is, "Désormais\u00a0: {variant}"});
    texts.push_back({only("ja"), {"conversationVoicePillAccessibility"}, is, "{voice}、音声の品質：{quality}"});
    texts.push_back({only("zh"), {"conversationVoicePillAccessibility"}, is, "{voice}，语音质量：{quality}"});
    texts.push_back({only("zh_Hant"), {"conversationVoicePillAccessibility"}, is, "{voice}，語音品質：{quality}"});
    for (const char* key : frenchColonTexts)
        texts.push_back(
            {only("fr"), {key}, matches, "(?<!\u00a0):", false, "must have a no-break space before every colon"});
    for (const char* key :
         {"conversationMessagePlaceholder", "conversationTrainingPlaceholder", "conversationAwaitingTranscriptHint"}) {
        texts.push_back({allBut("zh_Hant"), {key}, endsWith, "\u2026"});
        texts.push_back({only("zh_Hant"), {key}, endsWith, "\u22ef"});
    }
    texts.push_back({allBut("ja"), {"voiceBasicConsentText"}, beginsWith, " "});
    texts.push_back({only("ja"), {"voiceBasicConsentText"}, beginsWith, "は"});
}

} // namespace

LocaleSet::LocaleSet(const char* locales, bool except)
    : listed_(codes(locales))
    , except_(except)
{
}

LocaleSet LocaleSet::only(const char* locales)
{
    return LocaleSet(locales, false);
}

LocaleSet LocaleSet::allBut(const char* locales)
{
    return LocaleSet(locales, true);
}

LocaleSet LocaleSet::every()
{
    return LocaleSet("", true);
}

bool LocaleSet::contains(const QString& locale) const
{
    return listed_.contains(locale) != except_;
}

QString TextUse::argumentsNote() const
{
    QStringList parts;
    for (const auto& [name, value] : arguments)
        parts.append(name + u'=' + value);
    return parts.isEmpty() ? QString() : QStringLiteral(" for ") + parts.join(QStringLiteral(", "));
}

const std::vector<StatedText>& statedTexts()
{
    static const std::vector<StatedText> texts = [] {
        using enum Relation;
        std::vector<StatedText> stated{
            {every, {"appWordmark"}, is, "KELMORA"},
            {every, {"dialectOptionAmericanEnglish"}, is, "English US"},
            {every, {"dialectOptionBritishEnglish"}, is, "English UK"},
            {every, {"voiceDownloadStepNumbered"}, is, "{number}. {caption}"},
            {every, {"welcomeSubtitle"}, contains, "Kelmora"},
            {every, {"onboardingMicrophonePermissionBody"}, contains, "Kelmora"},
            {every, {"profileAnswerPlaceholder"}, contains, "My name is"},
            // The name key carries the English form of the name, not the catalogue's longer one.
            {every, {"tutorNameBrittaRosenkvistHale"}, contains, "Rosenkvist", false},
            {only("cs"), {"profileAnswerPlaceholder"}, contains, "My name is Jakub"},
            {only("ja"), {"profileAnswerPlaceholder"}, contains, "My name is Haruto"},
            {only("pt"), {"profileAnswerPlaceholder"}, contains, "My name is Lucas"},
            {only("pt_PT"), {"profileAnswerPlaceholder"}, contains, "My name is João"},
            {only("hi ja ko tr zh zh_Hant"), {"welcomeHeadline"}, beginsWith, "<em>"},
            {allBut("hi ja ko tr zh zh_Hant"), {"welcomeHeadline"}, beginsWith, "<em>", false},
            {only("en pl"), {"welcomeHeadline"}, contains, "\n<em>"},
            {allBut("en pl"), {"welcomeHeadline"}, contains, "\n", false},
            {only("pl"),
             {"gateHeading"},
             matches,
             "\\b(few|many)\\s*\\{",
             false,
             "must leave out the few and many forms"},
            {only("pl"),
             {"dailyLowTimeAnnouncement"},
             matches,
             "^Zostało mniej niż \\{minutes\\} \\{minutes,\\s*plural,(\\s*\\w+\\s*\\{[^{}]*\\})+\\s*\\} rozmowy na "
             "dziś\\.$",
             true,
             "must be \"Zostało mniej niż \", the number, a space, the plural of the word alone and \" rozmowy na "
             "dziś.\""},
            {only("fr"), {"voiceQualityName", {{"quality", "premium"}}}, is, "De qualité"},
            {only("fr"), {"voiceQualityName", {{"quality", "enhanced"}}}, is, "Premium"},
            {only("fr"),
             {"voiceQualityAccessibility", {{"quality", "premium"}}},
             is,
             "Qualité de la voix\u00a0: de qualité"},
            {only("fr"),
             {"voiceQualityAccessibility", {{"quality", "enhanced"}}},
             is,
             "Qualité de la voix\u00a0: premium"},
            {only("de es id it ms nb nl pl pt pt_PT ro sv"),
             {"voiceQualityName", {{"quality", "premium"}}},
             is,
             "Premium"},
            {only("en hi hu ja ko tr zh zh_Hant"),
             {"voiceGroupHeading", {{"group", "{group}"}}},
             beginsWith,
             "{group}"},
            {allBut("en hi hu ja ko tr zh zh_Hant"),
             {"voiceGroupHeading", {{"group", "{group}"}}},
             endsWith,
             "{group}"},
        };
        // pl names the languages as they are shown in English.
        for (const auto& [dialect, language] :
             {std::pair{"us", "English (United States)"}, std::pair{"uk", "English (United Kingdom)"}}) {
            for (const char* key : {"onboardingDictationAddTitle", "onboardingDictationAddBody"})
                stated.push_back({only("pl"), {key, {{"dialect", dialect}}}, contains, language});
        }
        addDialectNames(stated);
        addModeTexts(stated);
        addPunctuation(stated);
        return stated;
    }();
    return texts;
}

const std::vector<StatedTwin>& statedTwins()
{
    static const std::vector<StatedTwin> twins = [] {
        const char* const ownRetry = "cs el hr ja pl ru sk uk";
        std::vector<StatedTwin> stated{
            {every, {"onboardingSummaryMicrophoneLabel"}, {"stepperMicrophone"}},
            {only("hi ja ko th zh zh_Hant"), {"onboardingMicrophoneEyebrow"}, {"stepperMicrophone"}},
            {allBut(ownRetry), {"speechMismatchRetryAction"}, {"commonRetry"}},
            {only(ownRetry), {"speechMismatchRetryAction"}, {"commonRetry"}, false},
            {only("da de en es fr hr id it ms nb nl pl pt pt_PT ro sv th"),
             {"tutorCardStartAction"},
             {"welcomeStartButton"}},
            {only("cs el fi hi hu ja ko ru sk tr uk vi zh zh_Hant"),
             {"tutorCardStartAction"},
             {"onboardingSummaryFinishAction"}},
            {only("ja ko th"), {"voiceDownloadCalloutTitleCollapsed"}, {"voiceDownloadCalloutTitleExpanded"}},
        };
        for (const char* mode : modes)
            stated.push_back({only("ja ko th zh zh_Hant"),
                              {"conversationModePillName", {{"mode", mode}}},
                              {"conversationModeName", {{"mode", mode}}}});
        for (const char* key : {"conversationModeName", "conversationModePillName", "conversationModeDescription"})
            stated.push_back({every,
                              {key, {{"mode", ""}}},
                              {key, {{"mode", "chat"}}},
                              true,
                              "must have the chat text as its other case"});
        for (const auto& [dialect, name] : dialects) {
            stated.push_back({every,
                              {"gateHeading", {{"dialect", dialect}, {"count", "0"}}},
                              {"gateHeading", {{"dialect", dialect}, {"count", "1"}}},
                              true,
                              QStringLiteral("must name one missing item for a count of 0, as for 1 (dialect=%1)")
                                  .arg(QString::fromLatin1(dialect))});
        }
        for (const auto& [group, name] : voiceGroups) {
            stated.push_back({every,
                              {"voiceGroupHeading", {{"group", name}}},
                              {"voiceGroupHeading", {{"group", group}}},
                              true,
                              QStringLiteral("must show \"%1\" in its other case as its %2 case does")
                                  .arg(QString::fromLatin1(name), QString::fromLatin1(group))});
        }
        return stated;
    }();
    return twins;
}

const std::vector<StatedQuotation>& statedQuotations()
{
    static const std::vector<StatedQuotation> quotations{
        {every, "onboardingMicrophoneBusyBody", "commonRetry", {}, "the text of commonRetry"},
        {every, "onboardingSpeechBusyBody", "commonRetry", {}, "the text of commonRetry"},
        {every, "conversationSpeechConflictError", "commonRetry", {}, "the text of commonRetry"},
        {every, "profileAnswerPlaceholder", {}, "My name is \\S.*", "\"My name is\" and a first name"},
        {only("ja zh zh_Hant"), "onboardingSpeechRecognizedQuoted", {}, "\\{text\\}", "{text}", "：", true},
        {only("fr"), "onboardingSpeechRecognizedQuoted", {}, "\\{text\\}", "{text}", "\u00a0: ", true},
        {allBut("fr ja zh zh_Hant"), "onboardingSpeechRecognizedQuoted", {}, "\\{text\\}", "{text}", ": ", true},
    };
    return quotations;
}

QuotationMarks quotationMarks(const QString& locale)
{
    static const auto marks = byLocale<QuotationMarks>({
        {"en da es hi id ko ms nl pt th tr vi zh", {"\u201c", "\u201d"}},
        {"cs de hr sk", {"\u201e", "\u201c"}},
        {"hu pl ro", {"\u201e", "\u201d"}},
        {"el it nb pt_PT ru uk", {"\u00ab", "\u00bb"}},
        {"fr", {"\u00ab\u00a0", "\u00a0\u00bb"}},
        {"fi sv", {"\u201d", "\u201d"}},
        {"ja zh_Hant", {"\u300c", "\u300d"}},
    });
    return marks.value(locale);
}

QuotationMarks promptPhraseMarks(const QString& locale)
{
    return locale == u"pl" ? QuotationMarks{QStringLiteral("\""), QStringLiteral("\"")} : quotationMarks(locale);
}

QString secondsUnit(const QString& locale)
{
    static const auto units = byLocale<QString>({
        {"en ms pl pt pt_PT", "s"},
        {"ko", "초"},
        {"ja zh zh_Hant", "秒"},
        {"fr", "\u00a0s"},
        {"cs da de es fi hr it nb nl ro sk sv", " s"},
        {"el", " δ"},
        {"hi", " सेकंड"},
        {"hu", " mp"},
        {"id", " dtk"},
        {"tr", " sn"},
        {"ru uk", " с"},
        {"th", " วินาที"},
        {"vi", " giây"},
    });
    return units.value(locale);
}

CounterUnits counterUnits(const QString& locale)
{
    using enum CounterUnits::OneAndOther;
    using Forms = std::initializer_list<std::pair<const char*, const char*>>;
    static const QHash<QString, CounterUnits> units = [] {
        QHash<QString, CounterUnits> table;
        const auto set = [&](const char* locales, Forms forms, CounterUnits::OneAndOther oneAndOther = unstated) {
            CounterUnits stated{{}, oneAndOther};
            for (const auto& [form, unit] : forms)
                stated.byForm.insert(QString::fromLatin1(form), QString::fromUtf8(unit));
            for (const QString& code : codes(locales))
                table.insert(code, stated);
        };
        set("cs", {{"one", " znak"}, {"few", " znaky"}, {"many", " znaku"}, {"other", " znaků"}});
        set("sk", {{"one", " znak"}, {"few", " znaky"}, {"many", " znaku"}, {"other", " znakov"}});
        set("pl", {{"one", " znak"}, {"few", " znaki"}, {"many", " znaków"}, {"other", " znaków"}});
        set("ru", {{"one", " символ"}, {"few", " символа"}, {"many", " символов"}, {"other", " символа"}});
        set("uk", {{"one", " символ"}, {"few", " символи"}, {"many", " символів"}, {"other", " символу"}});
        set("es", {{"one", " carácter"}, {"many", " caracteres"}, {"other", " caracteres"}});
        set("fr", {{"one", " caractère"}, {"many", " de caractères"}, {"other", " caractères"}});
        set("hr", {{"one", " znak"}, {"few", " znaka"}, {"other", " znakova"}});
        set("ro", {{"one", " caracter"}, {"few", " caractere"}, {"other", " de caractere"}});
        set("en", {{"one", " character"}, {"other", " characters"}}, distinctWords);
        set("pt", {{"one", " caractere"}}, distinctWords);
        set("pt_PT", {{"one", " carácter"}}, distinctWords);
        set("el fi it nl", {}, distinctWords);
        set("de", {{"one", " Zeichen"}, {"other", " Zeichen"}}, sameWord);
        set("da hi hu nb sv tr", {}, sameWord);
        set("id", {{"other", " karakter"}});
        set("ms", {{"other", " aksara"}});
        set("th", {{"other", " ตัวอักษร"}});
        set("vi", {{"other", " ký tự"}});
        set("ja", {{"other", "文字"}});
        set("ko", {{"other", "자"}});
        set("zh", {{"other", "个字符"}});
        set("zh_Hant", {{"other", "個字元"}});
        return table;
    }();
    return units.value(locale);
}

std::optional<VariantTexts> variantTexts(const QString& locale)
{
    static const QHash<QString, VariantTexts> variants{
        {QStringLiteral("pt_PT"),
         {"pt",
          {{"onboardingMicrophoneEyebrow", "onboardingSoundInputSettingsAction"},
           {"onboardingSpeechPromptPhrase", "onboardingSpeechPromptPhrase"}},
          codes("translationHeading onboardingMicrophoneEyebrow onboardingMicrophoneActiveTitle "
                "onboardingMicrophoneStartAction onboardingMicrophonePermissionTitle onboardingMicrophoneBusyTitle "
                "onboardingMicrophoneDeviceTitle onboardingMicrophoneErrorTitle onboardingSpeechStartAction "
                "onboardingSpeechPromptInstruction onboardingElapsedSeconds onboardingSpeechContinueAction "
                "onboardingSpeechRecognizedDetail onboardingSpeechFailedTitle onboardingDictationEnableTitle "
                "speechMismatchTitle speechMismatchExpectedLabel speechMismatchRecognizedLabel "
                "speechMismatchExpectedLine "
                "voiceSelectionEyebrow voiceSelectionTitle voiceMissingHeading voiceGroupHeading "
                "voiceGroupHeadingAvailable "
                "voiceBasicConsentCheckboxLabel voiceSampleFailedError voiceSampleNotConfirmedError "
                "voiceSampleReplayAction "
                "onboardingSummaryTitle onboardingSummaryReadyValue voiceDownloadHowToAction voiceNotInstalledLabel")}},
        {QStringLiteral("zh_Hant"),
         {"zh",
          {{"onboardingMicrophoneEyebrow", "voiceOpenSystemSettingsAction"}},
          codes("onboardingElapsedSeconds voicePreviewPlaying voiceDownloadStepNumbered")}},
    };
    const auto found = variants.constFind(locale);
    return found == variants.constEnd() ? std::nullopt : std::optional<VariantTexts>(*found);
}

QStringList keysOfStatedForms()
{
    QStringList keys;
    for (const StatedText& text : statedTexts())
        keys.append(text.text.key);
    for (const StatedTwin& twin : statedTwins())
        keys << twin.text.key << twin.twin.key;
    for (const StatedQuotation& quotation : statedQuotations()) {
        keys.append(quotation.key);
        if (!quotation.quotedKey.isEmpty())
            keys.append(quotation.quotedKey);
    }
    for (const char* variant : {"pt_PT", "zh_Hant"}) {
        const VariantTexts texts = *variantTexts(QString::fromLatin1(variant));
        for (const auto& [first, last] : texts.ownRanges)
            keys << first << last;
        keys += texts.inherited;
    }
    keys.removeDuplicates();
    return keys;
}

} // namespace kelmora::test
