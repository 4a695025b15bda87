#pragma once

#include "engine/channel_errors.h"
#include "engine/method_call.h"

#include <QByteArray>

namespace kelmora::engine {

// What one message carries back: an answer value or event, an error, or the end of an event
// stream.
struct ChannelEnvelope {
    enum class Kind : quint8 { success = 0, error = 1, endOfStream = 2 };

    Kind kind = Kind::success;
    ChannelValue value; // for success
    std::optional<ChannelError> error; // for error
};

// The messages of method and event channels, built on the value codec (same failures: an
// ArgumentError for what cannot be carried, a FormatError for damaged bytes).
QByteArray encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const QByteArray& bytes);
QByteArray encodeSuccessEnvelope(const ChannelValue& value);
QByteArray encodeErrorEnvelope(const ChannelError& error);
QByteArray encodeEndOfStreamEnvelope();
ChannelEnvelope decodeEnvelope(const QByteArray& bytes);

} // namespace kelmora::engine
