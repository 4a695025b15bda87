/*
 * Reads the optional fields of a speech request leniently: a value of the wrong type is treated as
 * absent, so a bad tag or delay never rejects the request. Delays are cut to their range, not
 * refused.
 */
#include "host/speech_synthesis/speech_synthesis_request.h"

#include <algorithm>
#include <cmath>

namespace kelmora::host {

namespace {

// A number of milliseconds given as any number; none for other values and for NaN.
std::optional<double> millisecondsOf(const engine::ChannelValue& arguments, const QString& key)
{
    const engine::ChannelValue value = arguments.value(key);
    if (!value.isNumber() || std::isnan(value.toNumber()))
        return std::nullopt;
    return value.toNumber();
}

// Clamps before converting, so infinities and huge values fit the integer. NaN must be excluded
// beforehand, as clamping would let it through. With a maximum of 1000, -5 gives 0, 250.9 gives
// 250 and 1500 gives 1000.
std::chrono::milliseconds clamped(double milliseconds, std::chrono::milliseconds maximum)
{
    return std::chrono::milliseconds(qint64(std::clamp(milliseconds, 0.0, double(maximum.count()))));
}

} // namespace

SpeechOperationTag operationTagOf(const engine::ChannelValue& arguments)
{
    SpeechOperationTag tag;
    if (!arguments.isMap())
        return tag;
    // Each field is filled on its own, so one may be set without the other.
    if (const engine::ChannelValue operationId = arguments.value(QStringLiteral("operationId")); operationId.isString())
        tag.operationId = operationId.toString();
    if (const engine::ChannelValue partIndex = arguments.value(QStringLiteral("partIndex")); partIndex.isInt())
        tag.partIndex = partIndex.toInt();
    return tag;
}

SpeechDelays SpeechDelays::of(const engine::ChannelValue& arguments)
{
    SpeechDelays delays;
    if (!arguments.isMap())
        return delays;
    // The default stays when no usable number is given; an explicit 0 does replace it.
    if (const std::optional<double> pre = millisecondsOf(arguments, QStringLiteral("preUtteranceDelayMilliseconds")))
        delays.preUtterance = clamped(*pre, std::chrono::milliseconds(1000));
    if (const std::optional<double> post = millisecondsOf(arguments, QStringLiteral("postUtteranceDelayMilliseconds")))
        delays.postUtterance = clamped(*post, std::chrono::milliseconds(5000));
    return delays;
}

} // namespace kelmora::host
