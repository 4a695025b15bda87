#include "app/texts/sentence_separator.h"

namespace kelmora {

QString sentenceSeparatorFor(const Locale& locale)
{
    const QString& language = locale.languageCode();
    return language == u"ja" || language == u"zh" ? QString() : QStringLiteral(" ");
}

} // namespace kelmora
