#pragma once

#include "base/enum_names.h"
#include "tests/support/loopback_tutoring_service.h"

#include <QRandomGenerator>

#include <array>
#include <functional>
#include <map>

namespace kelmora::test {

// What a faulty tutoring service does to one completion answer.
enum class ServiceFault {
    stall, // the head and a few bytes, then nothing
    drip, // the healthy answer, a few bytes at a time
    serverError, // 500, 502 or 503
    tooManyRequests, // 429 without the daily-limit answer
    dailyLimit, // 429 "daily_limit_reached"
    malformedBody, // 200 with a body that is no JSON
    truncatedBody, // 200, half the body, then a reset connection
    oversizeBody, // 200 with a body beyond what the client reads
};

} // namespace kelmora::test

template<>
struct kelmora::EnumNames<kelmora::test::ServiceFault> {
    static constexpr std::string_view type = "ServiceFault";
    static constexpr std::array<std::string_view, 8> members{"stall",           "drip",        "serverError",
                                                             "tooManyRequests", "dailyLimit",  "malformedBody",
                                                             "truncatedBody",   "oversizeBody"};
};

namespace kelmora::test {

// Answers every completion request of a loopback service: the healthy answer the test makes of
// the request, or, at the fault rate, a fault drawn from a seeded random source, every kind
// equally often. Counts the faults it injected.
class CompletionFaultInjector {
public:
    struct Setup {
        quint32 seed = 1;
        double faultRate = 0.1;
        // The model's message content for a request.
        std::function<QString(const LoopbackRequest&)> healthyContent;
    };

    CompletionFaultInjector(LoopbackTutoringService& service, Setup setup);

    const std::map<ServiceFault, int>& injected() const noexcept { return injected_; }
    int answered() const noexcept { return answered_; }

private:
    LoopbackResponse answer(const LoopbackRequest& request);
    static LoopbackResponse faulty(ServiceFault fault, const QByteArray& healthyBody, QRandomGenerator& random);

    QRandomGenerator random_;
    Setup setup_;
    std::map<ServiceFault, int> injected_;
    int answered_ = 0;
};

} // namespace kelmora::test
