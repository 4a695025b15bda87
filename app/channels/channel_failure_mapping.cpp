/*
 * Translates the host's channel errors into ExternalCapabilityFailure, either for an exception
 * already caught or around a whole host call.
 */
#include "app/channels/channel_failure_mapping.h"

#include "engine/method_channel.h"

namespace kelmora {

ExternalCapabilityFailure hostPlatformFailure(const engine::ChannelError& error)
{
    return ExternalCapabilityFailure(error.code(), error);
}

std::exception_ptr mapChannelFailure(std::exception_ptr failure)
{
    try {
        // Needs a non-null failure; rethrowing is the way to find out the type behind an
        // exception_ptr.
        std::rethrow_exception(failure);
    } catch (const engine::ChannelError& error) {
        return std::make_exception_ptr(hostPlatformFailure(error));
    } catch (...) {
        return failure;
    }
}

QCoro::Task<engine::ChannelValue> invokeCapability(const engine::MethodChannel& channel, QString method,
                                                   engine::ChannelValue arguments)
{
    try {
        // Awaited inside the try, since returning the task itself would let its failure bypass the
        // catch.
        co_return co_await channel.invoke(std::move(method), std::move(arguments));
    } catch (const engine::ChannelError& error) {
        throw hostPlatformFailure(error);
    }
}

} // namespace kelmora
