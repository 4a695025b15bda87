#include "fuzz/fuzzed_file.h"
#include "host/platform/user_defaults/linux_user_defaults.h"
#include "tests/support/run_coroutine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// Any bytes as "user-defaults.json" read as the application's languages or none, never an
// exception; languages that were read are saved to a file that reads back as the same languages.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    using namespace kelmora::test;
    static const QTemporaryDir folder;
    static const QString read = folder.filePath(QStringLiteral("read/user-defaults.json"));
    static const QString saved = folder.filePath(QStringLiteral("saved/user-defaults.json"));
    static const bool made = QDir().mkpath(folder.filePath(QStringLiteral("read")));
    if (!made)
        __builtin_trap();
    writeFuzzedFile(read, QByteArrayView(data, qsizetype(size)));

    platform::LinuxUserDefaults defaults({}, read);
    const std::optional<QStringList> languages = runCoroutine(defaults.applicationLanguages());
    if (!languages)
        return 0;
    platform::LinuxUserDefaults saving({}, saved);
    runCoroutine(saving.saveApplicationLanguages(*languages));
    if (runCoroutine(saving.applicationLanguages()) != languages)
        __builtin_trap();
    return 0;
}
