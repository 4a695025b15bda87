#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace kelmora::test {

// A temporary folder with the few file reads and writes the file tests arrange and check.
class FileTestFolder {
public:
    FileTestFolder() { EXPECT_TRUE(folder_.isValid()); }

    QString path(const QString& relative) const { return folder_.filePath(relative); }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void makeFolder(const QString& relative) const { QDir().mkpath(path(relative)); }

    // The file's bytes, or nothing when there is no such file.
    std::optional<QByteArray> read(const QString& relative) const
    {
        QFile file(path(relative));
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

private:
    QTemporaryDir folder_;
};

} // namespace kelmora::test
