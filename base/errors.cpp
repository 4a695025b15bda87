/*
 * Builds the texts of the exception classes and turns a caught exception back into text, taking
 * the stored QString of an Error directly and decoding what() for other standard exceptions.
 */
#include "base/errors.h"

namespace kelmora {

namespace {

// Name "count", message "too big" and value "7" give "Invalid argument (count): too big: 7".
QString argumentErrorText(const QString& name, const QString& message, const std::optional<QString>& value)
{
    QString text = QStringLiteral("Invalid argument (%1): %2").arg(name, message);
    if (value)
        text += QStringLiteral(": ") + *value;
    return text;
}

} // namespace

// The UTF-8 copy is kept as a member because what() returns a pointer into it.
Error::Error(QString text)
    : text_(std::move(text))
    , utf8_(text_.toUtf8())
{
}

StateError::StateError(const QString& message)
    : Error(message)
    , message_(message)
{
}

// The base text is composed first, while the parameters still hold their values.
ArgumentError::ArgumentError(QString argumentName, QString message, std::optional<QString> invalidValue)
    : Error(argumentErrorText(argumentName, message, invalidValue))
    , argumentName_(std::move(argumentName))
    , message_(std::move(message))
    , invalidValue_(std::move(invalidValue))
{
}

FormatError::FormatError(const QString& message)
    : Error(message)
    , message_(message)
{
}

QString describeException(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->text();
    return QString::fromUtf8(error.what());
}

QString describeCurrentException()
{
    // Call only while an exception is being handled: a bare throw without one ends the program.
    try {
        throw;
    } catch (const std::exception& error) {
        return describeException(error);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kelmora
