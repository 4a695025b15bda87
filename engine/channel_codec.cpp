#include "engine/channel_codec.h"

#include "base/errors.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace kelmora::engine {

namespace {

// One byte of kind, then the payload. Sizes are unsigned LEB128; integers and doubles are
// eight bytes, little-endian; text is its UTF-16 units, so every QString crosses exactly.
enum class Tag : quint8 { null = 0, falseValue, trueValue, integer, floating, string, list, map };

} // namespace

QByteArray encodeChannelValue(const ChannelValue& value)
{
    ChannelWriter writer;
    writer.writeValue(value);
    return writer.take();
}

ChannelValue decodeChannelValue(const QByteArray& bytes)
{
    ChannelReader reader(bytes);
    ChannelValue value = reader.readValue();
    reader.expectEnd();
    return value;
}

void ChannelWriter::writeByte(quint8 byte)
{
    bytes_.append(static_cast<char>(byte));
}

void ChannelWriter::writeSize(quint64 size)
{
    do {
        quint8 byte = size & 0x7f;
        size >>= 7;
        if (size != 0)
            byte |= 0x80;
        writeByte(byte);
    } while (size != 0);
}

void ChannelWriter::writeString(const QString& text)
{
    writeSize(static_cast<quint64>(text.size()));
    if constexpr (std::endian::native == std::endian::little) {
        bytes_.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    } else {
        for (const QChar unit : text) {
            const quint16 little = qToLittleEndian(unit.unicode());
            bytes_.append(reinterpret_cast<const char*>(&little), 2);
        }
    }
}

void ChannelWriter::writeValue(const ChannelValue& value)
{
    writeValue(value, 0);
}

void ChannelWriter::writeValue(const ChannelValue& value, int depth)
{
    switch (value.kind()) {
    case ChannelValue::Kind::null:
        writeByte(quint8(Tag::null));
        return;
    case ChannelValue::Kind::boolean:
        writeByte(quint8(value.toBool() ? Tag::trueValue : Tag::falseValue));
        return;
    case ChannelValue::Kind::integer: {
        writeByte(quint8(Tag::integer));
        const qint64 little = qToLittleEndian(value.toInt());
        bytes_.append(reinterpret_cast<const char*>(&little), sizeof little);
        return;
    }
    case ChannelValue::Kind::floating: {
        writeByte(quint8(Tag::floating));
        const quint64 little = qToLittleEndian(std::bit_cast<quint64>(value.toDouble()));
        bytes_.append(reinterpret_cast<const char*>(&little), sizeof little);
        return;
    }
    case ChannelValue::Kind::string:
        writeByte(quint8(Tag::string));
        writeString(value.toString());
        return;
    case ChannelValue::Kind::list:
    case ChannelValue::Kind::map:
        break;
    }
    if (depth >= maximumNesting) {
        throw ArgumentError(QStringLiteral("value"),
                            QStringLiteral("nests lists and maps deeper than %1 levels, which a channel cannot carry")
                                .arg(maximumNesting));
    }
    if (value.isList()) {
        const ChannelList list = value.toList();
        writeByte(quint8(Tag::list));
        writeSize(static_cast<quint64>(list.size()));
        for (const ChannelValue& item : list)
            writeValue(item, depth + 1);
        return;
    }
    const ChannelMap map = value.toMap();
    writeByte(quint8(Tag::map));
    writeSize(static_cast<quint64>(map.size()));
    for (const auto& [key, item] : map) {
        writeString(key);
        writeValue(item, depth + 1);
    }
}

ChannelReader::ChannelReader(QByteArray bytes)
    : bytes_(std::move(bytes))
{
}

void ChannelReader::fail(const QString& reason) const
{
    throw FormatError(QStringLiteral("Damaged channel message at byte %1: %2").arg(position_).arg(reason));
}

const char* ChannelReader::take(qsizetype count)
{
    if (count < 0 || count > bytes_.size() - position_)
        fail(QStringLiteral("it ends early"));
    const char* data = bytes_.constData() + position_;
    position_ += count;
    return data;
}

quint8 ChannelReader::readByte()
{
    return static_cast<quint8>(*take(1));
}

quint64 ChannelReader::readSize()
{
    quint64 size = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const quint8 byte = readByte();
        size |= quint64(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return size;
    }
    fail(QStringLiteral("a size is too long"));
}

QString ChannelReader::readString()
{
    const quint64 units = readSize();
    if (units > quint64(bytes_.size() - position_) / 2)
        fail(QStringLiteral("a text is longer than the message"));
    const char* data = take(qsizetype(units) * 2);
    QString text(qsizetype(units), Qt::Uninitialized);
    std::memcpy(text.data(), data, units * 2);
    if constexpr (std::endian::native != std::endian::little) {
        for (QChar& unit : text)
            unit = QChar(qFromLittleEndian(unit.unicode()));
    }
    return text;
}

ChannelValue ChannelReader::readValue()
{
    return readValue(0);
}

ChannelValue ChannelReader::readValue(int depth)
{
    const quint8 tag = readByte();
    switch (Tag(tag)) {
    case Tag::null:
        return {};
    case Tag::falseValue:
        return false;
    case Tag::trueValue:
        return true;
    case Tag::integer: {
        qint64 little;
        std::memcpy(&little, take(sizeof little), sizeof little);
        return qFromLittleEndian(little);
    }
    case Tag::floating: {
        quint64 little;
        std::memcpy(&little, take(sizeof little), sizeof little);
        return std::bit_cast<double>(qFromLittleEndian(little));
    }
    case Tag::string:
        return readString();
    case Tag::list:
    case Tag::map:
        break;
    default:
        fail(QStringLiteral("unknown value kind %1").arg(tag));
    }
    if (depth >= maximumNesting)
        fail(QStringLiteral("lists and maps nest deeper than %1 levels").arg(maximumNesting));
    // Every element takes at least one byte, so a count beyond the rest is damage, not a
    // reason to reserve memory.
    const quint64 count = readSize();
    if (count > quint64(bytes_.size() - position_))
        fail(QStringLiteral("a count is larger than the message"));
    if (Tag(tag) == Tag::list) {
        ChannelList list;
        list.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i)
            list.append(readValue(depth + 1));
        return list;
    }
    ChannelMap map;
    map.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        QString key = readString();
        if (map.contains(key))
            fail(QStringLiteral("the key %1 repeats").arg(ChannelValue(key).toDebugString()));
        map.insert(key, readValue(depth + 1));
    }
    return map;
}

void ChannelReader::expectEnd() const
{
    if (position_ != bytes_.size())
        fail(QStringLiteral("%1 bytes are left over").arg(bytes_.size() - position_));
}

} // namespace kelmora::engine
