// Scales the application's icon into the hicolor theme's sizes: icon_sizes <picture> <folder>
// <file name> <size>..., writing <folder>/<size>/<file name> for each size.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The program name counts as argv[0], so one size makes five entries.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <picture> <folder> <file name> <size>...\n", argv[0]);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString fileName = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&isNumber);
        const QString path = folder.filePath(QString::number(size) + QLatin1Char('/') + fileName);
        // The order matters: a size such as "48px" or "0" stops here before a folder is made for
        // it, and the folder must exist before save runs. A picture that is not square keeps its
        // shape, so 200 by 100 at size 64 becomes 64 by 32.
        if (!isNumber || size <= 0 || !QDir().mkpath(QFileInfo(path).path())
            || !picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(path)) {
            // Icons of the sizes before the failing one stay on disk.
            std::fprintf(stderr, "%s: cannot write the %s pixel icon\n", argv[0], argv[i]);
            return 1;
        }
    }
    return 0;
}
