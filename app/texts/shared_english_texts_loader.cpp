#include "app/texts/shared_english_texts_loader.h"

#include "app/texts/shared_english_texts.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"

#include <optional>

namespace kelmora {

QCoro::Task<void> loadSharedEnglishTexts(QDir bundle)
{
    const QString path = bundle.filePath(QStringLiteral("assets/texts/shared_english_texts.arb"));
    std::optional<QByteArray> source;
    auto read = [&source, &path] { source = readWholeFileIfPresent(path); };
    co_await runFileWork(path, std::move(read));
    if (!source)
        throw FileError({.code = QStringLiteral("file_open_failed"),
                         .path = path,
                         .osMessage = QStringLiteral("No such file or directory")});
    installSharedEnglishTexts(SharedEnglishTexts::parse(*source));
}

} // namespace kelmora
