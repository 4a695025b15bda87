#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kelmora {

// A JSON string literal as json::encode writes it: the quotation mark, the backslash and the
// control units escaped (\b \t \n \f \r, else \u00xx), every other unit as it is; a lone
// surrogate becomes U+FFFD, so the text is always valid JSON.
QString jsonStringLiteral(QStringView text);

// Writes one compact JSON object of texts, nulls, booleans and text lists, member by member in
// call order, byte for byte as json::encode would write the same object. Prompts build many
// such objects per request (one per history turn), and going through a JSON document and UTF-8
// costs several times more.
class CompactJsonObjectWriter {
public:
    CompactJsonObjectWriter();

    CompactJsonObjectWriter& text(QLatin1String key, QStringView value);
    // The text, or null when there is none.
    CompactJsonObjectWriter& optionalText(QLatin1String key, const std::optional<QString>& value);
    CompactJsonObjectWriter& null(QLatin1String key);
    CompactJsonObjectWriter& boolean(QLatin1String key, bool value);
    CompactJsonObjectWriter& textList(QLatin1String key, const QStringList& values);

    // The object's text; the writer is spent.
    QString finish();

private:
    void beginMember(QLatin1String key);

    QString text_;
    bool empty_ = true;
};

} // namespace kelmora
