#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

namespace kelmora::platform {

// The language tag (such as sr-Latn-RS) of a POSIX locale name (such as sr_RS.UTF-8@latin);
// none for the C and POSIX locales and for names that are not locale names.
std::optional<QString> languageTagOfPosixLocale(QStringView locale);

// The message languages of the environment as gettext chooses them: the entries of LANGUAGE
// when it is set and the message locale (LC_ALL, else LC_MESSAGES, else LANG) is not C;
// otherwise the message locale alone. As language tags, in order, without repeats.
QStringList languagesOfEnvironment(const QProcessEnvironment& environment);

} // namespace kelmora::platform
