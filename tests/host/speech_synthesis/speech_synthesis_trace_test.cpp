/*
 * Checks what the speech trace leaves on disk: the form of its events, the limit of eighty, and
 * how it treats content already in the file. Recording returns before the write is done, so the
 * tests record a last event and poll the file until that event is at its end. The trace takes its
 * times from the virtual clock, which makes them exact.
 */
#include "base/atomic_file.h"
#include "base/json.h"
#include "host/speech_synthesis/speech_synthesis_trace.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

class SpeechSynthesisTraceTest : public ::testing::Test {
protected:
    // Writes still under way would recreate the folder after the test removed it.
    void TearDown() override
    {
        trace->record(QStringLiteral("test_end"));
        waitForLastEvent("test_end");
    }

    json::Json file() const
    {
        QFile trace(path);
        if (!trace.open(QIODevice::ReadOnly))
            return json::Json::object();
        try {
            return json::decode(trace.readAll());
        } catch (const FormatError&) {
            return json::Json::object(); // not rewritten yet
        }
    }

    // Gives an empty name to an entry that is not an object and an empty list when `events` is no
    // array, so polling over the damaged content some tests put there does not throw.
    std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        const json::Json content = file();
        if (const json::Json* events = json::findMember(content, "events"); events && events->is_array()) {
            for (const json::Json& event : *events)
                names.push_back(event.is_object() ? event.value("event", "") : "");
        }
        return names;
    }

    void waitForLastEvent(const std::string& name) const
    {
        // Looks at the last event only, since writes follow the recording order: once it is there,
        // those before it are done too. A failed assertion leaves this helper but not the calling
        // test.
        ASSERT_TRUE(waitUntil([&] {
            const std::vector<std::string> names = eventNames();
            return !names.empty() && names.back() == name;
        }));
    }

    // Members are built in this order, and the later ones need the earlier: the trace takes the
    // clock, and the path comes from appSupport.
    TemporaryAppSupport appSupport;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<SpeechSynthesisTrace> trace = SpeechSynthesisTrace::production(clock);
    QString path = appSupport.kelmoraFile(SpeechSynthesisTrace::fileName);
};

TEST_F(SpeechSynthesisTraceTest, AnEventCreatesTheFolderAndCarriesOnlyWhatItWasGiven)
{
    // The trace object exists by now, so this also shows that creating it does not create the
    // folder.
    ASSERT_FALSE(QDir(appSupport.dataHome() + QStringLiteral("/Kelmora")).exists());
    // The clock starts at 0 ms and 12:00:00, so 1234 ms appear in full as monotonic_ms, while the
    // timestamp drops the fraction and shows second 01.
    clock->advance(1234ms);

    trace->record(QStringLiteral("stop_completed"));
    trace->record(QStringLiteral("submitted"), SpeechOperationTag{QStringLiteral("reply-1"), 3});
    waitForLastEvent("submitted");

    const json::Json content = file();
    EXPECT_EQ(content.at("schema"), "speech-synthesis-trace-v1");
    // Without a tag the operation keys are absent altogether, not present with a null.
    EXPECT_EQ(content.at("events")[0],
              (json::Json{{"event", "stop_completed"}, {"monotonic_ms", 1234}, {"timestamp", "2025-01-01T12:00:01Z"}}));
    EXPECT_EQ(content.at("events")[1],
              (json::Json{{"event", "submitted"},
                          {"monotonic_ms", 1234},
                          {"operation_id", "reply-1"},
                          {"part_index", 3},
                          {"timestamp", "2025-01-01T12:00:01Z"}}));
    // Parsed values cannot show the layout, so the raw bytes are compared: no whitespace, and keys
    // in alphabetical order.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(R"({"events":[{"event":"stop_completed","monotonic_ms":1234,"timestamp")"));
}

TEST_F(SpeechSynthesisTraceTest, KeepsTheNewestEightyEventsInRecordingOrder)
{
    // One more than the limit, so exactly e1 must fall out. Position 0 then holds e2 and position
    // 79 holds e81.
    for (int index = 1; index <= 81; ++index)
        trace->record(QStringLiteral("e%1").arg(index));
    waitForLastEvent("e81");

    const std::vector<std::string> names = eventNames();
    ASSERT_EQ(names.size(), 80U);
    EXPECT_EQ(names.front(), "e2");
    for (std::size_t index = 0; index < names.size(); ++index) {
        // GCC 12 at -O3 sees an overlapping copy in `"e" + std::string` that cannot happen
        // (its bug 105329). Clang has no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        EXPECT_EQ(names[index], "e" + std::to_string(index + 2));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
}

TEST_F(SpeechSynthesisTraceTest, ContentOfAnotherShapeIsReplacedByTheNewEventAlone)
{
    // The last case has one valid entry beside a bare number: a single bad entry discards the
    // whole list, and "kept" is lost with it.
    for (const QByteArray& damaged : {QByteArray("not json"), QByteArray(R"({"events":{"event":"x"}})"),
                                      QByteArray(R"([1,2])"), QByteArray(R"({"events":[{"event":"kept"},3]})")}) {
        // Also removes the "fresh" of the round before, which would otherwise satisfy the wait too
        // early. The same trace object serves all rounds, so it must read the file again for each
        // event.
        replaceFileAtomically(path, damaged);
        trace->record(QStringLiteral("fresh"));
        waitForLastEvent("fresh");
        EXPECT_EQ(eventNames(), std::vector<std::string>{"fresh"}) << damaged.toStdString();
    }
}

TEST_F(SpeechSynthesisTraceTest, EventsAreAddedToWhatAnEarlierRunLeft)
{
    replaceFileAtomically(path, R"({"events":[{"event":"earlier"}],"schema":"speech-synthesis-trace-v1"})");

    trace->record(QStringLiteral("now"));
    waitForLastEvent("now");

    EXPECT_EQ(eventNames(), (std::vector<std::string>{"earlier", "now"}));
}

// Stands outside the fixture because the fixture's TearDown writes an event and waits for it in
// the file, which must not exist here.
TEST(SpeechSynthesisTraceWithoutFolderTest, WritesNothing)
{
    TemporaryAppSupport appSupport;
    SpeechSynthesisTrace trace(std::nullopt, std::make_shared<VirtualClock>());
    trace.record(QStringLiteral("submitted"));
    runPendingEvents();
    EXPECT_FALSE(QFile::exists(appSupport.kelmoraFile(SpeechSynthesisTrace::fileName)));
}

} // namespace
} // namespace kelmora::host
