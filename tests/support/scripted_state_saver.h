#pragma once

#include "app/core/state/application_state_store.h"
#include "base/file_error.h"
#include "base/shared_completion.h"
#include "tests/support/pending_events.h"

#include <QList>

#include <deque>
#include <stdexcept>

namespace kelmora::test {

// The store's saver as a test drives it: every state handed to it is kept; saves succeed at once,
// or, while holding, wait until the test settles them one by one in order.
class ScriptedStateSaver {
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
        return FileError({.code = QStringLiteral("file_write_failed"),
                          .path = QStringLiteral("application-data.json.next"),
                          .osMessage = QStringLiteral("No space left on device")});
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

} // namespace kelmora::test
