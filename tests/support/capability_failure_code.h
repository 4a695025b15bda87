#pragma once

#include "app/channels/contracts/external_capability_failure.h"
#include "base/errors.h"

#include <QString>

#include <exception>

namespace kelmora::test {

// The code of the ExternalCapabilityFailure, the description of any other failure, and empty
// for none.
inline QString capabilityFailureCode(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const ExternalCapabilityFailure& capabilityFailure) {
        return capabilityFailure.code();
    } catch (...) {
        return describeCurrentException();
    }
}

} // namespace kelmora::test
