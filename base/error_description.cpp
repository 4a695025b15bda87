/*
 * Turns a caught exception into the texts of an ErrorDescription by rethrowing it and catching it
 * on the spot, since its type and its message are both read from the exception being handled, and
 * then demangling the type name.
 */
#include "base/error_description.h"

#include "base/errors.h"

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

namespace kelmora {

namespace {

QString demangled(const std::type_info* type)
{
    if (!type)
        return QStringLiteral("Unknown");
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    // A name that cannot be demangled is used raw; fromUtf8 copies the text before the buffer is
    // freed.
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

// "kelmora::engine::ChannelError" -> "ChannelError"; template arguments keep their namespaces.
QString withoutNamespaces(const QString& name)
{
    const qsizetype templateStart = name.indexOf(u'<');
    // Searching back from the '<' turns "a::B<c::D>" into "B<c::D>"; without that limit it would
    // end up as "D>".
    const qsizetype lastSeparator = name.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
    return lastSeparator < 0 ? name : name.mid(lastSeparator + 2);
}

} // namespace

ErrorDescription ErrorDescription::of(std::exception_ptr error, QString stackTrace)
{
    if (!error)
        return ErrorDescription{QStringLiteral("Unknown"), QStringLiteral("Unknown error"), std::move(stackTrace)};
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return ErrorDescription{withoutNamespaces(demangled(abi::__cxa_current_exception_type())),
                                describeCurrentException(), std::move(stackTrace)};
    }
}

} // namespace kelmora
