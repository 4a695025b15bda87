#pragma once

#include "engine/method_channel.h"
#include "engine/method_outcome.h"
#include "tests/support/run_coroutine.h"

namespace kelmora::test {

// Runs a library call to its end and tells how it was answered: a value, a channel error or no
// handler. Any other failure is rethrown.
inline engine::MethodOutcome callOutcome(QCoro::Task<engine::ChannelValue> call)
{
    try {
        return engine::MethodOutcome::success(runCoroutine(std::move(call)));
    } catch (const engine::ChannelError& error) {
        return engine::MethodOutcome::error(error);
    } catch (const engine::MissingChannelHandler&) {
        return engine::MethodOutcome::notImplemented();
    }
}

} // namespace kelmora::test
