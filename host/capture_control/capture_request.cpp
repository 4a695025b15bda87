/*
 * Only content that does not parse or a missing integer id rejects the whole request; an unusable
 * action or scenario just leaves that field at its default.
 */
#include "host/capture_control/capture_request.h"

#include "base/json.h"

namespace kelmora::host {

std::optional<CaptureRequest> captureRequestOf(const QByteArray& content)
{
    json::Json request;
    try {
        request = json::decode(content);
    } catch (const json::ParseError&) {
        return std::nullopt;
    }
    const json::Json* idMember = json::findMember(request, "request_id");
    const std::optional<qint64> requestId = idMember ? json::toInt64(*idMember) : std::nullopt;
    if (!requestId)
        return std::nullopt;
    const json::Json* action = json::findMember(request, "action");
    // The type is tested before get_ref, which throws on a mismatch: {"request_id": 7, "action":
    // 3} gives id 7 and no capture.
    const bool capturesCurrent
        = action && action->is_string() && action->get_ref<const std::string&>() == "capture_current";
    const json::Json* scenario = json::findMember(request, "capture_scenario_id");
    std::optional<QString> scenarioId;
    if (scenario && scenario->is_string() && !scenario->get_ref<const std::string&>().empty())
        scenarioId = json::toQString(scenario->get_ref<const std::string&>());
    return CaptureRequest{.requestId = *requestId, .capturesCurrent = capturesCurrent, .scenarioId = scenarioId};
}

} // namespace kelmora::host
