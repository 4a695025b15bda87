#include "app/conversation/guards/question_paragraph_guard.h"

#include "base/ecma_regex.h"
#include "base/text.h"

#include <QList>

#include <algorithm>

namespace kelmora {

namespace {

// The abbreviation, initial and number expressions end at the text's end and match at most six
// units (a separator and «prof.»); looking at the last few units keeps a long reply linear.
constexpr qsizetype abbreviationWindow = 8;

bool endsWith(const QRegularExpression& expression, QStringView text)
{
    return expression.match(text, std::max<qsizetype>(0, text.size() - abbreviationWindow)).hasMatch();
}

// A full stop that ends an abbreviation, an initial or «No.» before a number ends no sentence.
bool endsWithAbbreviation(QStringView head, QStringView after)
{
    static const QRegularExpression abbreviation = ecmaRegex(
        u"(?:^|[\\s(\"\\[])(?:mr|mrs|ms|dr|st|prof|sr|jr|vs|etc|e\\.g|i\\.e|mt|fig)\\.$", EcmaRegexOption::IgnoreCase);
    static const QRegularExpression initial = ecmaRegex(u"(?:^|[\\s(\"\\[])\\p{Lu}\\.$", EcmaRegexOption::Unicode);
    static const QRegularExpression numberAbbreviation
        = ecmaRegex(u"(?:^|[\\s(\"\\[])no\\.$", EcmaRegexOption::IgnoreCase);
    if (endsWith(abbreviation, head) || endsWith(initial, head))
        return true;
    const bool digitFollows = !after.isEmpty() && after.front() >= u'0' && after.front() <= u'9';
    return digitFollows && endsWith(numberAbbreviation, head);
}

// Quotation marks seen so far: a boundary inside an open quotation starts no sentence.
class QuoteBalance {
public:
    explicit QuoteBalance(QStringView text)
        : text_(text)
    {
    }

    bool insideQuoteAt(qsizetype end)
    {
        for (; counted_ < end; ++counted_) {
            const QChar c = text_[counted_];
            straight_ += c == u'"';
            opening_ += c == QChar(0x201C);
            closing_ += c == QChar(0x201D);
        }
        return straight_ % 2 == 1 || closing_ < opening_;
    }

private:
    QStringView text_;
    qsizetype counted_ = 0;
    qsizetype straight_ = 0;
    qsizetype opening_ = 0;
    qsizetype closing_ = 0;
};

// Where sentences and lines of the last paragraph start, 0 first; `paragraph` is ready for matching.
QList<qsizetype> sentenceStarts(const QString& paragraph)
{
    static const QRegularExpression sentenceBoundary
        = ecmaRegex(u"[.!?\\u2026][\"'”’)\\]»]*\\s+(?=[\"'“‘„«(\\[¿¡]?[\\p{Lu}\\p{N}])", EcmaRegexOption::Unicode);
    QList<qsizetype> starts{0};
    QuoteBalance quotes(paragraph);
    auto boundaries = sentenceBoundary.globalMatch(paragraph);
    while (boundaries.hasNext()) {
        const auto boundary = boundaries.next();
        const QStringView head = QStringView(paragraph).left(boundary.capturedStart() + 1);
        if (endsWithAbbreviation(head, QStringView(paragraph).mid(boundary.capturedEnd())))
            continue;
        if (quotes.insideQuoteAt(boundary.capturedEnd()))
            continue;
        starts.append(boundary.capturedEnd());
    }
    for (qsizetype i = 0; i + 1 < paragraph.size(); ++i) {
        if (paragraph[i] == u'\n')
            starts.append(i + 1);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

} // namespace

QString QuestionParagraphGuard::apply(const QString& reply)
{
    static const QRegularExpression endsWithQuestion = ecmaRegex(u"\\?[\"”’)\\]»]*$");
    static const QRegularExpression plainQuestion = ecmaRegex(u"\\?[)\\]]*$");

    const QString s = text::trimRight(reply);
    const QString subject = ecmaSubject(s);
    if (!endsWithQuestion.match(subject).hasMatch())
        return reply;
    const qsizetype blankLine = s.lastIndexOf(QStringLiteral("\n\n"));
    const qsizetype paragraphStart = blankLine < 0 ? 0 : blankLine + 2;
    const QString last = s.mid(paragraphStart);
    const QString lastSubject = QStringView(subject).mid(paragraphStart).toString();

    // Walk back over the trailing run of plain questions.
    const QList<qsizetype> starts = sentenceStarts(lastSubject);
    qsizetype c = starts.size() - 1;
    while (c > 0) {
        const QStringView sentence = QStringView(lastSubject).mid(starts[c - 1], starts[c] - starts[c - 1]);
        if (!plainQuestion.match(text::trimRight(sentence)).hasMatch())
            break;
        --c;
    }
    const qsizetype questionsStart = starts[c];
    if (questionsStart == 0)
        return reply;
    return s.left(paragraphStart) + text::trimRight(QStringView(last).left(questionsStart)) + QStringLiteral("\n\n")
        + last.mid(questionsStart);
}

} // namespace kelmora
