#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace kelmora {

// A map from text keys that keeps insertion order: replacing the value of a key keeps its
// place, a removed key that is added again goes to the end. Copies are cheap (implicitly
// shared), so states can hand their maps out without copying them.
template<typename V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const auto& [key, value] : entries)
            insertOrAssign(key, value);
    }

    qsizetype size() const noexcept { return entries_.size(); }
    bool isEmpty() const noexcept { return entries_.isEmpty(); }
    const_iterator begin() const noexcept { return entries_.cbegin(); }
    const_iterator end() const noexcept { return entries_.cend(); }

    bool contains(const QString& key) const { return indexOf(key) >= 0; }

    // The value of the key, or nullptr when the key is absent.
    const V* find(const QString& key) const
    {
        const qsizetype index = indexOf(key);
        return index < 0 ? nullptr : &entries_.at(index).second;
    }

    QStringList keys() const
    {
        QStringList result;
        result.reserve(entries_.size());
        for (const auto& entry : entries_)
            result.append(entry.first);
        return result;
    }

    void insertOrAssign(const QString& key, V value)
    {
        const qsizetype index = indexOf(key);
        if (index >= 0) {
            entries_[index].second = std::move(value);
            return;
        }
        entries_.append(Entry(key, std::move(value)));
        if (entries_.size() == linearSearchLimit + 1)
            rebuildIndex();
        else if (entries_.size() > linearSearchLimit)
            index_.insert(key, entries_.size() - 1);
    }

    bool remove(const QString& key)
    {
        const qsizetype index = indexOf(key);
        if (index < 0)
            return false;
        entries_.removeAt(index);
        rebuildIndex();
        return true;
    }

    // The same map with the key set, for building copies of immutable values.
    OrderedMap with(const QString& key, V value) const
    {
        OrderedMap copy = *this;
        copy.insertOrAssign(key, std::move(value));
        return copy;
    }

private:
    // Small maps (most of them) are searched directly; a hash is kept only for larger ones.
    static constexpr qsizetype linearSearchLimit = 16;

    qsizetype indexOf(const QString& key) const
    {
        if (!index_.isEmpty())
            return index_.value(key, -1);
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_.at(i).first == key)
                return i;
        }
        return -1;
    }

    void rebuildIndex()
    {
        index_.clear();
        if (entries_.size() <= linearSearchLimit)
            return;
        for (qsizetype i = 0; i < entries_.size(); ++i)
            index_.insert(entries_.at(i).first, i);
    }

    QList<Entry> entries_;
    QHash<QString, qsizetype> index_;
};

} // namespace kelmora
