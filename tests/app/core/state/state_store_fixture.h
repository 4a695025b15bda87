#pragma once

#include "app/core/state/application_state_store.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/task_probe.h"

#include <QList>

#include <gtest/gtest.h>

#include <ostream>

namespace kelmora {

inline void PrintTo(const ModelUsage& usage, std::ostream* out)
{
    *out << "ModelUsage{" << usage.cacheHitTokens << ", " << usage.cacheMissTokens << ", " << usage.completionTokens
         << ", " << usage.costUsd << ", " << usage.unpricedCalls << "}";
}

} // namespace kelmora

namespace kelmora::test {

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

    template<typename T>
    static QString failureOf(QCoro::Task<T> task)
    {
        auto started = TaskProbe(std::move(task));
        runPendingEvents();
        return started.failed() ? started.failureText() : QStringLiteral("<no failure>");
    }

    // The argument error the task failed with, if that is how it failed.
    template<typename T>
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

    ScriptedStateSaver disk;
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

} // namespace kelmora::test
