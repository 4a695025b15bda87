#pragma once

#include <QFlags>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace kelmora {

enum class EcmaRegexOption {
    NoOption = 0x0,
    // The expression is marked Unicode: \p{…} and \P{…} classes and \u{…} escapes are allowed.
    Unicode = 0x1,
    // ECMAScript's i flag: without Unicode, two characters match when their single-unit upper-case
    // forms are equal and no non-ASCII character matches an ASCII one (so ſ is not s, K is not k).
    IgnoreCase = 0x2,
};
Q_DECLARE_FLAGS(EcmaRegexOptions, EcmaRegexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(EcmaRegexOptions)

// A QRegularExpression that matches what `pattern` matches as an ECMAScript expression:
// \s and \S are ECMAScript's white space (TAB, VT, FF, SP, NBSP, U+FEFF, the Zs characters) plus the
// line terminators LF, CR, U+2028 and U+2029, also inside character classes; \w, \d and \b are ASCII;
// . matches anything but a line terminator; ^ and $ anchor at the ends of the whole text.
// Match it against ecmaSubject(text). Syntax outside ECMAScript (or outside what the system uses:
// backreferences, inline flags) throws ArgumentError("pattern"); build each expression once.
// Outside Unicode mode a surrogate pair still counts as one character for . and negated classes.
QRegularExpression ecmaRegex(QStringView pattern, EcmaRegexOptions options = EcmaRegexOption::NoOption);

// The text to match an ecmaRegex against. Qt's matcher finds nothing in ill-formed UTF-16, while
// ECMAScript treats a lone surrogate as a character: lone surrogates become U+FFFD here, so offsets
// and lengths are those of `text` (captured texts show U+FFFD in their place). Shares `text` when
// it is well formed.
QString ecmaSubject(const QString& text);

// `text` with every match of `expression` replaced by `replacement` (taken as it is, no
// back-references); the parts between matches are copied from `text` itself.
QString ecmaReplace(const QRegularExpression& expression, const QString& text, QStringView replacement);

} // namespace kelmora
