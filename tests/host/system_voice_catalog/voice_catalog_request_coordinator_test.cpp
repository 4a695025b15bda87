/*
 * These tests run the request coordinator alone, with reads passed in as plain functions and time
 * taken from a virtual clock. One holds a read past its deadline and checks that the late list is
 * neither answered nor cached. The other fills the cache first and checks which loads use it and
 * which replace it.
 */
#include "host/system_voice_catalog/voice_catalog_request_coordinator.h"
#include "tests/support/pending_events.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using OutcomeKind = VoiceCatalogRequestCoordinator::OutcomeKind;

// A read that waits until the test lets it end.
struct HeldRead {
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex and never set back, so a read that begins after release() passes
    // straight through.
    bool open = false;
    bool started = false;

    void release()
    {
        {
            // The flag changes under the lock so that a reader can't miss it between its check and
            // its sleep. The lock ends before the notification, so the woken reader doesn't find
            // it taken.
            const std::scoped_lock lock(mutex);
            open = true;
        }
        released.notify_all();
    }
    std::function<VoiceCatalogSnapshot()> reader(VoiceCatalogSnapshot snapshot)
    {
        // The reader keeps a pointer to this object, which therefore has to outlive the read.
        return [this, snapshot] {
            std::unique_lock lock(mutex);
            started = true;
            released.wait(lock, [this] { return open; });
            return snapshot;
        };
    }
};

TEST(VoiceCatalogRequestCoordinatorTest, AReadThatMissesItsDeadlineWithNothingCachedIsATimeoutWithoutCache)
{
    auto clock = std::make_shared<VirtualClock>();
    HeldRead held;
    {
        VoiceCatalogRequestCoordinator coordinator(clock);
        TaskProbe<VoiceCatalogRequestCoordinator::Outcome> load(
            coordinator.load(false, held.reader({engine::ChannelValue("late")})));
        clock->advance(5s);
        runPendingEvents();

        ASSERT_TRUE(load.succeeded());
        EXPECT_EQ(load.value().kind, OutcomeKind::timeoutWithoutCache);
        EXPECT_TRUE(load.value().voices.isEmpty());
        // The read ends while the coordinator still exists, which gives its list the chance to
        // reach the cache if it weren't dropped.
        held.release();
        waitUntil([] { return false; }, 50ms); // the late read ends meanwhile
        EXPECT_FALSE(coordinator.cached().has_value());
    }
}

TEST(VoiceCatalogRequestCoordinatorTest, ACachedListAnswersAtOnceUnlessARefreshIsForced)
{
    auto clock = std::make_shared<VirtualClock>();
    VoiceCatalogRequestCoordinator coordinator(clock);
    coordinator.warm([] { return VoiceCatalogSnapshot{engine::ChannelValue("start")}; });
    // A second warm-up changes nothing: the load below still gets "start".
    coordinator.warm([] { return VoiceCatalogSnapshot{engine::ChannelValue("again")}; });

    TaskProbe<VoiceCatalogRequestCoordinator::Outcome> cached(
        coordinator.load(false, [] { return VoiceCatalogSnapshot{}; }));
    // There is no wait here, because a load answered from the cache is finished as soon as it is
    // started.
    ASSERT_TRUE(cached.succeeded());
    EXPECT_EQ(cached.value().voices, VoiceCatalogSnapshot{engine::ChannelValue("start")});

    TaskProbe<VoiceCatalogRequestCoordinator::Outcome> fresh(
        coordinator.load(true, [] { return VoiceCatalogSnapshot{}; }));
    ASSERT_TRUE(waitUntil([&] { return fresh.isDone(); }));
    EXPECT_EQ(fresh.value().kind, OutcomeKind::snapshot);
    // An empty list is a result like any other: it replaces "start" and counts as cached, unlike
    // the missing value after a timeout.
    EXPECT_EQ(coordinator.cached(), VoiceCatalogSnapshot{});
}

} // namespace
} // namespace kelmora::host
