#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/client/model_usage_collector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Any bytes as the body of a successful answer end in a completion or in the failure the
// client maps (LanguageModelException or FormatError); any other exception ends the run. The
// same bytes as a refusal or a remaining-seconds header never throw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CompletionCallIds ids{QStringLiteral("tutor_initial"), QStringLiteral("llm-1")};
    (void)parseRemainingSeconds(bytes);
    try {
        const QString body = answerBodyText(bytes);
        (void)dailyLimitScopeOf(429, body);
        const ProviderResponse response{decodeSuccessfulBody(body, ids), body, 200, std::nullopt};
        if (const json::Json* usage = json::findMember(response.object, "usage")) {
            if (const auto counted = modelUsageFromProvider(*usage, defaultLanguageModelId)) {
                if (counted->cacheHitTokens < 0 || counted->cacheMissTokens < 0 || counted->completionTokens < 0
                    || !std::isfinite(counted->costUsd))
                    __builtin_trap();
            }
        }
        const RawCompletion completion = completionOf(response, ids);
        if (completion.text.isEmpty())
            __builtin_trap();
    } catch (const LanguageModelException&) {
    } catch (const FormatError&) {
    }
    return 0;
}
