/*
 * Checks the translations of one locale and returns each departure as a line of text, so that one
 * run reports them together instead of stopping at the first. A locale comes as an ordered list of
 * sources, and a key is looked up in the first one that has it. The checker first compares every
 * message of every source with the arguments, plurals and select cases of English. It then tests
 * the resolved texts against stated tables and a few fixed structural rules, passing over texts
 * that the locale lacks. Those gaps are listed separately, by the function at the end.
 */
#include "tests/app/texts/locale_source_checks.h"

#include "app/texts/app_localizations.h"
#include "app/texts/plural_rules.h"
#include "base/text.h"
#include "tests/app/texts/stated_locale_forms.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace kelmora::test {

namespace {

using Use = MessagePattern::Use;

// The list is separated by spaces and matched by whole codes, so "zh" does not match an entry
// "zh_Hant" and each has to be listed.
bool isIn(const QString& locale, const char* locales)
{
    return QString::fromLatin1(locales).split(u' ').contains(locale);
}

// Its zero and one forms name one missing item; a category it leaves out falls back to other.
const QString keyWhosePluralMayLeaveFormsOut = QStringLiteral("gateHeading");

// Keeps references to the locale and to English, so both must outlive it. Faults accumulate in a
// member, so a checker is meant for a single run; a second would append the same faults again.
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
        // Goes through each source and not just the resolved texts, so a message in the base
        // language is checked even where the variant covers it with its own.
        for (const LocaleSource* source : locale_.sources) {
            for (const QString& key : source->keys()) {
                // The argument check dereferences the English pattern, so a key that English lacks
                // is reported and goes no further.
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
        // The order of the sources is the order of fallback: for a variant its own source is first
        // and its base language second. Null means that no source has the key.
        for (const LocaleSource* source : locale_.sources) {
            if (source->contains(key))
                return source;
        }
        return nullptr;
    }

    // The source must not be null, as its file name goes into the fault.
    void fault(const LocaleSource* source, const QString& key, const QString& reason)
    {
        faults_.append(LocaleSourceIssue{source->fileName(), key, reason}.toString());
    }

    // Names are sorted and listed once, so two patterns can be compared whatever their word order:
    // a text using count, name and count again gives {count, name}. Without a use to filter by,
    // every kind of use counts.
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

    // Several selects on one argument are merged into one set, so neither the order of the cases
    // nor their division among selects matters in the comparison.
    static QHash<QString, QSet<QString>> selectCases(const MessagePattern& pattern)
    {
        QHash<QString, QSet<QString>> cases;
        for (const MessagePattern::ArgumentUse& use : pattern.argumentUses()) {
            if (use.use == Use::select)
                cases[use.name] += QSet<QString>(use.cases.begin(), use.cases.end());
        }
        return cases;
    }

    // Japanese, for example, has "other" as its one stated form, so it may write zero, one and
    // other, but "few" is a fault.
    bool formAllowed(const QString& form) const
    {
        // Exact 0 and 1 are forms of every locale.
        return form == u"zero" || form == u"one" || pluralForms_.contains(form);
    }

    // Both the source and English must have the key. The checks are independent, so one message
    // can yield several faults.
    void checkArguments(const LocaleSource* source, const QString& key)
    {
        const MessagePattern& translated = *source->pattern(key);
        const MessagePattern& reference = *english_.pattern(key);
        if (namesUsed(translated) != namesUsed(reference)) {
            fault(source, key,
                  QStringLiteral("uses the arguments {%1}, English uses {%2}")
                      .arg(namesUsed(translated).join(QStringLiteral(", ")),
                           namesUsed(reference).join(QStringLiteral(", "))));
        }
        // An argument that English counts with but the translation merely inserts passes the
        // comparison of names above and is caught here.
        if (namesUsed(translated, Use::plural) != namesUsed(reference, Use::plural))
            fault(source, key,
                  QStringLiteral("has plurals on {%1}, English on {%2}")
                      .arg(namesUsed(translated, Use::plural).join(QStringLiteral(", ")),
                           namesUsed(reference, Use::plural).join(QStringLiteral(", "))));
        const auto translatedCases = selectCases(translated);
        const auto referenceCases = selectCases(reference);
        if (translatedCases != referenceCases) {
            QStringList wanted;
            // A hash has no fixed order, so the cases and then the arguments are sorted to keep
            // the fault text the same from run to run.
            for (auto it = referenceCases.constBegin(); it != referenceCases.constEnd(); ++it) {
                QStringList cases = it.value().values();
                cases.sort();
                wanted.append(it.key() + QStringLiteral(": ") + cases.join(QStringLiteral(", ")));
            }
            wanted.sort();
            fault(source, key,
                  QStringLiteral("must have the select cases of English (%1)").arg(wanted.join(QStringLiteral("; "))));
        }
        // Each plural is checked by itself, so one complete plural does not make up for another
        // that lacks a form.
        for (const MessagePattern::ArgumentUse& use : translated.argumentUses()) {
            if (use.use != Use::plural)
                continue;
            for (const QString& form : use.cases) {
                if (!formAllowed(form))
                    fault(
                        source, key,
                        QStringLiteral("has the plural form \"%1\", which %2 does not use").arg(form, locale_.locale));
            }
            // The exemption covers missing forms only; a form that the language does not use has
            // already been reported above.
            if (key == keyWhosePluralMayLeaveFormsOut)
                continue;
            // A Polish plural with just one and other gets two faults here, for few and for many.
            for (const QString& form : pluralForms_) {
                if (!use.cases.contains(form))
                    fault(source, key,
                          QStringLiteral("lacks the plural form \"%1\", which %2 uses").arg(form, locale_.locale));
            }
        }
    }

    // The text as written, or as shown with the use's arguments; nothing while the locale lacks it.
    std::optional<QString> textOf(const TextUse& use) const
    {
        // The text may come from a fallback source, but English must have the key too, because it
        // decides below which arguments are counts.
        const LocaleSource* source = sourceOf(use.key);
        const MessagePattern* reference = english_.pattern(use.key);
        if (!source || !reference)
            return std::nullopt;
        // Without arguments the raw message is returned, with its placeholders and plural syntax
        // intact; several checks search for exactly those.
        if (use.arguments.empty())
            return source->sourceText(use.key);
        // A count has to be passed as an integer for a plural form to be chosen by it, while other
        // arguments go in as strings. A count that does not parse as a number becomes 0.
        const QStringList counts = namesUsed(*reference, Use::plural);
        QList<MessageArgument> arguments;
        for (const auto& [name, value] : use.arguments)
            arguments.append(counts.contains(name) ? MessageArgument::integer(name, value.toLongLong())
                                                   : MessageArgument::string(name, value));
        // The plural rules are those of the locale under check, even when the pattern comes from
        // its base language.
        return source->pattern(use.key)->format(arguments, PluralRules::forLocale(locale_.locale));
    }

    std::optional<QString> written(const QString& key) const { return textOf({key}); }

    // The key must be in one of the sources, since a failure looks its source up to name the file.
    // Callers ensure this by first obtaining the text.
    void require(const QString& key, bool holds, const QString& reason)
    {
        if (!holds)
            fault(sourceOf(key), key, reason);
    }

    // How a relation is tested and how a text that breaks it is described.
    struct RelationTest {
        bool (*holds)(const QString& text, const QString& expected);
        // The opening words of the fault, for a rule whose relation has to hold and for one whose
        // relation must not.
        const char* must;
        const char* mustNot;
    };

    // The value of the relation is the index into the table, so a new relation needs its row at
    // the matching position.
    static const RelationTest& testOf(Relation relation)
    {
        // In the order of Relation.
        static const RelationTest tests[]{
            {[](const QString& text, const QString& expected) { return text == expected; }, "must be", "must not be"},
            {[](const QString& text, const QString& expected) { return text.contains(expected); }, "must keep",
             "must not contain"},
            {[](const QString& text, const QString& expected) { return text.startsWith(expected); }, "must begin with",
             "must not begin with"},
            {[](const QString& text, const QString& expected) { return text.endsWith(expected); }, "must end with",
             "must not end with"},
            {[](const QString& text, const QString& expected) {
                 // Here the expected text is a regular expression, and it may match anywhere in
                 // the text unless it carries its own anchors.
                 return QRegularExpression(expected).match(text).hasMatch();
             },
             "must match", "must not match"},
        };
        return tests[int(relation)];
    }

    static QString reasonOf(const StatedText& rule)
    {
        // A meaning written in the rule takes the place of the generated wording.
        if (!rule.meaning.isEmpty())
            return rule.meaning + rule.text.argumentsNote();
        const RelationTest& test = testOf(rule.relation);
        // Copied because replace changes the string in place and the rule is constant. Line breaks
        // become a visible \n so that the fault stays on one line.
        QString expected = rule.expected;
        // The parts go in through a single arg call, so a "%1" inside the expected text is not
        // taken for a placeholder.
        return QStringLiteral("%1 \"%2\"%3")
            .arg(QString::fromLatin1(rule.holds ? test.must : test.mustNot),
                 expected.replace(u'\n', QStringLiteral("\\n")), rule.text.argumentsNote());
    }

    void checkStatedTexts()
    {
        for (const StatedText& rule : statedTexts()) {
            if (!rule.locales.contains(locale_.locale))
                continue;
            // The result is compared with what the rule wants, so one test serves both directions:
            // with "contains" and holds false, a text that has the expected words gives true
            // against false and is a fault.
            if (const auto text = textOf(rule.text))
                require(rule.text.key, testOf(rule.relation).holds(*text, rule.expected) == rule.holds, reasonOf(rule));
        }
    }

    void checkStatedTwins()
    {
        for (const StatedTwin& rule : statedTwins()) {
            if (!rule.locales.contains(locale_.locale))
                continue;
            const auto text = textOf(rule.text);
            const auto twin = textOf(rule.twin);
            // A comparison needs both texts, so a rule is passed over while either is missing.
            if (!text || !twin)
                continue;
            QString reason = rule.meaning;
            if (reason.isEmpty()) {
                reason = QStringLiteral("must %1 the text of %2%3")
                             .arg(rule.same ? QStringLiteral("be") : QStringLiteral("differ from"), rule.twin.key,
                                  rule.twin.argumentsNote());
            }
            // The same comparison serves rules that want equal texts and rules that want different
            // ones. The fault is put on the first key, not on the twin.
            require(rule.text.key, (*text == *twin) == rule.same, reason);
        }
    }

    void checkStatedQuotations()
    {
        const QuotationMarks marks = quotationMarks(locale_.locale);
        for (const StatedQuotation& rule : statedQuotations()) {
            if (!rule.locales.contains(locale_.locale))
                continue;
            const auto text = written(rule.key);
            // A quotation stated directly is used as a regular expression, whereas one taken from
            // another message is escaped and has to appear literally.
            QString quoted = rule.quoted;
            if (!rule.quotedKey.isEmpty()) {
                const auto quotedText = written(rule.quotedKey);
                quoted = quotedText ? QRegularExpression::escape(*quotedText) : QString();
            }
            // An untranslated quoted message leaves an empty pattern, which would demand bare
            // marks with nothing between them, so the rule is passed over.
            if (!text || quoted.isEmpty())
                continue;
            // The lead, the opening mark, the quoted words and the closing mark must follow one
            // another without a gap. Lead "in " with marks « and » and quoted text Start looks for
            // "in «Start»", so any space belongs in the lead or in the marks.
            const QRegularExpression quotation(QRegularExpression::escape(rule.lead + marks.open) + quoted
                                               + QRegularExpression::escape(marks.close)
                                               + (rule.atEnd ? QStringLiteral("$") : QString()));
            QString reason = QStringLiteral("must quote %1 in %2\u2026%3").arg(rule.what, marks.open, marks.close);
            if (!rule.lead.isEmpty())
                reason += QStringLiteral(" right after \"%1\"").arg(rule.lead);
            if (rule.atEnd)
                reason += QStringLiteral(" at its end");
            require(rule.key, quotation.match(*text).hasMatch(), reason);
        }
    }

    // Every form of the counter is "{count} / {max}" and a unit word, the one the catalogue gives.
    void checkCounterUnits()
    {
        const QString key = QStringLiteral("conversationCharacterCounter");
        const LocaleSource* source = sourceOf(key);
        if (!source)
            return;
        // Reads the raw message, because formatting would show just one form. From "one {{count} /
        // {max} sign}" it captures "one" and " sign"; the space before the word is part of the
        // unit and has to be in the stated unit as well.
        static const QRegularExpression form(
            QStringLiteral("(zero|one|few|many|other)\\s*\\{\\{count\\} / \\{max\\}([^{}]+)\\}"));
        QHash<QString, QString> units;
        for (auto forms = form.globalMatch(source->sourceText(key)); forms.hasNext();) {
            const QRegularExpressionMatch match = forms.next();
            units.insert(match.captured(1), match.captured(2));
        }
        // The parsed plural names the forms that exist, so a form that the expression above failed
        // to match is reported rather than overlooked.
        for (const MessagePattern::ArgumentUse& use : source->pattern(key)->argumentUses()) {
            for (const QString& name : use.cases) {
                if (use.use == Use::plural && !units.contains(name))
                    fault(source, key,
                          QStringLiteral("must write its %1 form as \"{count} / {max}\" and the unit").arg(name));
            }
        }
        const CounterUnits stated = counterUnits(locale_.locale);
        for (auto unit = stated.byForm.constBegin(); unit != stated.byForm.constEnd(); ++unit) {
            // A form that was not captured is skipped here, having been reported above if the
            // message has it.
            if (units.contains(unit.key()) && units.value(unit.key()) != unit.value())
                fault(source, key, QStringLiteral("must end its %1 form with \"%2\"").arg(unit.key(), unit.value()));
        }
        // The two words can be compared only if both forms were captured; a language that writes
        // just "other" is done at this point.
        if (!units.contains(QStringLiteral("one")) || !units.contains(QStringLiteral("other")))
            return;
        const bool sameWord = units.value(QStringLiteral("one")) == units.value(QStringLiteral("other"));
        if (stated.oneAndOther == CounterUnits::OneAndOther::sameWord && !sameWord)
            fault(source, key, QStringLiteral("must use one unit word in its one and other forms"));
        if (stated.oneAndOther == CounterUnits::OneAndOther::distinctWords && sameWord)
            fault(source, key,
                  QStringLiteral("must use the singular unit word in its one form and the plural in other"));
    }

    // The keys from first to last in English order, the order of the catalogues.
    QStringList keysFrom(const QString& first, const QString& last) const
    {
        // Both ends are included, so positions 3 to 5 give three keys. An unknown key has index
        // -1, which makes the range empty whether it is the first or the last, as does a reversed
        // pair.
        const QStringList& order = english_.keys();
        const qsizetype from = order.indexOf(first);
        const qsizetype to = order.indexOf(last);
        return from < 0 || to < from ? QStringList() : order.mid(from, to - from + 1);
    }

    // A variant holds the texts that differ from its base language's and no others.
    void checkVariantTexts()
    {
        const auto variant = variantTexts(locale_.locale);
        // Locales that are not variants have nothing to compare, and a variant needs its base as
        // second source.
        if (!variant || locale_.sources.size() < 2)
            return;
        const LocaleSource* own = locale_.sources.front();
        const LocaleSource* base = locale_.sources[1];
        for (const QString& key : variant->inherited) {
            if (own->contains(key))
                fault(own, key,
                      QStringLiteral("must be left to %1, whose text %2 shows").arg(variant->base, locale_.locale));
        }
        // In these ranges every key needs its own text unless it is listed as inherited. The fault
        // names the variant's source even though the key is absent there, because that is where
        // the text belongs.
        for (const auto& [first, last] : variant->ownRanges) {
            for (const QString& key : keysFrom(first, last)) {
                if (!variant->inherited.contains(key) && !own->contains(key))
                    fault(own, key, QStringLiteral("must have a text of its own, not that of %1").arg(variant->base));
            }
        }
        // Applies to all keys of the variant, also outside the stated ranges. The raw messages are
        // compared, so a difference in placeholders or plural forms counts as a text of its own.
        for (const QString& key : own->keys()) {
            if (base->contains(key) && own->sourceText(key) == base->sourceText(key))
                fault(own, key, QStringLiteral("repeats the text of %1; leave the key to it").arg(variant->base));
        }
    }

    // The forms that no table states: markers, placeholders and capitals.
    void checkStructure()
    {
        if (const auto headline = written(QStringLiteral("welcomeHeadline"))) {
            const qsizetype open = headline->indexOf(u"<em>");
            // One opening and one closing marker are not enough: the opening one also has to come
            // first.
            require(QStringLiteral("welcomeHeadline"),
                    headline->count(u"<em>") == 1 && headline->count(u"</em>") == 1
                        && open < headline->indexOf(u"</em>"),
                    QStringLiteral("must hold exactly one <em>\u2026</em> pair"));
        }
        if (const auto hint = written(QStringLiteral("recordingHint")))
            require(QStringLiteral("recordingHint"), hint->count(u"{glyph}") == 1,
                    QStringLiteral("must hold {glyph} exactly once"));
        for (const char* key : {"profileLevelLegendBeginner", "profileLevelLegendElementary",
                                "profileLevelLegendIntermediate", "profileLevelLegendAdvanced"}) {
            // An object replacement character stands in for the level, so its place in the
            // finished line shows where the level would appear.
            if (const auto line = textOf({key, {{"level", QStringLiteral("\ufffc")}}}))
                require(QString::fromLatin1(key), line->startsWith(u'\ufffc') && line->count(u'\ufffc') == 1,
                        QStringLiteral("must begin with {level} and hold it once"));
        }
        for (const char* key :
             {"onboardingMicrophoneEyebrow", "tutorCardLastUsedBadge", "conversationTrainingTaskKicker"}) {
            if (const auto value = written(QString::fromLatin1(key)))
                require(QString::fromLatin1(key), *value == text::toUpper(*value),
                        QStringLiteral("must be in capitals"));
        }
        if (const auto phrase = written(QStringLiteral("onboardingSpeechPromptPhrase"))) {
            const QuotationMarks marks = promptPhraseMarks(locale_.locale);
            // Nothing but the marks may surround the placeholder, so even a stray space is a
            // fault.
            require(QStringLiteral("onboardingSpeechPromptPhrase"),
                    *phrase == marks.open + QStringLiteral("{phrase}") + marks.close,
                    QStringLiteral("must be {phrase} between %1 and %2 alone").arg(marks.open, marks.close));
        }
        if (const auto seconds = written(QStringLiteral("onboardingElapsedSeconds"))) {
            const QString unit = secondsUnit(locale_.locale);
            // The unit follows the placeholder directly, so a language that puts a space between
            // them has it in its stated unit.
            require(QStringLiteral("onboardingElapsedSeconds"), *seconds == QStringLiteral("{seconds}") + unit,
                    QStringLiteral("must be {seconds} followed by \"%1\"").arg(unit));
        }
        const std::pair<const char*, const char*> labelledLines[]{
            {"speechMismatchExpectedLine", "speechMismatchExpectedLabel"},
            {"onboardingSpeechRecognizedDetail", "speechMismatchRecognizedLabel"},
        };
        for (const auto& [key, labelKey] : labelledLines) {
            // The line is formatted with an empty text, which leaves its fixed part to be compared
            // with the label shown elsewhere.
            const auto line = textOf({key, {{"text", QString()}}});
            const auto label = written(QString::fromLatin1(labelKey));
            if (line && label)
                require(QString::fromLatin1(key), line->startsWith(*label),
                        QStringLiteral("must begin with the text of %1").arg(QString::fromLatin1(labelKey)));
        }
        // Replaces the check for missing forms from which this key is exempt: each plural in it
        // may omit other categories but not zero and one.
        if (const LocaleSource* source = sourceOf(keyWhosePluralMayLeaveFormsOut)) {
            for (const MessagePattern::ArgumentUse& use :
                 source->pattern(keyWhosePluralMayLeaveFormsOut)->argumentUses()) {
                if (use.use == Use::plural
                    && !(use.cases.contains(QStringLiteral("zero")) && use.cases.contains(QStringLiteral("one"))))
                    fault(source, keyWhosePluralMayLeaveFormsOut,
                          QStringLiteral("must have a zero and a one form in every case"));
            }
        }
    }

    void checkStatedForms()
    {
        // The checks do not depend on one another; their order just sets the order of the reported
        // faults.
        checkStructure();
        checkStatedTexts();
        checkStatedTwins();
        checkStatedQuotations();
        checkCounterUnits();
        checkVariantTexts();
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

// Gives the forms a translation has to write. A code found in none of the lists, such as de, gets
// one and other, so a new language with other needs must be added to a list.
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
        // A text in any source counts, so a variant that relies on its base language is not
        // reported, only a key that none of its sources has.
        const bool translated = std::any_of(locale.sources.begin(), locale.sources.end(),
                                            [&](const LocaleSource* source) { return source->contains(key); });
        if (!translated)
            missing.append(key);
    }
    return missing;
}

} // namespace kelmora::test
