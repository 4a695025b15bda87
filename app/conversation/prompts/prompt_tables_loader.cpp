/*
 * Reads and parses the prompt files on a thread-pool worker, then gives the same future both to
 * the process-wide installer and to the awaiting caller. A failure travels inside the result as a
 * stored exception and is thrown again only on the caller's side.
 */
#include "app/conversation/prompts/prompt_tables_loader.h"

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/tutor_catalog.h"
#include "base/file_read.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

namespace kelmora {

namespace {

PromptTablesLoad readAndParse(const QDir& bundle, const QStringList& tutorIds)
{
    PromptTablesLoad load;
    try {
        PromptTables::Sources sources;
        for (const QString& name : PromptTables::fileNames())
            sources.insert(name, readRequiredFileHere(bundle.filePath(QStringLiteral("assets/prompts/") + name)));
        load.tables = std::make_shared<const PromptTables>(PromptTables::parse(sources, tutorIds));
    } catch (...) {
        // Kept as a value, so the future finishes normally and whoever holds it can examine the
        // failure.
        load.failure = std::current_exception();
    }
    // The files' text and their parse are freed by now, but the allocator keeps their pages in
    // this worker's arena unless told.
    malloc_trim(0);
    return load;
}

} // namespace

QCoro::Task<void> loadPromptTables(QDir bundle)
{
    QStringList tutorIds;
    for (const Tutor& tutor : tutorCatalog())
        tutorIds.append(tutor.id);
    QFuture<PromptTablesLoad> loading = QtConcurrent::run(
        [bundle = std::move(bundle), tutorIds = std::move(tutorIds)] { return readAndParse(bundle, tutorIds); });
    // Comes before the await, so the pending load is already registered while the worker still
    // runs.
    installPromptTablesLoad(loading);
    const PromptTablesLoad load = co_await loading;
    if (load.failure)
        std::rethrow_exception(load.failure);
}

} // namespace kelmora
