/*
 * Puts one question per function to the host over the diagnostics channel and turns the loosely
 * typed answer into a value the start can use. Three of the queries go through askForgivingly and
 * fall back to a default when the host refuses or has no handler. The persistent data mode calls
 * the channel directly, so the same errors reach the caller instead of silently selecting the
 * default file.
 */
#include "app/core/composition/startup_mode_queries.h"

#include "base/errors.h"
#include "engine/channel_errors.h"
#include "engine/channel_names.h"
#include "engine/method_channel.h"

namespace kelmora {

namespace {

// The host's answer, or nothing when it refused or has no handler.
QCoro::Task<std::optional<engine::ChannelValue>> askForgivingly(engine::Messenger& messenger, QString method)
{
    const engine::MethodChannel diagnostics(messenger, channels::diagnostics::channel);
    try {
        co_return co_await diagnostics.invoke(std::move(method));
    } catch (const engine::ChannelError&) {
    } catch (const engine::MissingChannelHandler&) {
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<ui::ProductWindowMode> resolveProductWindowMode(engine::Messenger& messenger)
{
    const std::optional<engine::ChannelValue> answer
        = co_await askForgivingly(messenger, channels::diagnostics::windowPresentationMode);
    // The comparison is case-sensitive: "Fixed" gives fill, as does an answer that is not a
    // string.
    const bool fixed = answer && answer->isString() && answer->toString() == u"fixed";
    co_return fixed ? ui::ProductWindowMode::fixed : ui::ProductWindowMode::fill;
}

QCoro::Task<PersistentDataMode> resolvePersistentDataMode(engine::Messenger& messenger)
{
    const engine::MethodChannel diagnostics(messenger, channels::diagnostics::channel);
    const engine::ChannelValue answer = co_await diagnostics.invoke(channels::diagnostics::persistentDataMode);
    if (answer.isNull())
        co_return PersistentDataMode::defaultData;
    if (!answer.isString())
        throw FormatError(QStringLiteral("The host's persistent data mode must be a text."));
    co_return parsePersistentDataMode(answer.toString());
}

QCoro::Task<bool> resolveE2EAccessibilityMode(engine::Messenger& messenger)
{
    const std::optional<engine::ChannelValue> answer
        = co_await askForgivingly(messenger, channels::diagnostics::e2eAccessibilityMode);
    // The kind counts as well as the value: the text "true" is not a bool and gives false.
    co_return answer && answer->isBool() && answer->toBool();
}

QCoro::Task<std::optional<json::Json>> resolveLaunchDebug(engine::Messenger& messenger)
{
    const std::optional<engine::ChannelValue> answer
        = co_await askForgivingly(messenger, channels::diagnostics::launchDebug);
    if (!answer || answer->isNull())
        co_return std::nullopt;
    // Two kinds of text fall through to the warning: "{" throws a ParseError, while "[1]" parses
    // but is not an object.
    if (answer->isString()) {
        try {
            json::Json map = json::decode(answer->toString().toUtf8());
            if (map.is_object())
                co_return map;
        } catch (const json::ParseError&) {
        }
    }
    qWarning("The host's launch-debug map is not the text of a JSON object; it is left out.");
    co_return std::nullopt;
}

} // namespace kelmora
