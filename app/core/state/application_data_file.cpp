#include "app/core/state/application_data_file.h"

#include "app/core/state/application_data_codec.h"
#include "base/app_support_paths.h"
#include "base/atomic_file.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"

#include <malloc.h>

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

QCoro::Task<ApplicationState> loadApplicationData(QString path)
{
    std::optional<ApplicationState> state;
    std::function<void()> read = [&state, &path] {
        std::optional<QByteArray> bytes = readWholeFileIfPresent(path);
        state = bytes ? decodeApplicationDataReleasing(std::move(*bytes)) : ApplicationState::empty();
        // The file's text and its parse are freed by now, but the allocator keeps their pages in
        // the arenas of the threads that decoded it unless told: a large file would stay resident
        // about twice over.
        malloc_trim(0);
    };
    co_await runFileWork(path, std::move(read));
    co_return std::move(*state);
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
