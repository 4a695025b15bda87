#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace kelmora {

// Base of the system's own exceptions: a text for people and, through what(), for logs.
class Error : public std::exception {
public:
    explicit Error(QString text);

    // The error's text as it is shown and journalled.
    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// Misuse: an operation called in a state that does not allow it. The message is fixed English.
class StateError : public Error {
public:
    explicit StateError(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A bad argument, naming the argument and, where useful, carrying the rejected value.
class ArgumentError : public Error {
public:
    ArgumentError(QString argumentName, QString message, std::optional<QString> invalidValue = std::nullopt);

    const QString& argumentName() const noexcept { return argumentName_; }
    const QString& message() const noexcept { return message_; }
    const std::optional<QString>& invalidValue() const noexcept { return invalidValue_; }

private:
    QString argumentName_;
    QString message_;
    std::optional<QString> invalidValue_;
};

// Damaged stored or received data; the message names the JSON path or value.
class FormatError : public Error {
public:
    explicit FormatError(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The text of any exception, for journals and failure views.
QString describeException(const std::exception& error);
QString describeCurrentException();

} // namespace kelmora
