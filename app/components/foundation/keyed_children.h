#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

namespace kelmora::ui {

// Keeps one widget per key across rebuilds of a list (history turns, voice rows): a key that
// stays keeps its widget, a new key gets a new one, a key that went takes its widget away.
template<class Key, class Widget>
class KeyedChildren {
public:
    using Factory = std::function<Widget*(const Key& key)>;

    explicit KeyedChildren(Factory make)
        : make_(std::move(make))
    {
    }

    // The widgets of the keys, in the keys' order; the caller places them.
    QList<Widget*> reconcile(const QList<Key>& keys)
    {
        QHash<Key, QPointer<Widget>> kept;
        QList<Widget*> ordered;
        for (const Key& key : keys) {
            if (kept.contains(key))
                continue;
            QPointer<Widget> widget = widgets_.take(key);
            if (!widget)
                widget = make_(key);
            kept.insert(key, widget);
            ordered.append(widget);
        }
        for (const QPointer<Widget>& gone : std::as_const(widgets_)) {
            if (gone)
                gone->deleteLater();
        }
        widgets_ = std::move(kept);
        return ordered;
    }

    Widget* find(const Key& key) const { return widgets_.value(key); }
    qsizetype size() const { return widgets_.size(); }

private:
    Factory make_;
    QHash<Key, QPointer<Widget>> widgets_;
};

} // namespace kelmora::ui
