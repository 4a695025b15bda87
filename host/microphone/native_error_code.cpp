#include "host/microphone/native_error_code.h"

#include <QList>

namespace kelmora::host {

namespace {

bool isKeptInDomain(char32_t codePoint)
{
    return (codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'A' && codePoint <= U'Z')
        || (codePoint >= U'0' && codePoint <= U'9') || codePoint == U'_' || codePoint == U'-';
}

} // namespace

QString nativeErrorCode(const QString& prefix, const platform::NativeError& error)
{
    QString code = prefix + u'.';
    // One "_" per replaced code point, also for characters outside the basic plane.
    for (const char32_t codePoint : error.domain.toUcs4())
        code += isKeptInDomain(codePoint) ? QChar(char16_t(codePoint)) : QChar(u'_');
    return code + u'.' + QString::number(error.code);
}

} // namespace kelmora::host
