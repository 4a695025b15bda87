/*
 * Checks how the error reporter spreads an error to two places: the journal file and the quality
 * client. Most tests install a recording client, open the journal through initialize(), raise
 * errors and wait for the lines to reach the disk. Errors come in by direct calls or through the
 * detached error sink, which also receives what guarded event handlers throw. Several tests make
 * the client or the journal fail, to show that such a failure neither loses the line nor feeds
 * back into the reporter endlessly.
 */
#include "app/core/diagnostics/product_error_journal.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/diagnostics/quality_event.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "tests/support/file_lines.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace kelmora::test {
namespace {

// Keeps the events it is given and then runs an optional hook, which lets a test throw or report
// another error while the reporter is still busy with the first.
class RecordingQualitySink : public QualityEventSink {
public:
    void report(const QualityEvent& event) override
    {
        // Stored before the hook runs, so an event is counted even when the hook throws.
        events.append(event);
        if (onReport)
            onReport();
    }

    QList<QualityEvent> events;
    std::function<void()> onReport;
};

// Throws from its event handler on every event, as a broken widget might.
class ThrowingObject : public QObject {
public:
    void throwOnEvents(int count)
    {
        // postEvent only queues the event, and the queue takes ownership of it. Nothing is thrown
        // until the event loop runs in one of the waiting helpers.
        for (int event = 0; event < count; ++event)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // The exception has to be caught before it leaves the handler, since Qt does not support
        // exceptions passing through its event dispatch. The label given here turns up as the
        // line's stack_trace.
        runGuarded(QStringLiteral("throwing_object.event"), [] { throw StateError(QStringLiteral("Paint failed.")); });
        return true;
    }
};

std::exception_ptr stateError(const char* message)
{
    return std::make_exception_ptr(StateError(QString::fromUtf8(message)));
}

class ProductErrorReporterTest : public ::testing::Test {
protected:
    // Opens the journal. Errors recorded before this call get no line, not even afterwards.
    void initialize() { runCoroutine(reporter.initialize(clock)); }
    QList<QByteArray> lines() const { return fileLines(support.kelmoraFile(ProductErrorJournal::fileName)); }
    bool waitForLines(qsizetype count) const
    {
        // record() does not wait for its append, so the file is polled. The condition also holds
        // with more lines than asked for, which is why tests that need an exact number check the
        // size again.
        return waitUntil([&] { return lines().size() >= count; });
    }

    TemporaryAppSupport support;
    VirtualClock clock;
    RecordingQualitySink quality;
    ProductErrorReporter reporter;
};

TEST_F(ProductErrorReporterTest, BeforeTheJournalIsOpenErrorsOnlyReachTheQualityClient)
{
    reporter.installQualityClient(&quality);
    reporter.record(stateError("Early."));
    initialize();
    reporter.record(stateError("Later."));
    ASSERT_TRUE(waitForLines(1));
    // Gives a surplus line the chance to arrive before the exact count is checked.
    runPendingEvents();
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].contains(R"("error":"Later.")"));
    // Both errors reached the client, including the early one that the journal missed.
    EXPECT_EQ(quality.events.size(), 2);
}

TEST_F(ProductErrorReporterTest, UnhandledErrorsAreJournalledAndReported)
{
    reporter.installQualityClient(&quality);
    initialize();
    reporter.record(stateError("Navigator is disposed."), QStringLiteral("navigator.open"));
    // No stack text is passed, so the line must hold an empty stack_trace and still have the key.
    reporter.recordVisibleError(std::make_exception_ptr(FormatError(QStringLiteral("bad"))));
    ASSERT_TRUE(waitForLines(2));
    EXPECT_TRUE(lines()[0].contains(
        R"("event":"unhandled_exception","screen":"application_startup","last_public_action":"application_launch",)"
        R"("error_type":"StateError","error":"Navigator is disposed.","stack_trace":"navigator.open"})"));
    EXPECT_TRUE(lines()[1].contains(R"("event":"visible_error_widget")"));
    EXPECT_TRUE(lines()[1].contains(R"("stack_trace":"")"));
    ASSERT_EQ(quality.events.size(), 2);
    EXPECT_EQ(quality.events[0].kind, QualityEventKind::unhandledUiError);
    // The client receives the error's type as the name, not its message.
    EXPECT_EQ(quality.events[0].name, QStringLiteral("StateError"));
    EXPECT_EQ(quality.events[1].name, QStringLiteral("FormatError"));
}

TEST_F(ProductErrorReporterTest, HandledErrorIsJournalOnly)
{
    reporter.installQualityClient(&quality);
    initialize();
    reporter.recordHandled(stateError("voice_settings_open_failed"));
    ASSERT_TRUE(waitForLines(1));
    // For a handled error the message itself becomes the event name, in place of
    // unhandled_exception.
    EXPECT_TRUE(lines()[0].contains(R"("event":"voice_settings_open_failed")"));
    EXPECT_TRUE(quality.events.isEmpty());
}

TEST_F(ProductErrorReporterTest, LinesCarryTheCurrentScreenAndLastPublicAction)
{
    reporter.setLastPublicAction(QStringLiteral("lost-before-the-journal"));
    initialize();
    reporter.setScreen(QStringLiteral("uiLanguage"));
    // The setter hands back the action it was given.
    EXPECT_EQ(reporter.setLastPublicAction(QStringLiteral("ui-language-continue")),
              QStringLiteral("ui-language-continue"));
    reporter.setScreen(QStringLiteral("welcome"));
    reporter.record(stateError("x"));
    ASSERT_TRUE(waitForLines(1));
    // The action was set on the uiLanguage screen, but the line shows welcome: the screen is the
    // one current when the error is recorded.
    EXPECT_TRUE(lines()[0].contains(R"("screen":"welcome","last_public_action":"ui-language-continue")"));
    EXPECT_EQ(reporter.currentScreenName(), QStringLiteral("welcome"));
}

TEST_F(ProductErrorReporterTest, ScreenNameStartsWithTheInitialName)
{
    // The reporter has a screen name before initialize(), without needing a journal.
    EXPECT_EQ(reporter.currentScreenName(), QStringLiteral("application_startup"));
    reporter.setScreen(QStringLiteral("loadFailure"));
    EXPECT_EQ(reporter.currentScreenName(), QStringLiteral("loadFailure"));
}

TEST_F(ProductErrorReporterTest, PermissionRecoveryLine)
{
    // With no journal open the call still completes without an error and writes nothing.
    runCoroutine(reporter.recordPermissionRecovery({.category = QStringLiteral("microphone"),
                                                    .source = QStringLiteral("startup"),
                                                    .stage = QStringLiteral("microphone"),
                                                    .platformStatus = QStringLiteral("denied")}));
    EXPECT_TRUE(lines().isEmpty()); // no journal yet
    initialize();
    runCoroutine(reporter.recordPermissionRecovery({.category = QStringLiteral("microphone"),
                                                    .source = QStringLiteral("startup"),
                                                    .stage = QStringLiteral("microphone"),
                                                    .platformStatus = QStringLiteral("denied")}));
    // The task was awaited to its end, so the line is already on disk and no polling is needed.
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].contains(
        R"("event":"audio_permission_recovery","category":"microphone","macos_status":"denied","stage":"microphone","source":"startup"})"));
}

TEST_F(ProductErrorReporterTest, FailingQualityClientDoesNotStopTheLine)
{
    // Thrown from inside the client's report(), in the middle of recording; the journal line must
    // be written all the same.
    quality.onReport = [] { throw StateError(QStringLiteral("client broke")); };
    reporter.installQualityClient(&quality);
    initialize();
    reporter.record(stateError("x"));
    ASSERT_TRUE(waitForLines(1));
    runPendingEvents();
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(ProductErrorReporterTest, ErrorsRaisedWhileRecordingAreNotRecordedAgain)
{
    // From here on reportDetachedError leads back to this reporter, which makes the loop below
    // possible.
    reporter.installAsDetachedErrorSink();
    // Each report would raise another error, and recording that one would report again. The
    // reporter has to drop errors raised while it is recording, so one line and one event remain.
    quality.onReport = [] {
        reportDetachedError(std::make_exception_ptr(StateError(QStringLiteral("again"))), QStringLiteral("client"));
    };
    reporter.installQualityClient(&quality);
    initialize();
    reporter.record(stateError("x"));
    ASSERT_TRUE(waitForLines(1));
    runPendingEvents();
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(quality.events.size(), 1);
}

TEST_F(ProductErrorReporterTest, ExceptionsInQtEventHandlersAreRecordedOnceEach)
{
    reporter.installAsDetachedErrorSink();
    reporter.installQualityClient(&quality);
    initialize();
    ThrowingObject broken;
    broken.throwOnEvents(3);
    ASSERT_TRUE(waitForLines(3));
    runPendingEvents();
    // Three events give three lines: no exception is lost or recorded twice on its way through the
    // detached sink.
    ASSERT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines()[0].contains(R"("error":"Paint failed.","stack_trace":"throwing_object.event"})"));
}

TEST_F(ProductErrorReporterTest, UnwritableJournalNeverFeedsItsFailuresBack)
{
    reporter.installAsDetachedErrorSink();
    reporter.installQualityClient(&quality);
    initialize();
    // The journal is already open. Replacing its folder with a plain file makes each later append
    // fail, as the blocker stands where the folder would have to be created.
    ASSERT_TRUE(QDir(support.kelmoraFile(QString())).removeRecursively());
    QFile blocker(support.dataHome() + QStringLiteral("/Kelmora"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ThrowingObject broken;
    broken.throwOnEvents(3);
    runPendingEvents();
    // Give the failing appends time to come back; each must end on the console, not in the sink.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    // Three events for the three thrown errors. Had a failed append come back through the sink,
    // the client would have counted more.
    EXPECT_EQ(quality.events.size(), 3);
}

TEST_F(ProductErrorReporterTest, ALinkPlantedAtTheJournalIsNeverWrittenThroughAndReportedOnce)
{
    // The link's target is not created, so a write that followed the link would bring it into
    // being, and the check near the end would see it.
    const QString outside = support.dataHome() + QStringLiteral("/outside.txt");
    // The folder must exist before a link can be put inside it; initialize() comes only after the
    // link is in place.
    ASSERT_TRUE(QDir().mkpath(support.kelmoraFile(QString())));
    ASSERT_TRUE(QFile::link(outside, support.kelmoraFile(ProductErrorJournal::fileName)));
    reporter.installAsDetachedErrorSink();
    reporter.installQualityClient(&quality);
    initialize();

    ThrowingObject broken;
    broken.throwOnEvents(3);
    runPendingEvents();
    // The three errors and the one report of the skipped entries; nothing more comes back.
    ASSERT_TRUE(waitUntil([&] { return quality.events.size() >= 4; }));
    // The condition is never true, so this is a plain wait of 200 milliseconds in which a fifth
    // event could still show up.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(quality.events.size(), 4);
    EXPECT_FALSE(QFileInfo::exists(outside));
    // The link is left where it was, not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(support.kelmoraFile(ProductErrorJournal::fileName)).isSymLink());
}

} // namespace
} // namespace kelmora::test
