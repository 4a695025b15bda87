#include "engine/channel_envelope.h"

#include "engine/channel_codec.h"

namespace kelmora::engine {

QByteArray encodeMethodCall(const MethodCall& call)
{
    ChannelWriter writer;
    writer.writeString(call.method);
    writer.writeValue(call.arguments);
    return writer.take();
}

MethodCall decodeMethodCall(const QByteArray& bytes)
{
    ChannelReader reader(bytes);
    MethodCall call;
    call.method = reader.readString();
    call.arguments = reader.readValue();
    reader.expectEnd();
    return call;
}

QByteArray encodeSuccessEnvelope(const ChannelValue& value)
{
    ChannelWriter writer;
    writer.writeByte(quint8(ChannelEnvelope::Kind::success));
    writer.writeValue(value);
    return writer.take();
}

QByteArray encodeErrorEnvelope(const ChannelError& error)
{
    ChannelWriter writer;
    writer.writeByte(quint8(ChannelEnvelope::Kind::error));
    writer.writeString(error.code());
    writer.writeValue(error.message() ? ChannelValue(*error.message()) : ChannelValue());
    writer.writeValue(error.details());
    return writer.take();
}

QByteArray encodeEndOfStreamEnvelope()
{
    ChannelWriter writer;
    writer.writeByte(quint8(ChannelEnvelope::Kind::endOfStream));
    return writer.take();
}

ChannelEnvelope decodeEnvelope(const QByteArray& bytes)
{
    ChannelReader reader(bytes);
    ChannelEnvelope envelope;
    const quint8 kind = reader.readByte();
    switch (ChannelEnvelope::Kind(kind)) {
    case ChannelEnvelope::Kind::success:
        envelope.value = reader.readValue();
        break;
    case ChannelEnvelope::Kind::error: {
        QString code = reader.readString();
        const ChannelValue message = reader.readValue();
        if (!message.isNull() && !message.isString())
            reader.fail(QStringLiteral("an error message is not a text"));
        ChannelValue details = reader.readValue();
        envelope.error.emplace(std::move(code), message.isNull() ? std::nullopt : std::optional(message.toString()),
                               std::move(details));
        break;
    }
    case ChannelEnvelope::Kind::endOfStream:
        break;
    default:
        reader.fail(QStringLiteral("unknown envelope kind %1").arg(kind));
    }
    envelope.kind = ChannelEnvelope::Kind(kind);
    reader.expectEnd();
    return envelope;
}

} // namespace kelmora::engine
