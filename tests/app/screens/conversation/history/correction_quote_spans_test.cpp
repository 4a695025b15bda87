/*
 * Checks how a correction's text is cut into spans so that quoted passages stand out in bold. Each
 * case passes a text and a base style to buildCorrectionEnglishFormSpans and turns the result into
 * plain strings, which are compared with the expected list. Read one after the other, without the
 * stars, the expected spans give back the whole text, marks included.
 */
#include "app/screens/conversation/history/correction_quote_spans.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// "*" marks a bold span.
QStringList described(const QList<ui::TextSpan>& spans)
{
    QStringList out;
    for (const ui::TextSpan& span : spans) {
        const bool bold = span.style && span.style->weight == QFont::Bold;
        out.append(bold ? QStringLiteral("*") + span.text : span.text);
    }
    return out;
}

TEST(CorrectionEnglishFormSpans, QuotedPassagesAreBoldAndTheMarksStayPlain)
{
    struct Case {
        QString text;
        QStringList spans;
    };
    // A mark without a fitting partner stays ordinary text: „ is closed by ” but not by “. An
    // apostrophe inside a word closes nothing, so 'don't' is bold up to its last mark. 'été' stays
    // whole, as its accented letters do not count as word characters beside the mark. An empty
    // quote gives its two marks and no empty bold span between them.
    const Case cases[] = {
        {QStringLiteral("Say \"I went\" here."),
         {QStringLiteral("Say "), QStringLiteral("\""), QStringLiteral("*I went"), QStringLiteral("\""),
          QStringLiteral(" here.")}},
        {QStringLiteral("“go”, “went”"),
         {QStringLiteral("“"), QStringLiteral("*go"), QStringLiteral("”"), QStringLiteral(", "), QStringLiteral("“"),
          QStringLiteral("*went"), QStringLiteral("”")}},
        {QStringLiteral("„Hallo”"), {QStringLiteral("„"), QStringLiteral("*Hallo"), QStringLiteral("”")}},
        {QStringLiteral("„Hallo“"), {QStringLiteral("„Hallo“")}},
        {QStringLiteral("'don't'"), {QStringLiteral("'"), QStringLiteral("*don't"), QStringLiteral("'")}},
        {QStringLiteral("don't"), {QStringLiteral("don't")}},
        {QStringLiteral("Say 'yes', \"no\""),
         {QStringLiteral("Say "), QStringLiteral("'"), QStringLiteral("*yes"), QStringLiteral("'"),
          QStringLiteral(", "), QStringLiteral("\""), QStringLiteral("*no"), QStringLiteral("\"")}},
        {QStringLiteral("a \"b"), {QStringLiteral("a \"b")}},
        {QStringLiteral("\"\""), {QStringLiteral("\""), QStringLiteral("\"")}},
        {QStringLiteral("'été'"), {QStringLiteral("'été'")}},
        {QString(), {}},
        // Code units: a surrogate pair is two non-word units.
        {QStringLiteral("'😀x'"), {QStringLiteral("'😀x'")}},
        {QStringLiteral("‘a’ b"),
         {QStringLiteral("‘"), QStringLiteral("*a"), QStringLiteral("’"), QStringLiteral(" b")}},
    };
    ui::TextStyle base;
    base.fontSize = 13.5;
    for (const Case& c : cases) {
        const QList<ui::TextSpan> spans = buildCorrectionEnglishFormSpans(c.text, base);
        EXPECT_EQ(described(spans), c.spans) << c.text.toStdString();
        for (const ui::TextSpan& span : spans) {
            if (span.style) {
                EXPECT_EQ(span.style->fontSize, 13.5) << "bold keeps the base style";
            }
        }
    }
}

} // namespace
} // namespace kelmora::test
