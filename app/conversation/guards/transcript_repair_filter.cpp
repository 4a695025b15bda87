/*
 * Compares a raw transcript with a model's repaired version word by word and puts raw words back
 * where the two differ only in inflection or in function words. Both texts are cut into
 * lower-cased tokens that keep their offsets; the matcher aligns the two word lists, and each step
 * that is not equal goes to one handler, which may queue edits with a reversion entry for each.
 * Edits hold offsets into the untouched model text, so they are applied only after the whole
 * alignment has been walked, from the end of the text to the front. Other differences stay as the
 * model wrote them.
 */
#include "app/conversation/guards/transcript_repair_filter.h"

#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/guards/sequence_matcher.h"
#include "base/ecma_regex.h"
#include "base/json.h"
#include "base/text.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace kelmora {

namespace {

using namespace Qt::Literals::StringLiterals;

// A ratio strictly below this makes two function words dissimilar: "in" and "on" share one letter,
// 2 × 1 / 4 = 0.5, so the raw word returns; "an" and "and" give 2 × 2 / 5 = 0.8, so the model's
// word stays.
constexpr double similarityThreshold = 0.7;

// The range [start, end) counts UTF-16 units of the text that was tokenized, so the original
// spelling can be cut out again.
struct WordToken {
    QString text; // lower-cased, U+2019 read as "'"
    qsizetype start;
    qsizetype end;
};

// Replaces [start, end) of the model's text: start == end inserts, an empty replacement removes.
struct Edit {
    qsizetype start;
    qsizetype end;
    QString replacement;
};

// Expects token text, already lower-cased. Contractions such as "didn't" are not in the list and
// so count as content words.
bool isFunctionWord(const QString& word)
{
    static const QSet<QString> words{
        u"a"_s,     u"an"_s,   u"the"_s,  u"in"_s,   u"on"_s,  u"at"_s,  u"of"_s,    u"to"_s,   u"for"_s,  u"with"_s,
        u"by"_s,    u"from"_s, u"into"_s, u"and"_s,  u"but"_s, u"or"_s,  u"so"_s,    u"that"_s, u"if"_s,   u"when"_s,
        u"while"_s, u"than"_s, u"did"_s,  u"does"_s, u"do"_s,  u"is"_s,  u"are"_s,   u"was"_s,  u"were"_s, u"be"_s,
        u"been"_s,  u"am"_s,   u"has"_s,  u"have"_s, u"had"_s, u"can"_s, u"could"_s, u"will"_s, u"would"_s};
    return words.contains(word);
}

bool isInflectionSuffix(QStringView suffix)
{
    static const QSet<QString> suffixes{u"s"_s,    u"es"_s,    u"d"_s,      u"ed"_s,   u"ing"_s,   u"ly"_s,   u"al"_s,
                                        u"ial"_s,  u"ally"_s,  u"er"_s,     u"ers"_s,  u"or"_s,    u"ors"_s,  u"ion"_s,
                                        u"ions"_s, u"ation"_s, u"ations"_s, u"ment"_s, u"ments"_s, u"ness"_s, u"ity"_s,
                                        u"ive"_s,  u"ful"_s,   u"less"_s,   u"able"_s, u"ize"_s,   u"ise"_s,  u"ized"_s,
                                        u"ised"_s, u"izes"_s,  u"ises"_s,   u"ic"_s,   u"ical"_s};
    return suffixes.contains(suffix.toString());
}

// Endings that take the place of a final y: "study" and "studies" share "stud", which leaves
// "ies".
bool isSuffixAfterFinalY(QStringView suffix)
{
    return suffix == u"ies" || suffix == u"ied" || suffix == u"ily" || suffix == u"ier";
}

// The raw word x and the model word y are the same stem with an inflection suffix added or
// dropped; z and s count as one letter, so spelling variants are no inflection.
bool isSameStemInflection(QString x, QString y)
{
    // Both parameters are copies, so folding z into s leaves the caller's words alone; "organize"
    // and "organise" become equal and return false below.
    x.replace(u'z', u's');
    y.replace(u'z', u's');
    if (x == y)
        return false;
    const QString& shorter = y.size() >= x.size() ? x : y;
    const QString& longer = y.size() >= x.size() ? y : x;
    const qsizetype n = shorter.size();
    // Stems of up to three letters are not judged: "run" against "runs" is no inflection here, and
    // the model's word stays.
    if (n <= 3)
        return false;
    // A plain added ending: "work" and "worked" leave "ed".
    if (longer.startsWith(shorter) && isInflectionSuffix(QStringView(longer).mid(n)))
        return true;
    const QStringView stem = QStringView(shorter).left(n - 1);
    const QStringView rest = QStringView(longer).mid(n - 1);
    // A final e that the ending swallows: "make" and "making" share "mak", which leaves "ing".
    if (shorter.endsWith(u'e') && longer.startsWith(stem) && isInflectionSuffix(rest))
        return true;
    return shorter.endsWith(u'y') && longer.startsWith(stem) && isSuffixAfterFinalY(rest);
}

std::vector<WordToken> tokenize(const QString& text)
{
    static const QRegularExpression word = ecmaRegex(u"[\\p{L}\\p{N}']+", EcmaRegexOption::Unicode);
    QString plain = text;
    // One unit replaces one unit, so offsets found in plain hold for text as well.
    plain.replace(QChar(0x2019), u'\'');
    std::vector<WordToken> tokens;
    auto matches = word.globalMatch(ecmaSubject(plain));
    while (matches.hasNext()) {
        const auto match = matches.next();
        qsizetype start = match.capturedStart();
        qsizetype end = match.capturedEnd();
        // The pattern also takes in quotes around a word: 'hello' is matched at 0 to 7 and trimmed
        // to 1 to 6. Apostrophes inside a word, as in "don't", stay.
        while (start < end && plain[start] == u'\'')
            ++start;
        while (end > start && plain[end - 1] == u'\'')
            --end;
        // A match made of apostrophes alone is trimmed to nothing and gives no token.
        if (start < end)
            tokens.push_back({text::toLower(QStringView(plain).mid(start, end - start)), start, end});
    }
    return tokens;
}

QStringList wordsOf(const std::vector<WordToken>& tokens, qsizetype from, qsizetype to)
{
    QStringList words;
    for (qsizetype i = from; i < to; ++i)
        words.append(tokens[i].text);
    return words;
}

// True for an empty list too, yet the handlers then index the run's first and last token, so they
// need runs with at least one word.
bool allFunctionWords(const QStringList& words)
{
    return std::all_of(words.begin(), words.end(), isFunctionWord);
}

bool isLayoutSpace(QChar unit)
{
    return unit == u' ' || unit == u'\n' || unit == u'\t';
}

// Serves one run() only, because edits_ and reversions_ pile up and are not reset. It refers to
// the caller's two strings, which must outlive it.
class Reverter {
public:
    Reverter(const QString& raw, const QString& model)
        : raw_(raw)
        , model_(model)
        , rawTokens_(tokenize(raw))
        , modelTokens_(tokenize(model))
    {
    }

    TranscriptRepairFilterResult run()
    {
        const QStringList rawWords = wordsOf(rawTokens_, 0, qsizetype(rawTokens_.size()));
        const QStringList modelWords = wordsOf(modelTokens_, 0, qsizetype(modelTokens_.size()));
        for (const SequenceOpcode& opcode : sequenceOpcodes(rawWords, modelWords)) {
            // These lower-cased words serve the rules only; text that is put back is cut from raw_
            // and keeps its own casing and apostrophes.
            const QStringList raw = rawWords.mid(opcode.rawStart, opcode.rawEnd - opcode.rawStart);
            const QStringList model = modelWords.mid(opcode.modelStart, opcode.modelEnd - opcode.modelStart);
            switch (opcode.tag) {
            case SequenceOpcode::Tag::equal:
                break;
            case SequenceOpcode::Tag::insert:
                removeInsertedRun(opcode, model);
                break;
            case SequenceOpcode::Tag::delete_:
                restoreDeletedRun(opcode, raw);
                break;
            case SequenceOpcode::Tag::replace:
                // Equal counts let the words be judged in pairs, so one pair can be reverted and
                // the next kept. With unequal counts there is no pairing, and the run is judged as
                // a whole.
                if (raw.size() == model.size())
                    revertWordForWord(opcode, raw, model);
                else
                    revertFunctionWordRun(opcode, raw, model);
                break;
            }
        }
        // Working from the back keeps the remaining offsets valid: an edit at 10 does not move one
        // at 4. Front to back, the first change of length would shift all later ones. The
        // reversions are not sorted and stay in the order of the alignment.
        std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& x, const Edit& y) { return x.start > y.start; });
        QString text = model_;
        for (const Edit& edit : edits_)
            text.replace(edit.start, edit.end - edit.start, edit.replacement);
        return {text, reversions_};
    }

private:
    // Both indexes are inclusive, unlike the half-open opcode ranges, so callers pass rawEnd - 1.
    // Whatever stands between the tokens, punctuation included, comes along.
    QString rawSpan(qsizetype firstToken, qsizetype lastToken) const
    {
        return raw_.mid(rawTokens_[firstToken].start, rawTokens_[lastToken].end - rawTokens_[firstToken].start);
    }

    QString modelSpan(qsizetype start, qsizetype end) const { return model_.mid(start, end - start); }

    // Edits and reversions are added only here, which keeps one reversion for each edit.
    void record(Edit edit, TranscriptRepairReversion reversion)
    {
        edits_.push_back(std::move(edit));
        reversions_.append(std::move(reversion));
    }

    // The model added function words: remove them with the spaces on one side.
    void removeInsertedRun(const SequenceOpcode& opcode, const QStringList& model)
    {
        // One content word in the run keeps the whole run.
        if (!allFunctionWords(model))
            return;
        const qsizetype runStart = modelTokens_[opcode.modelStart].start;
        const qsizetype runEnd = modelTokens_[opcode.modelEnd - 1].end;
        qsizetype start = runStart;
        qsizetype end = runEnd;
        if (end == model_.size() || !isLayoutSpace(model_[end])) {
            while (start > 0 && isLayoutSpace(model_[start - 1]))
                --start;
        } else {
            while (end < model_.size() && isLayoutSpace(model_[end]))
                ++end;
        }
        record({start, end, QString()}, {.rule = QStringLiteral("R2"), .model = modelSpan(runStart, runEnd)});
    }

    // The model dropped function words: put the raw ones back before the next model word.
    void restoreDeletedRun(const SequenceOpcode& opcode, const QStringList& raw)
    {
        if (!allFunctionWords(raw))
            return;
        const QString words = rawSpan(opcode.rawStart, opcode.rawEnd - 1);
        Edit insertion{0, 0, words};
        if (opcode.modelStart < qsizetype(modelTokens_.size())) {
            insertion.start = insertion.end = modelTokens_[opcode.modelStart].start;
            insertion.replacement = words + u' ';
        } else if (!modelTokens_.empty()) {
            insertion.start = insertion.end = modelTokens_.back().end;
            insertion.replacement = u' ' + words;
        }
        record(std::move(insertion), {.rule = QStringLiteral("R2"), .original = words});
    }

    void revertWordForWord(const SequenceOpcode& opcode, const QStringList& raw, const QStringList& model)
    {
        for (qsizetype k = 0; k < raw.size(); ++k) {
            QString rule;
            // Inflection is tested first, so a pair that meets both rules is recorded as R1.
            if (isSameStemInflection(raw[k], model[k]))
                rule = QStringLiteral("R1");
            else if (isFunctionWord(raw[k]) && isFunctionWord(model[k])
                     && similarityBelow(raw[k], model[k], similarityThreshold))
                rule = QStringLiteral("R3");
            else
                continue;
            const WordToken& token = modelTokens_[opcode.modelStart + k];
            const QString original = rawSpan(opcode.rawStart + k, opcode.rawStart + k);
            record({token.start, token.end, original},
                   {.rule = rule, .original = original, .model = modelSpan(token.start, token.end)});
        }
    }

    void revertFunctionWordRun(const SequenceOpcode& opcode, const QStringList& raw, const QStringList& model)
    {
        // The joining spaces count in the ratio: "to" against "into the" matches two units, 2 × 2
        // / 10 = 0.4, and is reverted.
        if (!allFunctionWords(raw) || !allFunctionWords(model)
            || !similarityBelow(raw.join(u' '), model.join(u' '), similarityThreshold))
            return;
        const QString original = rawSpan(opcode.rawStart, opcode.rawEnd - 1);
        const qsizetype start = modelTokens_[opcode.modelStart].start;
        const qsizetype end = modelTokens_[opcode.modelEnd - 1].end;
        record({start, end, original},
               {.rule = QStringLiteral("R3b"), .original = original, .model = modelSpan(start, end)});
    }

    const QString& raw_;
    const QString& model_;
    const std::vector<WordToken> rawTokens_;
    const std::vector<WordToken> modelTokens_;
    std::vector<Edit> edits_;
    QList<TranscriptRepairReversion> reversions_;
};

} // namespace

// Writes all three keys even when a text is empty.
nlohmann::ordered_json TranscriptRepairReversion::toJson() const
{
    json::Json object = json::Json::object();
    object["rule"] = json::toUtf8(rule);
    object["original"] = json::toUtf8(original);
    object["model"] = json::toUtf8(model);
    return object;
}

TranscriptRepairFilterResult TranscriptRepairFilter::apply(const QString& raw, const QString& repaired)
{
    // The raw transcript reaches the filter already cut, where this changes nothing; a longer one
    // would make the word matching cost grow with the square of its length.
    const QString cutRaw = truncateLearnerMessage(raw);
    // Only the raw text is cut; the repaired one goes in at full length. The cut copy needs a
    // name, as the Reverter only refers to it.
    return Reverter(cutRaw, repaired).run();
}

} // namespace kelmora
