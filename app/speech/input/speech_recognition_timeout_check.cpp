/*
 * Recognises a missed deadline by rethrowing the stored exception and seeing which handler catches
 * it; a null pointer counts as no timeout.
 */
#include "app/speech/input/speech_recognition_timeout_check.h"

#include "app/channels/contracts/external_capability_failure.h"

namespace kelmora {

bool isSpeechRecognitionTimeout(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const SpeechRecognitionTimeout&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kelmora
