#include "engine/channel_value.h"

#include "base/errors.h"

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <ostream>

namespace kelmora::engine {

namespace {

const char* kindName(ChannelValue::Kind kind)
{
    switch (kind) {
    case ChannelValue::Kind::null:
        return "null";
    case ChannelValue::Kind::boolean:
        return "bool";
    case ChannelValue::Kind::integer:
        return "integer";
    case ChannelValue::Kind::floating:
        return "double";
    case ChannelValue::Kind::string:
        return "string";
    case ChannelValue::Kind::list:
        return "list";
    case ChannelValue::Kind::map:
        return "map";
    }
    return "unknown";
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar unit : text) {
        switch (unit.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (unit.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += unit;
        }
    }
    out += u'"';
    return out;
}

// Shortest form that reads back the same, always marked as a double ("5.0", not "5").
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0";
    return text;
}

bool sameDouble(double left, double right)
{
    return left == right || (std::isnan(left) && std::isnan(right));
}

} // namespace

ChannelValue::ChannelValue(bool value)
    : data_(value)
{
}

ChannelValue::ChannelValue(double value)
    : data_(value)
{
}

ChannelValue::ChannelValue(const QString& value)
    : data_(value)
{
}

ChannelValue::ChannelValue(QString&& value)
    : data_(std::move(value))
{
}

ChannelValue::ChannelValue(const char* utf8)
    : data_(QString::fromUtf8(utf8))
{
}

ChannelValue::ChannelValue(const char16_t* utf16)
    : data_(QString::fromUtf16(utf16))
{
}

ChannelValue::ChannelValue(ChannelList list)
    : data_(std::make_shared<const ChannelList>(std::move(list)))
{
}

ChannelValue::ChannelValue(ChannelMap map)
    : data_(std::make_shared<const ChannelMap>(std::move(map)))
{
}

ChannelValue::ChannelValue(std::initializer_list<std::pair<QString, ChannelValue>> entries)
    : ChannelValue(ChannelMap(entries))
{
}

void ChannelValue::rejectInteger(const QString& value)
{
    throw ArgumentError(QStringLiteral("value"),
                        QStringLiteral("is outside the 64-bit integer range of a channel value"), value);
}

namespace {

[[noreturn]] void throwWrongKind(const ChannelValue& value, const char* expected)
{
    throw FormatError(QStringLiteral("Channel value %1 (%2) is not of kind %3")
                          .arg(value.toDebugString(), QLatin1String(kindName(value.kind())), QLatin1String(expected)));
}

} // namespace

bool ChannelValue::toBool() const
{
    if (!isBool())
        throwWrongKind(*this, "bool");
    return std::get<bool>(data_);
}

qint64 ChannelValue::toInt() const
{
    if (!isInt())
        throwWrongKind(*this, "integer");
    return std::get<qint64>(data_);
}

double ChannelValue::toDouble() const
{
    if (!isDouble())
        throwWrongKind(*this, "double");
    return std::get<double>(data_);
}

double ChannelValue::toNumber() const
{
    if (isInt())
        return static_cast<double>(std::get<qint64>(data_));
    if (!isDouble())
        throwWrongKind(*this, "number");
    return std::get<double>(data_);
}

QString ChannelValue::toString() const
{
    if (!isString())
        throwWrongKind(*this, "string");
    return std::get<QString>(data_);
}

ChannelList ChannelValue::toList() const
{
    if (!isList())
        throwWrongKind(*this, "list");
    return *std::get<ListData>(data_);
}

ChannelMap ChannelValue::toMap() const
{
    if (!isMap())
        throwWrongKind(*this, "map");
    return *std::get<MapData>(data_);
}

ChannelValue ChannelValue::value(const QString& key) const
{
    if (!isMap())
        throwWrongKind(*this, "map");
    return std::get<MapData>(data_)->value(key);
}

bool ChannelValue::contains(const QString& key) const
{
    if (!isMap())
        throwWrongKind(*this, "map");
    return std::get<MapData>(data_)->contains(key);
}

QString ChannelValue::toDebugString() const
{
    switch (kind()) {
    case Kind::null:
        return QStringLiteral("null");
    case Kind::boolean:
        return std::get<bool>(data_) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
        return QString::number(std::get<qint64>(data_));
    case Kind::floating:
        return doubleText(std::get<double>(data_));
    case Kind::string:
        return quoted(std::get<QString>(data_));
    case Kind::list: {
        QStringList items;
        for (const ChannelValue& item : *std::get<ListData>(data_))
            items.append(item.toDebugString());
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case Kind::map: {
        QStringList entries;
        for (const auto& [key, item] : *std::get<MapData>(data_))
            entries.append(quoted(key) + QStringLiteral(": ") + item.toDebugString());
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}

bool operator==(const ChannelValue& left, const ChannelValue& right)
{
    if (left.kind() != right.kind())
        return false;
    switch (left.kind()) {
    case ChannelValue::Kind::null:
        return true;
    case ChannelValue::Kind::boolean:
        return std::get<bool>(left.data_) == std::get<bool>(right.data_);
    case ChannelValue::Kind::integer:
        return std::get<qint64>(left.data_) == std::get<qint64>(right.data_);
    case ChannelValue::Kind::floating:
        return sameDouble(std::get<double>(left.data_), std::get<double>(right.data_));
    case ChannelValue::Kind::string:
        return std::get<QString>(left.data_) == std::get<QString>(right.data_);
    case ChannelValue::Kind::list: {
        const auto& leftList = std::get<ChannelValue::ListData>(left.data_);
        const auto& rightList = std::get<ChannelValue::ListData>(right.data_);
        return leftList == rightList || *leftList == *rightList;
    }
    case ChannelValue::Kind::map: {
        const auto& leftMap = std::get<ChannelValue::MapData>(left.data_);
        const auto& rightMap = std::get<ChannelValue::MapData>(right.data_);
        return leftMap == rightMap || *leftMap == *rightMap;
    }
    }
    return false;
}

ChannelMap::ChannelMap(std::initializer_list<Entry> entries)
{
    reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries)
        insert(entry.first, entry.second);
}

void ChannelMap::insert(const QString& key, ChannelValue value)
{
    const auto found = index_.constFind(key);
    if (found != index_.constEnd()) {
        entries_[*found].second = std::move(value);
        return;
    }
    index_.insert(key, entries_.size());
    entries_.append(Entry(key, std::move(value)));
}

ChannelValue ChannelMap::value(const QString& key) const
{
    const auto found = index_.constFind(key);
    return found == index_.constEnd() ? ChannelValue() : entries_.at(*found).second;
}

QStringList ChannelMap::keys() const
{
    QStringList keys;
    keys.reserve(entries_.size());
    for (const Entry& entry : entries_)
        keys.append(entry.first);
    return keys;
}

void ChannelMap::reserve(qsizetype size)
{
    entries_.reserve(size);
    index_.reserve(size);
}

QDebug operator<<(QDebug debug, const ChannelValue& value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << value.toDebugString();
    return debug;
}

void PrintTo(const ChannelValue& value, std::ostream* out)
{
    *out << value.toDebugString().toStdString();
}

} // namespace kelmora::engine
