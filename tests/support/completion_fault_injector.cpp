/*
 * Takes over the completion route of a loopback service and answers each request with the healthy
 * body or a spoiled form of it. answer() builds the healthy body, then draws from the seeded
 * generator whether and how to spoil it; faulty() shapes the response. The same seed and sequence
 * of requests therefore give the same faults.
 */
#include "tests/support/completion_fault_injector.h"

#include "app/conversation/client/http_post.h"

namespace kelmora::test {

// random_ is declared before setup_, so the seed is read before setup is moved from.
CompletionFaultInjector::CompletionFaultInjector(LoopbackTutoringService& service, Setup setup)
    : random_(setup.seed)
    , setup_(std::move(setup))
{
    service.routeWith(QString::fromLatin1(LoopbackTutoringService::completionPath),
                      [this](const LoopbackRequest& request) { return answer(request); });
}

LoopbackResponse CompletionFaultInjector::answer(const LoopbackRequest& request)
{
    ++answered_;
    const QByteArray healthy = LoopbackResponse::completion(setup_.healthyContent(request)).body;
    // The draw lies in [0, 1), so rate 0 never injects a fault and rate 1 does every time.
    if (random_.generateDouble() >= setup_.faultRate)
        return LoopbackResponse::json(200, healthy);
    static constexpr auto kinds = enumMembers<ServiceFault>();
    // bounded() excludes its upper end: eight kinds give an index from 0 to 7.
    const ServiceFault fault = kinds.at(random_.bounded(int(kinds.size())));
    ++injected_[fault];
    return faulty(fault, healthy, random_);
}

LoopbackResponse CompletionFaultInjector::faulty(ServiceFault fault, const QByteArray& healthyBody,
                                                 QRandomGenerator& random)
{
    switch (fault) {
    case ServiceFault::stall:
        return LoopbackResponse::stallAfter(200, healthyBody, 8);
    case ServiceFault::drip:
        return LoopbackResponse::drip(200, healthyBody, 64);
    case ServiceFault::serverError: {
        static constexpr std::array statuses{500, 502, 503};
        return LoopbackResponse::json(statuses.at(random.bounded(int(statuses.size()))),
                                      QByteArrayLiteral(R"({"error":"upstream_unavailable"})"));
    }
    case ServiceFault::tooManyRequests:
        return LoopbackResponse::json(429, QByteArrayLiteral(R"({"error":"rate_limited"})"));
    case ServiceFault::dailyLimit:
        return LoopbackResponse::json(429, QByteArrayLiteral(R"({"error":"daily_limit_reached","scope":"device"})"));
    case ServiceFault::malformedBody:
        return LoopbackResponse::json(200, healthyBody.left(healthyBody.size() / 2) + "}}]");
    case ServiceFault::truncatedBody:
        return LoopbackResponse::resetAfter(200, healthyBody, healthyBody.size() / 2);
    case ServiceFault::oversizeBody:
        // The padding alone is as long as the limit, so the healthy body takes the total beyond
        // it. Trailing spaces keep the JSON valid, leaving size as the only fault.
        return LoopbackResponse::json(200, healthyBody + QByteArray(maximumAnswerBodyBytes, ' '));
    }
    return LoopbackResponse::json(200, healthyBody);
}

} // namespace kelmora::test
