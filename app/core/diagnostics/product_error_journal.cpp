#include "app/core/diagnostics/product_error_journal.h"

#include "base/app_support_paths.h"
#include "base/clock.h"

namespace kelmora {

namespace {

std::string utf8(const QString& text)
{
    return json::toUtf8(text);
}

} // namespace

ProductErrorJournal::ProductErrorJournal(QString path, const Clock& clock)
    : journal_(std::move(path))
    , clock_(&clock)
{
}

QCoro::Task<std::shared_ptr<ProductErrorJournal>> ProductErrorJournal::openInSupportFolder(const Clock& clock)
{
    auto journal = std::make_shared<ProductErrorJournal>(kelmoraSupportDirectory() + u'/' + fileName, clock);
    auto creating = journal->journal_.createFile();
    co_await std::move(creating);
    co_return journal;
}

QString ProductErrorJournal::timestampText(const QDateTime& time)
{
    // Microseconds would follow the milliseconds when not zero; the clock has none.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QCoro::Task<void> ProductErrorJournal::record(const ErrorDescription& error, const QString& event)
{
    json::Json line = json::Json::object();
    line["occurred_at_utc"] = utf8(timestampText(clock_->now()));
    line["event"] = utf8(event);
    line["screen"] = utf8(screen_);
    line["last_public_action"] = utf8(lastPublicAction_);
    line["error_type"] = utf8(error.errorType);
    line["error"] = utf8(error.error);
    line["stack_trace"] = utf8(error.stackTrace);
    // Encoded before append() returns: the journal may be gone by the time the line is written.
    return journal_.append(line);
}

QCoro::Task<void> ProductErrorJournal::recordPermissionRecovery(const PermissionRecoveryRecord& record)
{
    json::Json line = json::Json::object();
    line["occurred_at_utc"] = utf8(timestampText(clock_->now()));
    line["event"] = utf8(permissionRecoveryEvent);
    line["category"] = utf8(record.category);
    line["macos_status"] = utf8(record.platformStatus);
    line["stage"] = utf8(record.stage);
    line["source"] = utf8(record.source);
    return journal_.append(line);
}

} // namespace kelmora
