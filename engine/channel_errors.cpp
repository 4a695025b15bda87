#include "engine/channel_errors.h"

#include <ostream>

namespace kelmora::engine {

namespace {

QString channelErrorText(const QString& code, const std::optional<QString>& message, const ChannelValue& details)
{
    return QStringLiteral("ChannelError(%1, %2, %3)")
        .arg(code, message ? *message : QStringLiteral("null"), details.toDebugString());
}

} // namespace

ChannelError::ChannelError(QString code, std::optional<QString> message, ChannelValue details)
    : Error(channelErrorText(code, message, details))
    , code_(std::move(code))
    , message_(std::move(message))
    , details_(std::move(details))
{
}

void PrintTo(const ChannelError& error, std::ostream* out)
{
    *out << error.what();
}

MissingChannelHandler::MissingChannelHandler(QString channel, QString method)
    : Error(QStringLiteral("No handler for method %1 on channel %2").arg(method, channel))
    , channel_(std::move(channel))
    , method_(std::move(method))
{
}

} // namespace kelmora::engine
