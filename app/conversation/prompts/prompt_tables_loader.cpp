#include "app/conversation/prompts/prompt_tables_loader.h"

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/tutor_catalog.h"
#include "base/file_error.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"

#include <optional>

namespace kelmora {

QCoro::Task<void> loadPromptTables(QDir bundle)
{
    PromptTables::Sources sources;
    for (const QString& name : PromptTables::fileNames()) {
        const QString path = bundle.filePath(QStringLiteral("assets/prompts/") + name);
        std::optional<QByteArray> source;
        auto read = [&source, &path] { source = readWholeFileIfPresent(path); };
        co_await runFileWork(path, std::move(read));
        if (!source)
            throw FileError({.code = QStringLiteral("file_open_failed"),
                             .path = path,
                             .osMessage = QStringLiteral("No such file or directory")});
        sources.insert(name, *source);
    }
    QStringList tutorIds;
    for (const Tutor& tutor : tutorCatalog())
        tutorIds.append(tutor.id);
    installPromptTables(PromptTables::parse(sources, tutorIds));
}

} // namespace kelmora
