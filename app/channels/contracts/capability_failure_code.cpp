/*
 * Reads the code out of a stored exception by rethrowing it; subclasses such as
 * SpeechRecognitionTimeout match too.
 */
#include "app/channels/contracts/capability_failure_code.h"

#include "app/channels/contracts/external_capability_failure.h"

namespace kelmora {

std::optional<QString> capabilityFailureCode(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined.
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ExternalCapabilityFailure& capability) {
        return capability.code();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kelmora
