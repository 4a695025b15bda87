#include "app/core/model/dialect_card_rules.h"

#include "app/core/model/domain_enumerations.h"
#include "base/ecma_regex.h"
#include "base/text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kelmora {

namespace {

using Json = nlohmann::ordered_json;

const QRegularExpression& whiteSpaceRun()
{
    static const QRegularExpression expression = ecmaRegex(u"\\s+");
    return expression;
}

QStringList matches(const QRegularExpression& expression, const QString& subject)
{
    QStringList found;
    for (auto it = expression.globalMatch(ecmaSubject(subject)); it.hasNext();)
        found.append(it.next().captured());
    return found;
}

// Every run of a to z and apostrophes in the lower-cased text.
QStringList words(QStringView value)
{
    static const QRegularExpression word = ecmaRegex(u"[a-z']+");
    return matches(word, text::toLower(value));
}

QString joinedWords(QStringView value)
{
    return words(value).join(u' ');
}

// Lower case, white space runs collapsed to single spaces, ends dropped.
QString normForm(QStringView value)
{
    return ecmaSubject(text::toLower(value)).split(whiteSpaceRun(), Qt::SkipEmptyParts).join(u' ');
}

QString articleFreeCore(QStringView value)
{
    QStringList kept = words(value);
    kept.removeIf([](const QString& word) { return word == u"the" || word == u"a" || word == u"an"; });
    return kept.join(u' ');
}

bool isSingleWord(QStringView value)
{
    const QString trimmed = text::trim(value);
    return !trimmed.isEmpty() && !whiteSpaceRun().match(ecmaSubject(trimmed)).hasMatch();
}

// A word of the message starts with the form's words ("lift" is found in "lifts").
bool inText(QStringView form, QStringView message)
{
    const QString wanted = joinedWords(form);
    if (wanted.isEmpty())
        return false;
    // The joined words hold only a to z, apostrophes and spaces: nothing to escape.
    const QRegularExpression anchored = ecmaRegex(QStringLiteral("\\b%1\\w*").arg(wanted));
    return anchored.match(joinedWords(message)).hasMatch();
}

qsizetype levenshtein(QStringView left, QStringView right)
{
    std::vector<qsizetype> previous(right.size() + 1);
    std::vector<qsizetype> current(right.size() + 1);
    for (qsizetype j = 0; j <= right.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= left.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= right.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[right.size()];
}

std::optional<QString> textMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The pair's meaning sentence; the older "polishMeaning" counts only when "meaningSentence" is absent or null.
std::optional<QString> meaningOf(const Json& pair)
{
    const auto sentence = pair.find("meaningSentence");
    if (sentence != pair.end() && !sentence->is_null())
        return textMember(pair, "meaningSentence");
    return textMember(pair, "polishMeaning");
}

bool hasMeaning(const Json& pair)
{
    const auto meaning = meaningOf(pair);
    return meaning && !text::isBlank(*meaning);
}

// An integer, or a text of ASCII digits only.
std::optional<qint64> messageIndexOf(const Json& pair)
{
    const auto found = pair.find("messageIndex");
    if (found == pair.end())
        return std::nullopt;
    if (found->is_number_integer()) {
        if (found->is_number_unsigned() && found->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return found->get<qint64>();
    }
    if (!found->is_string())
        return std::nullopt;
    const auto& digits = found->get_ref<const std::string&>();
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool parsed = false;
    const qint64 value = QByteArray::fromStdString(digits).toLongLong(&parsed);
    return parsed ? std::optional<qint64>(value) : std::nullopt;
}

// A base key from "usedBase" wins; otherwise the key of "used" (empty when there is none).
struct WordKey {
    QString key;
    bool isBase = false;
};

WordKey wordKeyOf(const Json& pair)
{
    if (const auto base = textMember(pair, "usedBase")) {
        QString key = normDialectKey(*base);
        if (!key.isEmpty())
            return {key, true};
    }
    const auto used = textMember(pair, "used");
    return {used ? normDialectKey(*used) : QString(), false};
}

DialectPairVerdict shapeVerdict(const Json& pair)
{
    return {pair, std::nullopt, std::nullopt, {DialectCardRule::shape}};
}

} // namespace

QString normDialectKey(QStringView value)
{
    const QString form = normForm(value);
    for (const QLatin1StringView article :
         {QLatin1StringView("a "), QLatin1StringView("an "), QLatin1StringView("the ")}) {
        if (form.startsWith(article))
            return form.mid(article.size());
    }
    return form;
}

std::optional<DialectDifference> DialectPairVerdict::card() const
{
    if (!rules.isEmpty() || !pair.is_object() || !hasMeaning(pair))
        return std::nullopt;
    DialectDifference card;
    card.americanEnglishForm = text::trim(*textMember(pair, "americanEnglishForm"));
    card.britishEnglishForm = text::trim(*textMember(pair, "britishEnglishForm"));
    const auto kind = pair.find("kind");
    card.kind = dialectDifferenceKindFromWire(kind == pair.end() ? Json() : *kind);
    card.meaningSentence = text::trim(*meaningOf(pair));
    return card;
}

QList<DialectPairVerdict> applyDialectPacket(const QStringList& storedWordKeys, const QStringList& learnerMessages,
                                             const std::vector<Json>& pairs)
{
    const QSet<QString> storedKeys(storedWordKeys.begin(), storedWordKeys.end());
    QSet<QString> keysSeen;
    QSet<QString> pairsSeen;
    QList<DialectPairVerdict> verdicts;
    verdicts.reserve(qsizetype(pairs.size()));

    for (const Json& pair : pairs) {
        if (!pair.is_object()) {
            verdicts.append(shapeVerdict(pair));
            continue;
        }
        const auto messageIndex = messageIndexOf(pair);
        const auto american = textMember(pair, "americanEnglishForm");
        const auto british = textMember(pair, "britishEnglishForm");
        if (!messageIndex || *messageIndex < 1 || *messageIndex > learnerMessages.size() || !american || !british
            || text::isBlank(*american) || text::isBlank(*british)) {
            verdicts.append(shapeVerdict(pair));
            continue;
        }

        const QString& message = learnerMessages[*messageIndex - 1];
        QList<DialectCardRule> rules;
        if (!inText(*american, message) && !inText(*british, message))
            rules.append(DialectCardRule::anch);
        const bool sameWords = joinedWords(*american) == joinedWords(*british);
        if (sameWords)
            rules.append(DialectCardRule::same);
        if (!sameWords && articleFreeCore(*american) == articleFreeCore(*british))
            rules.append(DialectCardRule::art);
        if (isSingleWord(*american) && isSingleWord(*british)
            && levenshtein(text::toLower(text::trim(*american)), text::toLower(text::trim(*british))) <= 2)
            rules.append(DialectCardRule::near);

        const WordKey key = wordKeyOf(pair);
        if (key.isBase && storedKeys.contains(key.key))
            rules.append(DialectCardRule::a);

        if (std::all_of(rules.begin(), rules.end(),
                        [](DialectCardRule rule) { return rule == DialectCardRule::near; })) {
            if (keysSeen.contains(key.key))
                rules.append(DialectCardRule::dup);
            keysSeen.insert(key.key);
        }

        if (rules.isEmpty()) {
            const QString pairText = normForm(*american) + QChar(u'\0') + normForm(*british);
            if (pairsSeen.contains(pairText))
                rules.append(DialectCardRule::samePair);
            else if (hasMeaning(pair))
                pairsSeen.insert(pairText);
        }

        verdicts.append({pair, messageIndex, key.key, rules});
    }
    return verdicts;
}

QStringList nextDialectWordKeys(const QStringList& storedWordKeys, const QList<DialectPairVerdict>& verdicts)
{
    QStringList keys = storedWordKeys;
    for (const DialectPairVerdict& verdict : verdicts) {
        const bool accepted = verdict.rules.isEmpty() || verdict.rules == QList{DialectCardRule::samePair};
        if (!accepted || !verdict.wordKey || verdict.wordKey->isEmpty())
            continue;
        keys.removeAll(*verdict.wordKey);
        keys.prepend(*verdict.wordKey);
    }
    return keys;
}

} // namespace kelmora
