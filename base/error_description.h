#pragma once

#include <QString>

#include <exception>

namespace kelmora {

// An error as journals and quality events name it.
struct ErrorDescription {
    QString errorType; // the error's class without namespaces, "StateError"; "Unknown" when absent
    QString error; // its text
    QString stackTrace; // where it was caught; empty when unknown

    static ErrorDescription of(std::exception_ptr error, QString stackTrace = {});
};

} // namespace kelmora
