#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kelmora::test {

// The locales a stated form holds for: the listed ones, or every locale but them.
class LocaleSet {
public:
    static LocaleSet only(const char* locales);
    static LocaleSet allBut(const char* locales);
    static LocaleSet every();

    bool contains(const QString& locale) const;

private:
    LocaleSet(const char* locales, bool except);

    QStringList listed_;
    bool except_;
};

// A key's text as written, or, with arguments (name, value), as the app shows it with them; an
// argument that English uses as a plural count takes the value as its number.
struct TextUse {
    QString key;
    std::vector<std::pair<QString, QString>> arguments = {};

    // " for name=value, ..." or nothing.
    QString argumentsNote() const;
};

enum class Relation { is, contains, beginsWith, endsWith, matches };

// A text the locale must (or, with holds false, must not) show in relation to `expected`.
struct StatedText {
    LocaleSet locales;
    TextUse text;
    Relation relation;
    QString expected; // for matches a regular expression, searched anywhere in the text
    bool holds = true;
    QString meaning = {}; // the reason shown for a regular expression
};

// Two texts that are the same (or, with same false, differ) in the locale.
struct StatedTwin {
    LocaleSet locales;
    TextUse text;
    TextUse twin;
    bool same = true;
    QString meaning = {}; // the reason shown instead of "must be the text of <twin>"
};

// A text that quotes, in the locale's own quotation marks, another key's text or a text
// matching `quoted` (a regular expression), optionally right after `lead` and at the text's end.
struct StatedQuotation {
    LocaleSet locales;
    QString key;
    QString quotedKey;
    QString quoted;
    QString what; // how the reason names what is quoted
    QString lead = {};
    bool atEnd = false;
};

struct QuotationMarks {
    QString open;
    QString close;
};

// The unit after "{count} / {max}" in the forms of conversationCharacterCounter, by form, where
// the catalogue gives it, and whether its one and other forms share their unit word.
struct CounterUnits {
    enum class OneAndOther { unstated, sameWord, distinctWords };
    QHash<QString, QString> byForm;
    OneAndOther oneAndOther = OneAndOther::unstated;
};

// The keys a variant (pt_PT, zh_Hant) must give a text of its own (the catalogue ranges, first and
// last key in English order, without the inherited ones) and those it must leave to its base.
struct VariantTexts {
    QString base;
    std::vector<std::pair<QString, QString>> ownRanges;
    QStringList inherited;
};

const std::vector<StatedText>& statedTexts();
const std::vector<StatedTwin>& statedTwins();
const std::vector<StatedQuotation>& statedQuotations();

// The locale's quotation marks, as its texts quote labels, transcripts and example answers.
QuotationMarks quotationMarks(const QString& locale);
// The marks around the test sentence: straight double quotes in pl, else quotationMarks.
QuotationMarks promptPhraseMarks(const QString& locale);
// What follows the number of seconds.
QString secondsUnit(const QString& locale);
CounterUnits counterUnits(const QString& locale);
std::optional<VariantTexts> variantTexts(const QString& locale);

// Every key the tables above name, to prove none is misspelt.
QStringList keysOfStatedForms();

} // namespace kelmora::test
