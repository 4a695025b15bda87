/*
 * Rethrows a stored exception to find out its type, which an exception_ptr does not reveal, and
 * returns a LanguageModelException by value.
 */
#include "app/conversation/operations/operation_run.h"

namespace kelmora {

// `error` must not be null, since rethrowing a null pointer is undefined.
LanguageModelException languageModelFailureOf(std::exception_ptr error, const QString& fallbackCode)
{
    try {
        std::rethrow_exception(error);
    } catch (const LanguageModelException& failure) {
        return failure;
    } catch (...) {
        return LanguageModelException(LanguageModelFailure{.code = fallbackCode});
    }
}

} // namespace kelmora
