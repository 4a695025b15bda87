#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace kelmora::test {

// An application-support folder of the test's own: points XDG_DATA_HOME at a fresh temporary
// folder for the object's life, then restores the previous value (or its absence) and removes
// the folder. kelmoraSupportDirectory() is then dataHome() + "/Kelmora", not yet created.
class TemporaryAppSupport {
public:
    TemporaryAppSupport();
    ~TemporaryAppSupport();
    TemporaryAppSupport(const TemporaryAppSupport&) = delete;
    TemporaryAppSupport& operator=(const TemporaryAppSupport&) = delete;

    QString dataHome() const;
    // A file inside <data home>/Kelmora.
    QString kelmoraFile(const QString& name) const;

private:
    QTemporaryDir folder_;
    std::optional<QByteArray> previousDataHome_;
};

} // namespace kelmora::test
