#pragma once

#include "base/errors.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelmora::test {

// Runs the task to its end and returns the exception of type E it failed with. A task that
// succeeds or fails otherwise is a test failure, and the result is empty.
template<typename E, typename T>
std::optional<E> failureOf(QCoro::Task<T> task)
{
    try {
        runCoroutine(std::move(task));
        ADD_FAILURE() << "the task succeeded";
    } catch (const E& failure) {
        return failure;
    } catch (...) {
        ADD_FAILURE() << "the task failed otherwise: " << describeCurrentException().toStdString();
    }
    return std::nullopt;
}

} // namespace kelmora::test
