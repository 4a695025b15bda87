#pragma once

#include <exception>

namespace kelmora {

// The failure is a recognition step that missed its deadline (a SpeechRecognitionTimeout), for
// callers that see only the speech services.
bool isSpeechRecognitionTimeout(std::exception_ptr failure);

} // namespace kelmora
