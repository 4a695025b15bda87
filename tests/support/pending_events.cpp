#include "tests/support/pending_events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

namespace kelmora::test {

void runPendingEvents()
{
    // Bounded, so that a source that is always ready cannot hang a test.
    constexpr int maximumRounds = 100000;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < maximumRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

} // namespace kelmora::test
