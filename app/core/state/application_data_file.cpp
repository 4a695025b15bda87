#include "app/core/state/application_data_file.h"

#include "app/core/state/application_data_codec.h"
#include "base/app_support_paths.h"
#include "base/atomic_file.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"

#include <malloc.h>
#include <simdjson.h>

#include <functional>
#include <optional>

namespace kelmora {

QString applicationDataFilePath()
{
    return kelmoraSupportDirectory() + QStringLiteral("/application-data.json");
}

QString personalApplicationDataFilePath()
{
    return kelmoraSupportDirectory() + QStringLiteral("/application-data.personal.json");
}

namespace {

// The staged read parses the file's text in place, reading a little past its end.
constexpr qsizetype stagedReadSpareBytes = qsizetype(simdjson::SIMDJSON_PADDING);

// The file's text and its parse are freed by now, but the allocator keeps their pages in the
// arenas of the threads that decoded it unless told: a large file would stay resident about twice
// over.
void returnFreedPages()
{
    malloc_trim(0);
}

} // namespace

QCoro::Task<StagedApplicationData> readApplicationDataStaged(QString path)
{
    std::optional<StagedApplicationData> staged;
    std::function<void()> read = [&staged, &path] {
        std::optional<QByteArray> bytes = readWholeFileIfPresent(path, stagedReadSpareBytes);
        staged = bytes ? decodeApplicationDataStaged(std::move(*bytes))
                       : StagedApplicationData{.state = ApplicationState::empty(), .heldTurns = nullptr};
        returnFreedPages();
    };
    co_await runFileWork(path, std::move(read));
    co_return std::move(*staged);
}

QCoro::Task<void> checkHeldTurns(QString path, std::shared_ptr<const HeldTurnsCheck> heldTurns)
{
    std::function<void()> check = [&heldTurns, &path] {
        try {
            heldTurns->run();
        } catch (...) {
            // The file is unchanged until this check passes (saves come after it), so reading it
            // whole names the damage as a start that read it whole would.
            if (const std::optional<QByteArray> bytes = readWholeFileIfPresent(path))
                decodeApplicationData(*bytes);
            throw;
        }
        returnFreedPages();
    };
    co_await runFileWork(path, std::move(check));
}

QCoro::Task<ApplicationState> loadApplicationData(QString path)
{
    StagedApplicationData staged = co_await readApplicationDataStaged(path);
    if (staged.heldTurns)
        co_await checkHeldTurns(path, staged.heldTurns);
    co_return std::move(staged.state);
}

QCoro::Task<void> saveApplicationData(QString path, ApplicationState state)
{
    std::function<void()> write = [&state, &path] { replaceFileAtomically(path, applicationDataBytes(state)); };
    co_await runFileWork(path, std::move(write));
}

QCoro::Task<void> saveApplicationData(QString path, ApplicationState state,
                                      std::shared_ptr<EncodedConversations> conversations)
{
    std::function<void()> write = [&state, &path, &conversations] {
        const ApplicationDataPieces pieces = applicationDataPieces(state, *conversations);
        replaceFileAtomically(path, pieces.pieces);
    };
    co_await runFileWork(path, std::move(write));
}

} // namespace kelmora
