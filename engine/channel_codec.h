#pragma once

#include "engine/channel_value.h"

#include <QByteArray>

namespace kelmora::engine {

// The binary form in which every value crosses a channel, so that the two sides share nothing.
// Encoding a value the form cannot carry (nested deeper than `maximumNesting`) throws an
// ArgumentError; decoding damaged bytes throws a FormatError, never anything worse.
QByteArray encodeChannelValue(const ChannelValue& value);
ChannelValue decodeChannelValue(const QByteArray& bytes);

// Lists and maps inside one another, counted from the outermost.
inline constexpr int maximumNesting = 128;

// Writes values and their parts one after the other; the envelopes of calls and answers are
// built from these.
class ChannelWriter {
public:
    void writeByte(quint8 byte);
    void writeString(const QString& text);
    void writeValue(const ChannelValue& value);
    QByteArray take() { return std::move(bytes_); }

private:
    void writeSize(quint64 size);
    void writeValue(const ChannelValue& value, int depth);

    QByteArray bytes_;
};

// Reads what ChannelWriter wrote, checking every length against the bytes that are left.
class ChannelReader {
public:
    explicit ChannelReader(QByteArray bytes);

    quint8 readByte();
    QString readString();
    ChannelValue readValue();
    // Fails when bytes are left over.
    void expectEnd() const;
    [[noreturn]] void fail(const QString& reason) const;

private:
    quint64 readSize();
    ChannelValue readValue(int depth);
    const char* take(qsizetype count);

    QByteArray bytes_;
    qsizetype position_ = 0;
};

} // namespace kelmora::engine
