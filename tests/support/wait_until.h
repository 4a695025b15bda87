#pragma once

#include <chrono>
#include <functional>

namespace kelmora::test {

// Runs the event loop until the condition holds, for work that finishes off the UI thread (file
// appends) or on the network. The limit only keeps a failing test from hanging; false when it
// passed first.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace kelmora::test
