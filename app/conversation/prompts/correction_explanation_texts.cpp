/*
 * Turns one language's row of correction texts into the pieces that prompts insert. The row is
 * found by language tag, and the methods combine it with the fixed English fragments above or with
 * marker replacements. placeholderValues gathers the results under their placeholder names, and
 * fill puts them into a prompt text. repairExample serves the repair instruction separately.
 */
#include "app/conversation/prompts/correction_explanation_texts.h"

#include "app/learner_language/learner_language_names.h"
#include "base/errors.h"

#include <array>

namespace kelmora {

namespace {

// The fragments every language's four examples explain, in the rows' order.
const std::array<std::pair<const char16_t*, const char16_t*>, 4> fixedFragments{{
    {u"my manager he say me that", u"my manager told me"},
    {u"in that times people didn't travel", u"in those times"},
    {u"I need more informations about", u"more information about"},
    {u"we discussed about the budget", u"we discussed the budget"},
}};

// Inner quotation marks are not escaped, so this suits prompt prose, not JSON.
QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace

CorrectionExplanationTexts::CorrectionExplanationTexts(CorrectionTextsRow row, QString languageName,
                                                       QString calqueSourceLanguage)
    : row_(std::move(row))
    , languageName_(std::move(languageName))
    , calqueSourceLanguage_(std::move(calqueSourceLanguage))
{
}

// Copies the row, so the result does not depend on the prompt tables afterwards. A language
// without a row throws before any object exists.
CorrectionExplanationTexts CorrectionExplanationTexts::of(const Locale& learnerLanguage)
{
    const QString tag = LearnerLanguageNames::tagOf(learnerLanguage);
    const auto& rows = promptTables().correctionTexts;
    const auto found = rows.constFind(tag);
    if (found == rows.cend())
        throw StateError(QStringLiteral("No correction explanation texts for ") + tag);
    const QString name = LearnerLanguageNames::englishName(learnerLanguage);
    // For the tag "en" the language's own name would make English the source of calques into
    // English, so a neutral phrase takes its place; other languages use their name for both.
    return CorrectionExplanationTexts(*found, name, tag == u"en" ? QStringLiteral("their first language") : name);
}

// The first replacement brings in no <B>, so the second touches only the template's own markers.
QString CorrectionExplanationTexts::grammarForm() const
{
    QString form = row_.grammarTemplate;
    form.replace(QStringLiteral("<A>"), QStringLiteral("<the learner's exact words, copied from the message>"));
    form.replace(QStringLiteral("<B>"), QStringLiteral("<the corrected words, copied from correctionEnglishForm>"));
    return form;
}

// The same markers as in grammarForm with shorter descriptions, which do not tell the model where
// to copy the words from.
QString CorrectionExplanationTexts::naturalForm() const
{
    QString form = row_.naturalTemplate;
    form.replace(QStringLiteral("<A>"), QStringLiteral("<the learner's exact words>"));
    form.replace(QStringLiteral("<B>"), QStringLiteral("<the corrected words>"));
    return form;
}

// Pairs fragment and explanation by index, so the row's examples must keep the order of
// fixedFragments. The second item reads "in that times people didn't travel" -> "in those times"
// -> followed by the row's second explanation in quotation marks.
QString CorrectionExplanationTexts::examplesLine() const
{
    QStringList items;
    for (std::size_t i = 0; i < fixedFragments.size(); ++i) {
        // value() gives an empty string for an index past the end, so a row with fewer examples
        // yields "" instead of an invalid access.
        items.append(quoted(QString::fromUtf16(fixedFragments[i].first)) + QStringLiteral(" -> ")
                     + quoted(QString::fromUtf16(fixedFragments[i].second)) + QStringLiteral(" -> ")
                     + quoted(row_.examples.value(qsizetype(i))));
    }
    return items.join(QStringLiteral("; "));
}

// A row without calques gives an empty string, and the placeholder is then filled with nothing.
QString CorrectionExplanationTexts::calqueExamples() const
{
    QStringList items;
    for (const auto& [calque, natural] : row_.calques)
        items.append(quoted(calque) + QStringLiteral(" instead of ") + quoted(natural));
    return items.join(QStringLiteral(", "));
}

// Shows the whole path from a message through its list of entries to the corrected message:
// "message" -> ["entry", "entry"] -> "corrected", closed by a full stop.
QString CorrectionExplanationTexts::scanExample() const
{
    QStringList entries;
    for (const QString& entry : row_.scanExample.entries)
        entries.append(quoted(entry));
    return quoted(row_.scanExample.message) + QStringLiteral(" -> [") + entries.join(QStringLiteral(", "))
        + QStringLiteral("] -> ") + quoted(row_.scanExample.corrected) + u'.';
}

// The first text of the pair is the one to use and the second the one it replaces; swapping them
// in the row would reverse the advice.
QString CorrectionExplanationTexts::calqueNatural() const
{
    return u'\'' + row_.naturalExample.first + QStringLiteral("' instead of '") + row_.naturalExample.second + u'\'';
}

// Both halves must come from index 0: the explanation in the row's first example explains "my
// manager told me" and would not fit another fragment.
std::pair<QString, QString> CorrectionExplanationTexts::repairExample() const
{
    return {QString::fromUtf16(fixedFragments[0].second), row_.examples.value(0)};
}

// The keys are the names prompt texts refer to, so renaming one here means changing those texts
// too. Of the two cities, the first stands for the job and the second for home.
TextParameters CorrectionExplanationTexts::placeholderValues() const
{
    return {
        {QStringLiteral("learner_adult"), row_.adult},
        {QStringLiteral("learner_language"), languageName_},
        {QStringLiteral("calque_source_language"), calqueSourceLanguage_},
        {QStringLiteral("grammar_form"), grammarForm()},
        {QStringLiteral("natural_form"), naturalForm()},
        {QStringLiteral("explanation_examples"), examplesLine()},
        {QStringLiteral("calque_examples"), calqueExamples()},
        {QStringLiteral("scan_example"), scanExample()},
        {QStringLiteral("calque_natural"), calqueNatural()},
        {QStringLiteral("decide_city_job"), row_.cities.first},
        {QStringLiteral("decide_city_home"), row_.cities.second},
    };
}

// Builds the whole set of values on each call, whichever placeholders the text contains.
QString CorrectionExplanationTexts::fill(QStringView text) const
{
    return fillPlaceholders(text, placeholderValues());
}

} // namespace kelmora
