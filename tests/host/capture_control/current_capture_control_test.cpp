/*
 * Drives the capture control through its folder and through the diagnostics channel at once. A
 * test writes request.json, the control finds it on a tick of the virtual clock and forwards it to
 * the library as captureCurrent, and the library's result comes back through captureCurrentReady
 * and lands in ready.json. Each step leaves a line in events.jsonl, which the tests read to check
 * the order. Nothing is forwarded until the library has announced that its side is ready.
 */
#include "base/json.h"
#include "engine/channel_names.h"
#include "engine/method_channel.h"
#include "host/capture_control/current_capture_control.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

const QString diagnostics = channels::diagnostics::channel;

// The host started with the capture control on a temporary folder, and the library's side of
// kelmora/diagnostics recording every "captureCurrent" it receives.
class CurrentCaptureControlTest : public HostChannelsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Plays the library's side. It answers null to whatever arrives and keeps only the
        // arguments of captureCurrent, so captureCalls counts forwarded requests.
        library.setHandler([this](engine::MethodCall call) -> QCoro::Task<engine::ChannelValue> {
            if (call.method == channels::diagnostics::captureCurrent)
                captureCalls.push_back(call.arguments);
            co_return engine::ChannelValue{};
        });
        install({QStringLiteral("--capture-current-control=") + folder.path()});
    }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Truncates, so that a shorter request leaves no tail of the one before. The file is closed on
    // return, which puts the whole content on disk before the test lets the next poll happen.
    void writeRequest(const QByteArray& content)
    {
        QFile request(file(QStringLiteral("request.json")));
        ASSERT_TRUE(request.open(QIODevice::WriteOnly | QIODevice::Truncate));
        request.write(content);
    }

    // The events logged so far, as {"event", "state", "request_id"} texts.
    std::vector<json::Json> events() const
    {
        std::vector<json::Json> lines;
        QFile log(file(QStringLiteral("events.jsonl")));
        // A log that cannot be opened, for instance because nothing has been written yet, counts
        // as no events, so callers can wait for the number of lines to grow.
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        // A log ending in a line break gives an empty last piece after the split, and decoding
        // that would fail.
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                lines.push_back(json::decode(line));
        return lines;
    }

    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const json::Json& line : events())
            names.push_back(line.at("event").get<std::string>());
        return names;
    }

    // Lets the virtual clock tick `ticks` polls and the file work of each finish.
    void pollTimes(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick) {
            platform.clock->advance(CurrentCaptureControl::pollInterval);
            // The condition is never true, so this waits the full 20 ms. The virtual clock only
            // triggers the poll; the file work it starts needs real time and a running event loop.
            // Three ticks therefore take about 60 ms.
            waitUntil([] { return false; }, 20ms);
        }
    }

    // Until this call has been made, the control keeps a request waiting.
    void announce() { EXPECT_EQ(call(diagnostics, channels::diagnostics::captureCurrentBridgeReady), true); }

    QTemporaryDir folder;
    // Shares the messenger and the channel name with the host, so it can both receive
    // captureCurrent and call the host's own methods.
    engine::MethodChannel library{messenger, diagnostics};
    std::vector<engine::ChannelValue> captureCalls;
};

TEST_F(CurrentCaptureControlTest, ARequestWaitingBeforeTheAnnouncementIsForwardedOnceRightAfterIt)
{
    writeRequest(R"({"request_id": 3, "action": "capture_current", "capture_scenario_id": "setup-home"})");
    // Several polls see the request before the announcement, and none of them may forward it.
    pollTimes(3);
    EXPECT_TRUE(captureCalls.empty());

    announce();
    // The clock is not advanced here, so the request has to be forwarded by the announcement
    // itself and not by a later poll.
    ASSERT_TRUE(waitUntil([&] { return captureCalls.size() == 1; }));
    // The action only decides whether the request is accepted; it is not passed on to the library.
    EXPECT_EQ(captureCalls.front(), (engine::ChannelValue{{"request_id", 3}, {"capture_scenario_id", "setup-home"}}));
    pollTimes(3);
    EXPECT_EQ(captureCalls.size(), 1u) << "a request left in place is forwarded once";
    // The log may be written later than the call is received, so the lines are waited for and not
    // read at once.
    ASSERT_TRUE(waitUntil([&] { return eventNames().size() >= 3; }));
    EXPECT_EQ(eventNames(),
              (std::vector<std::string>{"native_control_installed", "app_capture_handler_ready",
                                        "native_current_capture_dispatched"}));
    EXPECT_EQ(events().back().at("request_id"), 3);
}

TEST_F(CurrentCaptureControlTest, ANewIdIsForwardedAgainAndAnEmptyScenarioIsLeftOut)
{
    announce();
    writeRequest(R"({"request_id": 1, "action": "capture_current", "capture_scenario_id": ""})");
    // Polls inside the condition, one tick for each attempt, because a single tick may come before
    // the file work is done.
    ASSERT_TRUE(waitUntil([&] {
        pollTimes(1);
        return captureCalls.size() == 1;
    }));
    // An empty scenario is dropped, so the library gets the same arguments as for a request that
    // never named one.
    EXPECT_EQ(captureCalls[0], (engine::ChannelValue{{"request_id", 1}}));
    writeRequest(R"({"request_id": 2, "action": "capture_current"})");
    ASSERT_TRUE(waitUntil([&] {
        pollTimes(1);
        return captureCalls.size() == 2;
    }));
    // Id 1 was forwarded earlier, but id 2 came in between. It goes out again, so a request is
    // held back only when it repeats the latest id, not any id ever seen.
    writeRequest(R"({"request_id": 1, "action": "capture_current"})");
    ASSERT_TRUE(waitUntil([&] {
        pollTimes(1);
        return captureCalls.size() == 3;
    }));
}

TEST_F(CurrentCaptureControlTest, MalformedRequestsAreIgnoredSilentlyAndAWrongActionIsRejectedAtEveryPoll)
{
    announce();
    // In turn: text that is not JSON, JSON that is not an object, an id given as text, and an id
    // written as 7.0. The last two show that the id has to be a JSON integer; a number of equal
    // value is not enough.
    for (const QByteArray& content :
         {QByteArray("{not json"), QByteArray("[1]"), QByteArray(R"({"request_id": "7", "action": "capture_current"})"),
          QByteArray(R"({"request_id": 7.0, "action": "capture_current"})")}) {
        writeRequest(content);
        pollTimes(2);
    }
    EXPECT_TRUE(captureCalls.empty());
    // Only the two opening events are there: a malformed request leaves no trace in the log.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"native_control_installed", "app_capture_handler_ready"}));

    writeRequest(R"({"request_id": 7, "action": "capture_everything"})");
    pollTimes(4);
    // Two opening events and at least three rejections make five lines. A rejection logged once
    // per id would stop at three, so this proves that the rejection is repeated. Four polls could
    // give six lines; five leaves room for a slow one.
    ASSERT_TRUE(waitUntil([&] { return eventNames().size() >= 5; }));
    const std::vector<json::Json> lines = events();
    EXPECT_EQ(lines.back(), (json::Json{{"event", "native_request_rejected"}, {"request_id", 7}}));
    EXPECT_TRUE(captureCalls.empty());
}

TEST_F(CurrentCaptureControlTest, AResultForTheForwardedRequestReplacesReadyAndOthersAreRejected)
{
    announce();
    writeRequest(R"({"request_id": 5, "action": "capture_current"})");
    ASSERT_TRUE(waitUntil([&] {
        pollTimes(1);
        return captureCalls.size() == 1;
    }));

    const auto readyCall = [&](engine::ChannelValue arguments) {
        return call(diagnostics, channels::diagnostics::captureCurrentReady, std::move(arguments));
    };
    // Three ways to be refused: an id other than the forwarded 5, a state that is not text, and
    // arguments that are not a map.
    EXPECT_EQ(readyCall(engine::ChannelValue{{"state", "ready"}, {"request_id", 4}}), false);
    EXPECT_EQ(readyCall(engine::ChannelValue{{"state", 1}, {"request_id", 5}}), false);
    EXPECT_EQ(readyCall(engine::ChannelValue("ready")), false);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("ready.json"))));

    // The second result has the same id and is accepted too. Comparing the whole decoded file
    // shows that it replaces the first result and is not appended to it.
    for (const char* state : {"ready", "again"}) {
        const engine::ChannelValue result{{"state", state}, {"request_id", 5}, {"png_base64", "iVBORw0KGgo="}};
        EXPECT_EQ(readyCall(result), true);
        QFile ready(file(QStringLiteral("ready.json")));
        ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
        EXPECT_EQ(json::decode(ready.readAll()),
                  (json::Json{{"state", state}, {"request_id", 5}, {"png_base64", "iVBORw0KGgo="}}));
    }
    // The ten lines are: installed, handler ready and dispatched (0 to 2), three rejections (3 to
    // 5), then received and written for "ready" (6, 7) and for "again" (8, 9).
    ASSERT_TRUE(waitUntil([&] { return eventNames().size() >= 10; }));
    const std::vector<json::Json> lines = events();
    // A rejection carries neither state nor id, since the refused arguments may hold nothing
    // usable.
    EXPECT_EQ(lines[3], (json::Json{{"event", "native_ready_rejected"}}));
    // The state and the id are logged, but the image is not; it goes only into ready.json.
    EXPECT_EQ(lines[6], (json::Json{{"event", "native_ready_received"}, {"state", "ready"}, {"request_id", 5}}));
    EXPECT_EQ(lines[7], (json::Json{{"event", "native_ready_written"}, {"state", "ready"}, {"request_id", 5}}));
    EXPECT_EQ(lines[9], (json::Json{{"event", "native_ready_written"}, {"state", "again"}, {"request_id", 5}}));
}

TEST_F(CurrentCaptureControlTest, AResultBeforeAnyRequestIsRejected)
{
    // Well formed, but no request has been forwarded that its id could match.
    EXPECT_EQ(call(diagnostics, channels::diagnostics::captureCurrentReady,
                   engine::ChannelValue{{"state", "ready"}, {"request_id", 1}}),
              false);
    ASSERT_TRUE(waitUntil([&] { return eventNames().size() == 2; }));
    EXPECT_EQ(eventNames().back(), "native_ready_rejected");
}

TEST(CurrentCaptureControlSwitch, TheFirstNonEmptyFolderIsMadeAbsoluteAndAnEmptyOneCountsAsNone)
{
    const auto clock = std::make_shared<VirtualClock>();
    const auto controlOf = [&](QStringList arguments) {
        // The command line expects the program's name first, as in argv.
        arguments.prepend(QStringLiteral("kelmora"));
        return CurrentCaptureControl::fromCommandLine(CommandLine(arguments), clock);
    };
    EXPECT_EQ(controlOf({}), nullptr);
    EXPECT_EQ(controlOf({"--capture-current-control="}), nullptr);
    // With two folders given, the first one wins.
    const auto first = controlOf({"--capture-current-control=/tmp/first", "--capture-current-control=/tmp/second"});
    EXPECT_EQ(first->directory(), QStringLiteral("/tmp/first"));
    // A relative folder is resolved against the folder the process runs in.
    EXPECT_EQ(controlOf({"--capture-current-control=relative/run"})->directory(),
              QDir::current().absoluteFilePath(QStringLiteral("relative/run")));
}

TEST(CurrentCaptureControlWithoutSwitch, ReadyAnswersFalseAndTheAnnouncementTrue)
{
    // Declared before the delegate and so destroyed after it: the handlers registered below never
    // outlive the messenger.
    engine::Messenger messenger;
    ScriptedPlatform platform;
    AppDelegate delegate(CommandLine({QStringLiteral("kelmora")}), platform.services());
    delegate.installDiagnosticsHandler(messenger);
    const engine::MethodChannel library(messenger, diagnostics);
    EXPECT_EQ(runCoroutine(library.invoke(channels::diagnostics::captureCurrentBridgeReady)), true);
    // The result is well formed, yet without a control there is no folder to write it to, so it is
    // refused. The announcement is confirmed all the same.
    EXPECT_EQ(runCoroutine(library.invoke(channels::diagnostics::captureCurrentReady,
                                          engine::ChannelValue{{"state", "ready"}, {"request_id", 1}})),
              false);
}

} // namespace
} // namespace kelmora::host
