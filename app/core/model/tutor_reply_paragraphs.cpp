/*
 * Splits a reply at its blank lines by walking the separator matches and keeping the text between
 * them.
 */
#include "app/core/model/tutor_reply_paragraphs.h"

#include "base/ecma_regex.h"
#include "base/text.h"

namespace kelmora {

QStringList tutorReplyParagraphs(const QString& text)
{
    // White space includes line feeds, so several blank lines in a row form one separator.
    static const QRegularExpression blankLine = ecmaRegex(u"\\n\\s*\\n");
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList paragraphs;
    auto keep = [&](qsizetype from, qsizetype to) {
        QString paragraph = text::trim(QStringView(unified).mid(from, to - from));
        if (!paragraph.isEmpty())
            paragraphs.append(std::move(paragraph));
    };
    qsizetype from = 0;
    auto separators = blankLine.globalMatch(ecmaSubject(unified));
    while (separators.hasNext()) {
        const auto separator = separators.next();
        keep(from, separator.capturedStart());
        from = separator.capturedEnd();
    }
    // No separator follows the last piece; a text without blank lines is kept whole here.
    keep(from, unified.size());
    return paragraphs;
}

} // namespace kelmora
