#pragma once

#include "app/core/application_state_store.h"
#include "app/core/file_error.h"
#include "app/core/shared_completion.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/task_probe.h"

#include <QList>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

namespace kelmora {

inline void PrintTo(const ModelUsage& usage, std::ostream* out)
{
    *out << "ModelUsage{" << usage.cacheHitTokens << ", " << usage.cacheMissTokens << ", " << usage.completionTokens
         << ", " << usage.costUsd << ", " << usage.unpricedCalls << "}";
}

namespace test {

// The store's saver as a test drives it: every state handed to it is kept; saves succeed at once,
// or, while holding, wait until the test settles them one by one in order.
class ScriptedSaver {
public:
    ApplicationStateStore::Saver saver()
    {
        return [this](ApplicationState state) { return save(std::move(state)); };
    }

    void hold(bool holding = true) { holding_ = holding; }
    // Saves started from now on fail at once with a disk error (or stop failing).
    void failEverySave(bool failing = true) { failing_ = failing; }

    const QList<ApplicationState>& states() const { return states_; }
    qsizetype count() const { return states_.size(); }
    const ApplicationState& last() const { return states_.back(); }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }

    // Settles the oldest waiting save, then lets the event loop run what follows from it.
    void succeedOldest()
    {
        takeOldest().complete();
        runPendingEvents();
    }
    void failOldest()
    {
        takeOldest().fail(std::make_exception_ptr(diskFull()));
        runPendingEvents();
    }

    static FileError diskFull()
    {
        return FileError(QStringLiteral("file_write_failed"), QStringLiteral("application-data.json.next"),
                         QStringLiteral("No space left on device"));
    }

private:
    QCoro::Task<void> save(ApplicationState state)
    {
        states_.append(std::move(state));
        if (failing_)
            throw diskFull();
        if (!holding_)
            co_return;
        SharedCompletion<void> settled;
        waiting_.push_back(settled);
        co_await settled;
    }

    SharedCompletion<void> takeOldest()
    {
        if (waiting_.empty())
            throw std::logic_error("No save is waiting");
        SharedCompletion<void> oldest = waiting_.front();
        waiting_.pop_front();
        return oldest;
    }

    bool holding_ = false;
    bool failing_ = false;
    QList<ApplicationState> states_;
    std::deque<SharedCompletion<void>> waiting_;
};

// What a listener saw at one notification.
struct Notification {
    bool isLoading;
    bool isSaving;
    bool hasData;
};

// A store loaded with a given state, its scripted saver and the notifications it sent.
class StateStoreTest : public ::testing::Test {
protected:
    void open(const ApplicationState& initial = ApplicationState::empty())
    {
        createStore([initial]() -> QCoro::Task<ApplicationState> { co_return initial; });
        runCoroutine(store->load());
        notifications.clear();
    }

    void createStore(ApplicationStateStore::Loader loader)
    {
        store = std::make_unique<ApplicationStateStore>(std::move(loader), disk.saver());
        QObject::connect(store.get(), &ApplicationStateStore::changed, [this] {
            notifications.append({store->isLoading(), store->isSaving(), store->data().has_value()});
        });
    }

    ApplicationState current() const { return *store->data(); }

    template <typename T>
    static QString failureOf(QCoro::Task<T> task)
    {
        auto started = TaskProbe(std::move(task));
        runPendingEvents();
        return started.failed() ? started.failureText() : QStringLiteral("<no failure>");
    }

    // The argument error the task failed with, if that is how it failed.
    template <typename T>
    static std::optional<ArgumentError> argumentErrorOf(QCoro::Task<T> task)
    {
        auto started = TaskProbe(std::move(task));
        runPendingEvents();
        try {
            if (started.failure())
                std::rethrow_exception(started.failure());
        } catch (const ArgumentError& error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }

    ScriptedSaver disk;
    std::unique_ptr<ApplicationStateStore> store;
    QList<Notification> notifications;
};

// Building blocks of states.

inline ModelUsage usage(qint64 cacheMissTokens, double costUsd = 0.0)
{
    return ModelUsage{.cacheMissTokens = cacheMissTokens, .costUsd = costUsd};
}

inline TutorReply reply(const QString& text = QStringLiteral("Hello!"))
{
    return TutorReply{.reply = text};
}

inline TutorReply correctedReply(const QString& form = QStringLiteral("I went home."),
                                 std::optional<QString> explanation = QStringLiteral("Czas przeszły."))
{
    TutorReply corrected = reply(QStringLiteral("Nice!"));
    corrected.correctionKind = CorrectionKind::grammar;
    corrected.correctionEnglishForm = form;
    corrected.correctionExplanation = std::move(explanation);
    return corrected;
}

inline ConversationTurn exchange(const QString& id, const TutorReply& tutorReply = reply())
{
    return ConversationTurn{.id = id, .userMessage = QStringLiteral("message of ") + id, .tutorReply = tutorReply};
}

inline ConversationTurn marker(const QString& id)
{
    return ConversationTurn::dialectChangeMarker(id, QStringLiteral("Switched dialect"));
}

inline UserConfiguration configuration(EnglishDialect dialect = EnglishDialect::us)
{
    return UserConfiguration{.currentEnglishDialect = dialect};
}

inline ConversationLedger ledger(const ConversationLedger::Values& values)
{
    return ConversationLedger(values);
}

} // namespace test
} // namespace kelmora
