#pragma once

#include <QObject>

namespace kelmora::engine {

// Joins the host's and the library's sides of every named channel.
class Messenger : public QObject {
    Q_OBJECT
public:
    explicit Messenger(QObject* parent = nullptr);
};

} // namespace kelmora::engine
