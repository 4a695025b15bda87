#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

class QDebug;

namespace kelmora::engine {

class ChannelValue;
class ChannelMap;
using ChannelList = QList<ChannelValue>;

// One value that crosses a channel: null, bool, 64-bit integer, double, text, list or
// string-keyed map. Integers and doubles stay distinct (5 is not 5.0). A plain value:
// copies are independent (lists and maps are shared until one side changes them).
//
//   ChannelValue{{"dialect", "us"}, {"attempt", 2}}   // a map, keys in this order
//   ChannelList{1, 2.5, "three"}                      // a list, converts to a value
//   ChannelValue{}                                    // null
class ChannelValue {
public:
    enum class Kind { null, boolean, integer, floating, string, list, map };

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) { }
    ChannelValue(bool value);
    // Any integer type; an unsigned value above the 64-bit signed range is an ArgumentError.
    template<std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) ChannelValue(Integer value);
    ChannelValue(double value);
    ChannelValue(const QString& value);
    ChannelValue(QString&& value);
    ChannelValue(const char* utf8);
    ChannelValue(const char16_t* utf16);
    ChannelValue(const void*) = delete; // a stray pointer must not become a bool
    ChannelValue(ChannelList list);
    ChannelValue(ChannelMap map);
    // A map from key-value pairs, in the order given.
    ChannelValue(std::initializer_list<std::pair<QString, ChannelValue>> entries);

    Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
    bool isNull() const noexcept { return kind() == Kind::null; }
    bool isBool() const noexcept { return kind() == Kind::boolean; }
    bool isInt() const noexcept { return kind() == Kind::integer; }
    bool isDouble() const noexcept { return kind() == Kind::floating; }
    // An integer or a double.
    bool isNumber() const noexcept { return isInt() || isDouble(); }
    bool isString() const noexcept { return kind() == Kind::string; }
    bool isList() const noexcept { return kind() == Kind::list; }
    bool isMap() const noexcept { return kind() == Kind::map; }

    // Each accessor requires its kind and throws a FormatError naming the value otherwise.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    // An integer or a double, as a double.
    double toNumber() const;
    QString toString() const;
    ChannelList toList() const;
    ChannelMap toMap() const;

    // Map lookup; the value must be a map. A missing key gives null.
    ChannelValue value(const QString& key) const;
    bool contains(const QString& key) const;

    // A readable form: null, true, 5, 5.0, "text", [1, 2], {"key": "value"}.
    QString toDebugString() const;

    // Equal kinds and equal contents; maps compare their keys in order. NaN equals NaN so that
    // every value equals its copy.
    friend bool operator==(const ChannelValue& left, const ChannelValue& right);

private:
    template<std::integral Integer>
    static qint64 checkedInteger(Integer value);
    [[noreturn]] static void rejectInteger(const QString& value);

    using ListData = std::shared_ptr<const ChannelList>;
    using MapData = std::shared_ptr<const ChannelMap>;
    std::variant<std::monostate, bool, qint64, double, QString, ListData, MapData> data_;
};

// A string-keyed map that keeps the order in which keys were first inserted; replacing the
// value of a key keeps its place.
class ChannelMap {
public:
    using Entry = std::pair<QString, ChannelValue>;
    using const_iterator = QList<Entry>::const_iterator;

    ChannelMap() = default;
    ChannelMap(std::initializer_list<Entry> entries);

    // Sets the key's value; a new key goes last, an existing key keeps its place.
    void insert(const QString& key, ChannelValue value);
    // The key's value, or null when the key is absent.
    ChannelValue value(const QString& key) const;
    bool contains(const QString& key) const { return index_.contains(key); }
    qsizetype size() const noexcept { return entries_.size(); }
    bool isEmpty() const noexcept { return entries_.isEmpty(); }
    QStringList keys() const;
    const_iterator begin() const { return entries_.cbegin(); }
    const_iterator end() const { return entries_.cend(); }
    void reserve(qsizetype size);

    friend bool operator==(const ChannelMap& left, const ChannelMap& right) { return left.entries_ == right.entries_; }

private:
    QList<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

template<std::integral Integer>
requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) ChannelValue::ChannelValue(Integer value)
    : data_(checkedInteger(value))
{
}

template<std::integral Integer>
qint64 ChannelValue::checkedInteger(Integer value)
{
    if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(qint64)) {
        if (value > static_cast<Integer>(std::numeric_limits<qint64>::max()))
            rejectInteger(QString::number(value));
    }
    return static_cast<qint64>(value);
}

QDebug operator<<(QDebug debug, const ChannelValue& value);
// GoogleTest prints values through this.
void PrintTo(const ChannelValue& value, std::ostream* out);

} // namespace kelmora::engine
