#pragma once

#include <QString>

#include <chrono>

namespace kelmora {

// How often a language-model operation is attempted and how long it waits in between; only
// maxAttempts and delay steer a run, name and reference identify the policy.
struct LlmRetryPolicy {
    QString name;
    int maxAttempts = 1;
    std::chrono::milliseconds delay{0};
    QString reference;

    // Three attempts two seconds apart: every operation but the paragraph split.
    static LlmRetryPolicy standard();
    // One attempt: optional formatting never holds the learner.
    static LlmRetryPolicy paragraphSplit();
};

} // namespace kelmora
