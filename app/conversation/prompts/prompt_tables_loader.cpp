#include "app/conversation/prompts/prompt_tables_loader.h"

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/tutor_catalog.h"
#include "base/file_read.h"

namespace kelmora {

QCoro::Task<void> loadPromptTables(QDir bundle)
{
    PromptTables::Sources sources;
    for (const QString& name : PromptTables::fileNames()) {
        const QString path = bundle.filePath(QStringLiteral("assets/prompts/") + name);
        QByteArray source = co_await readRequiredFile(path);
        sources.insert(name, std::move(source));
    }
    QStringList tutorIds;
    for (const Tutor& tutor : tutorCatalog())
        tutorIds.append(tutor.id);
    installPromptTables(PromptTables::parse(sources, tutorIds));
}

} // namespace kelmora
