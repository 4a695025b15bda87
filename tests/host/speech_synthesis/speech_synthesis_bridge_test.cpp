/*
 * Exercises the speech bridge from the channel side: a request goes in, the scripted synthesizer
 * plays the engine's part, and the tests check the answer, the utterances handed over, the calls
 * back to the library and the trace file. Synthesizer notifications take effect once pending
 * events run, while holds and timeouts follow the clock that the tests move with advance(). One
 * utterance is with the synthesizer and at most one more waits behind it. The trace is written
 * asynchronously, so the tests wait for it to fill before they compare it.
 */
#include "base/json.h"
#include "host/speech_synthesis/speech_synthesis_bridge.h"
#include "tests/support/host_channels_fixture.h"
#include "tests/support/pending_events.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/wait_until.h"

#include <QFile>

namespace kelmora::host {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;
using engine::ChannelMap;
using engine::ChannelValue;
using platform::ScriptedSpeechSynthesizer;
using Call = TaskProbe<ChannelValue>;

platform::InstalledVoice installedVoice(const char* identifier)
{
    return platform::InstalledVoice{QString::fromLatin1(identifier), QStringLiteral("Voice"), QStringLiteral("en-US"),
                                    platform::InstalledVoiceGender::female, platform::InstalledVoiceQuality::standard};
}

// Builds arguments that are valid as they stand, so a test passes in `extra` only the entries it
// is about.
ChannelValue speech(const char* text, ChannelMap extra = {})
{
    ChannelMap arguments{{"text", QString::fromUtf8(text)}, {"voiceId", "voice.a"}};
    for (const auto& [key, value] : extra)
        arguments.insert(key, value);
    return arguments;
}

class SpeechSynthesisBridgeTest : public HostChannelsTest {
protected:
    void SetUp() override
    {
        // These two voices are the whole catalog, which makes voice.z in later tests an unknown
        // identifier. They are set before install() so that the bridge finds them from its first
        // request on.
        platform.voiceCatalog->setVoices({installedVoice("voice.a"), installedVoice("voice.b")});
        install();
        // Plays the library's end of the channel: it keeps each call the bridge makes, for
        // previewsFinished() to search, and answers with an empty value.
        library.setHandler([this](engine::MethodCall call) -> QCoro::Task<ChannelValue> {
            libraryCalls.push_back(call);
            co_return ChannelValue();
        });
    }

    // Trace writes still under way would recreate the folder after the test removed it; the
    // writes to one file run in order, so one more event marks the end of all of them.
    void TearDown() override
    {
        // This trace writes to the same file as the bridge's own, so its event queues up behind
        // whatever the bridge has recorded.
        SpeechSynthesisTrace::production(platform.clock)->record(QStringLiteral("test_end"));
        waitUntil([&] { return traceEvents().endsWith(QStringLiteral("test_end")); }, 3s);
    }

    Call request(const QString& method, ChannelValue arguments = {})
    {
        return begin(SpeechSynthesisBridge::channelName, method, std::move(arguments));
    }

    // The synthesizer the bridge speaks with now (warm-up renderers never get a delegate).
    ScriptedSpeechSynthesizer& synthesizer() const
    {
        const auto& made = platform.synthesizers.made();
        // Newest first, because a replaced synthesizer stays in the list without its delegate. The
        // search runs at each call, so a test that still needs the old synthesizer after a
        // replacement must take its reference beforehand.
        for (auto candidate = made.rbegin(); candidate != made.rend(); ++candidate) {
            if ((*candidate)->delegate())
                return **candidate;
        }
        throw StateError(QStringLiteral("The bridge has no synthesizer."));
    }

    platform::SpeechUtterancePointer spoken() const { return synthesizer().lastSpoken(); }

    // Reports a natural end, the kind that starts a hold, and runs pending events so that the
    // answer and any call to the library have arrived on return.
    void finishSpoken()
    {
        synthesizer().finish(spoken());
        runPendingEvents();
    }

    json::Json traceFile() const
    {
        QFile file(appSupport.kelmoraFile(SpeechSynthesisTrace::fileName));
        // A trace that was not written yet reads as an empty object, so callers can poll from the
        // start without a special case.
        if (!file.open(QIODevice::ReadOnly))
            return json::Json::object();
        return json::decode(file.readAll());
    }

    QStringList traceEvents() const
    {
        QStringList names;
        const json::Json file = traceFile();
        if (const json::Json* events = json::findMember(file, "events")) {
            for (const json::Json& event : *events)
                names.append(QString::fromStdString(event.at("event").get<std::string>()));
        }
        return names;
    }

    // The trace once it holds `expected`, which must be its whole content.
    void expectTrace(const QStringList& expected) const
    {
        // Waits for the expected count only; the result is ignored because a timeout shows up in
        // the comparison below, which prints both lists.
        waitUntil([&] { return traceEvents().size() >= expected.size(); }, 3s);
        // Gives a surplus event the chance to arrive, so that one too many fails as well as one
        // too few.
        runPendingEvents();
        EXPECT_EQ(traceEvents(), expected);
    }

    QStringList previewsFinished() const
    {
        QStringList ids;
        for (const engine::MethodCall& call : libraryCalls) {
            if (call.method == u"voicePreviewFinished")
                ids.append(call.arguments.value(QStringLiteral("previewId")).toString());
        }
        return ids;
    }

    TemporaryAppSupport appSupport;
    // The receiving end for calls from the bridge, such as voicePreviewFinished; they travel under
    // the same channel name as the requests.
    engine::MethodChannel library{messenger, SpeechSynthesisBridge::channelName};
    std::vector<engine::MethodCall> libraryCalls;
};

// The messages of one logging category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* category)
    {
        // The category and the list are static and outlive each capture, so both are reset before
        // the handler goes in. Two captures alive at once would share them.
        capturedCategory = category;
        captured().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture anything and has to
        // reach its state through static members. Messages of other categories are swallowed while
        // the capture lives.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (context.category && capturedCategory == context.category)
                captured().append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList& captured()
    {
        static QStringList messages;
        return messages;
    }

private:
    static inline std::string capturedCategory;
    QtMessageHandler previous = nullptr;
};

// One refused request. `name` becomes part of the test's name, so it must be unique in the suite
// and made of letters and digits, without spaces.
struct RefusedArguments {
    const char* name;
    const char* method;
    ChannelValue arguments;
    const char* code;
};

class SpeechSynthesisRefusalTest : public SpeechSynthesisBridgeTest,
                                   public ::testing::WithParamInterface<RefusedArguments> { };

TEST_P(SpeechSynthesisRefusalTest, IsAnsweredWithItsCodeAndLeavesTheSpeakingUtteranceAlone)
{
    // An utterance is already being spoken when the refused request comes in, so the checks below
    // can show that a refusal neither stops it nor hands over another.
    const Call speaking = request(QStringLiteral("speak"), speech("Keep going."));
    const Call refused = request(QString::fromLatin1(GetParam().method), GetParam().arguments);

    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(errorOf(refused).code(), QString::fromLatin1(GetParam().code));
    // The code carries the whole reason; callers get no message text to rely on.
    EXPECT_EQ(errorOf(refused).message(), std::nullopt);
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
    EXPECT_TRUE(synthesizer().stopRequests().empty());
    EXPECT_FALSE(speaking.isDone());
}

// The preview id is checked before the rest: PreviewNotAMap has neither id nor text and gets the
// preview code, while PreviewWithoutText has the id "p" and gets the same code as a speak without
// text. An unknown voice has a code of its own, given once the arguments have the right form.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SpeechSynthesisRefusalTest,
    ::testing::Values(
        RefusedArguments{"NoText", "speak", ChannelMap{{"voiceId", "voice.a"}}, "invalid_speech_synthesis_request"},
        RefusedArguments{"BlankText", "speak", ChannelMap{{"text", " \n\t "}, {"voiceId", "voice.a"}},
                         "invalid_speech_synthesis_request"},
        RefusedArguments{"TextOfAnotherType", "speak", ChannelMap{{"text", 5}, {"voiceId", "voice.a"}},
                         "invalid_speech_synthesis_request"},
        RefusedArguments{"NoVoice", "speak", ChannelMap{{"text", "Hi"}}, "invalid_speech_synthesis_request"},
        RefusedArguments{"NotAMap", "speak", ChannelValue("Hi"), "invalid_speech_synthesis_request"},
        RefusedArguments{"UnknownVoice", "speak", ChannelMap{{"text", "Hi"}, {"voiceId", "voice.z"}},
                         "speech_synthesis_voice_unavailable"},
        RefusedArguments{"PreviewWithoutId", "preview", ChannelMap{{"text", "Hi"}, {"voiceId", "voice.a"}},
                         "invalid_speech_preview_request"},
        RefusedArguments{"PreviewWithBlankId", "preview",
                         ChannelMap{{"previewId", "  "}, {"text", "Hi"}, {"voiceId", "voice.a"}},
                         "invalid_speech_preview_request"},
        RefusedArguments{"PreviewNotAMap", "preview", ChannelValue(engine::ChannelList{}),
                         "invalid_speech_preview_request"},
        RefusedArguments{"PreviewWithoutText", "preview", ChannelMap{{"previewId", "p"}, {"voiceId", "voice.a"}},
                         "invalid_speech_synthesis_request"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeechSynthesisBridgeTest, AnUnknownVoiceNamesTheTrimmedIdentifier)
{
    const Call refused = request(QStringLiteral("speak"), ChannelMap{{"text", "Hi"}, {"voiceId", " voice.z\n"}});

    // The identifier went in as " voice.z\n", so the lookup and the error details use the trimmed
    // form.
    EXPECT_EQ(errorOf(refused).details(), ChannelValue(ChannelMap{{"voiceId", "voice.z"}}));
    // Reception is traced before the voice is looked up, and speak_requested only after it, so a
    // refused speak leaves one event.
    expectTrace({"speak_received"});
}

TEST_F(SpeechSynthesisBridgeTest, APreviewWithoutIdLeavesNoTrace)
{
    request(QStringLiteral("preview"), speech("Hi"));
    // Gives the trace something to wait for. Without it, a missing event could not be told from
    // one that is still being written.
    request(QStringLiteral("speak"), speech("Hi"));

    expectTrace({"speak_received", "speak_requested", "submitted"});
}

TEST_F(SpeechSynthesisBridgeTest, ASpeakIsAnsweredWhenItsUtteranceFinishesAndEveryStepIsTraced)
{
    const LogCapture log("kelmora.host.speech_synthesis");
    // The blanks around the text must be gone from the utterance, while the operation id and part
    // index must come back in the trace and in the log line.
    Call speak
        = request(QStringLiteral("speak"), speech("  Hello there.\n", {{"operationId", "reply-7"}, {"partIndex", 2}}));

    ASSERT_NE(spoken(), nullptr);
    EXPECT_EQ(spoken()->text, QStringLiteral("Hello there."));
    EXPECT_EQ(spoken()->voice.identifier, QStringLiteral("voice.a"));
    EXPECT_EQ(spoken()->volume, 1.0F);
    // The pause after an utterance is not passed on to the synthesizer; the bridge keeps it itself
    // by holding back the next utterance, as the hold tests show.
    EXPECT_EQ(spoken()->postUtteranceDelay, 0ms);
    synthesizer().start(spoken());
    // The ranges are start and length: {0, 5} covers "Hello" and {6, 5} covers "there". Two words
    // are reported, but first_word may appear in the trace only once.
    synthesizer().speakWord(spoken(), {0, 5});
    synthesizer().speakWord(spoken(), {6, 5});
    runPendingEvents();
    EXPECT_FALSE(speak.isDone());

    finishSpoken();

    ASSERT_TRUE(speak.succeeded());
    EXPECT_EQ(speak.value(), ChannelValue());
    expectTrace({"speak_received", "speak_requested", "submitted", "didStart", "first_word", "terminal_didFinish"});
    const json::Json terminal = traceFile().at("events").back();
    EXPECT_EQ(terminal.at("operation_id"), "reply-7");
    EXPECT_EQ(terminal.at("part_index"), 2);
    // The end is the one step that is logged, and the log names it without the terminal_ prefix
    // used in the trace.
    EXPECT_EQ(LogCapture::captured(), QStringList{QStringLiteral("speech operation=reply-7 index=2 event=didFinish")});
}

TEST_F(SpeechSynthesisBridgeTest, AnUtteranceWithoutBothNamesWritesNoLogLine)
{
    const LogCapture log("kelmora.host.speech_synthesis");
    // The operation id has no part index beside it, so the pair is incomplete. The preview id
    // belongs to preview requests, and a speak that carries one must not report a finished
    // preview.
    request(QStringLiteral("speak"), speech("Hi", {{"operationId", "reply-7"}, {"previewId", "ignored"}}));
    finishSpoken();

    EXPECT_TRUE(LogCapture::captured().isEmpty());
    EXPECT_TRUE(previewsFinished().isEmpty());
}

struct DelayCase {
    const char* name;
    ChannelMap arguments;
    std::chrono::milliseconds preUtterance;
};

class PreUtteranceDelayTest : public SpeechSynthesisBridgeTest, public ::testing::WithParamInterface<DelayCase> { };

TEST_P(PreUtteranceDelayTest, IsClampedToOneSecond)
{
    request(QStringLiteral("speak"), speech("Hi", GetParam().arguments));

    ASSERT_NE(spoken(), nullptr);
    EXPECT_EQ(spoken()->preUtteranceDelay, GetParam().preUtterance);
}

// Numbers outside the range go to its nearer end: 2500 becomes 1000 and -5 becomes 0. A missing
// value and a text such as "400" both give the default of 250, since text is not parsed. The
// fraction of 400.9 is cut off and not rounded up to 401.
INSTANTIATE_TEST_SUITE_P(Milliseconds, PreUtteranceDelayTest,
                         ::testing::Values(DelayCase{"Long", {{"preUtteranceDelayMilliseconds", 2500}}, 1000ms},
                                           DelayCase{"Negative", {{"preUtteranceDelayMilliseconds", -5}}, 0ms},
                                           DelayCase{"Missing", {}, 250ms},
                                           DelayCase{"AText", {{"preUtteranceDelayMilliseconds", "400"}}, 250ms},
                                           DelayCase{"Fractional", {{"preUtteranceDelayMilliseconds", 400.9}}, 400ms}),
                         [](const auto& info) { return std::string(info.param.name); });

// `hold` is the whole time from the natural end of one utterance to the handover of the next, with
// the margin included.
struct HoldCase {
    const char* name;
    ChannelMap arguments;
    std::chrono::milliseconds hold;
};

class HoldAfterNaturalEndTest : public SpeechSynthesisBridgeTest, public ::testing::WithParamInterface<HoldCase> { };

TEST_P(HoldAfterNaturalEndTest, KeepsTheNextUtteranceBackByThePostDelayAndTheMargin)
{
    request(QStringLiteral("speak"), speech("First.", GetParam().arguments));
    finishSpoken();

    request(QStringLiteral("speak"), speech("Second."));
    // Without a hold the second utterance is handed over within the request itself, so the clock
    // must not have to move.
    if (GetParam().hold == 0ms) {
        EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
        return;
    }
    // Stops 1 ms short of the hold, 729 ms in the default case, to show that the handover comes
    // neither early nor late.
    advance(GetParam().hold - 1ms);
    EXPECT_EQ(spoken()->text, QStringLiteral("First."));
    advance(1ms);
    EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
}

// The delay is capped before the margin is added, so 9000 gives 5280 and not something above 9000.
// A delay of 0 gets no margin and means no hold at all, and a negative one counts as 0.
INSTANTIATE_TEST_SUITE_P(PostDelays, HoldAfterNaturalEndTest,
                         ::testing::Values(HoldCase{"Capped", {{"postUtteranceDelayMilliseconds", 9000}}, 5280ms},
                                           HoldCase{"None", {{"postUtteranceDelayMilliseconds", 0}}, 0ms},
                                           HoldCase{"Default", {}, 730ms},
                                           HoldCase{"Negative", {{"postUtteranceDelayMilliseconds", -100}}, 0ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeechSynthesisBridgeTest, ASpeakDuringTheHoldIsScheduledAndHandedOverWhenItEnds)
{
    request(QStringLiteral("speak"), speech("First."));
    finishSpoken();
    // The hold runs from the end of the first utterance and not from the second request: 200 ms
    // pass here and 529 ms below, which makes 729, and the last millisecond completes the default
    // 730.
    advance(200ms);

    const Call second = request(QStringLiteral("speak"), speech("Second."));
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
    advance(529ms);
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
    advance(1ms);

    EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
    expectTrace({"speak_received", "speak_requested", "submitted", "terminal_didFinish", "speak_received",
                 "speak_requested", "delayed_start_scheduled", "submitted"});
}

TEST_F(SpeechSynthesisBridgeTest, AStopDuringTheHoldEndsTheWaitingUtteranceAtOnce)
{
    request(QStringLiteral("speak"), speech("First."));
    finishSpoken();
    // This one waits in the bridge and has not reached the synthesizer, so the stop can end it
    // without asking the synthesizer for anything.
    const Call held = request(QStringLiteral("speak"), speech("Second."));
    const Call stop = request(QStringLiteral("stop"));

    EXPECT_TRUE(held.succeeded());
    EXPECT_TRUE(stop.succeeded());
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
    EXPECT_TRUE(synthesizer().stopRequests().empty());
    // One second is longer than the 730 ms hold, so a start left scheduled after the stop would
    // show up here.
    advance(1s);
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
}

TEST_F(SpeechSynthesisBridgeTest, NoHoldFollowsAnEndCausedByAStop)
{
    // The long delay makes the difference plain: after a natural end it would hold the second
    // utterance back for more than five seconds.
    request(QStringLiteral("speak"), speech("First.", {{"postUtteranceDelayMilliseconds", 5000}}));
    request(QStringLiteral("stop"));

    request(QStringLiteral("speak"), speech("Second."));

    EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
}

// A cancellation reported without a stop request still answers the speak with success, but it does
// not count as a natural end, so the next utterance goes out at once.
TEST_F(SpeechSynthesisBridgeTest, ACancelTheBridgeDidNotAskForEndsWithoutHold)
{
    Call first = request(QStringLiteral("speak"), speech("First."));
    synthesizer().cancel(spoken());
    runPendingEvents();

    EXPECT_TRUE(first.succeeded());
    request(QStringLiteral("speak"), speech("Second."));
    EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
}

TEST_F(SpeechSynthesisBridgeTest, ASecondSpeakReplacesTheFirstWhichEndsBeforeTheNewOneStarts)
{
    const Call first = request(QStringLiteral("speak"), speech("First."));
    const platform::SpeechUtterancePointer firstUtterance = spoken();

    const Call second = request(QStringLiteral("speak"), speech("Second."));

    EXPECT_TRUE(first.succeeded());
    // One immediate stop and no waiting for a word boundary. The scripted synthesizer confirms it
    // right away by default, so the whole replacement is over when request() returns.
    EXPECT_EQ(synthesizer().stopRequests(), std::vector{platform::SpeechBoundary::immediate});
    EXPECT_EQ(spoken()->text, QStringLiteral("Second."));
    EXPECT_NE(spoken(), firstUtterance);
    EXPECT_FALSE(second.isDone());
    // The order matters here: the new request is traced before the stop it causes, and the old
    // utterance has its terminal event before the new one is submitted.
    expectTrace({"speak_received", "speak_requested", "submitted", "speak_received", "speak_requested",
                 "stop_requested", "terminal_didCancel", "submitted"});
}

TEST_F(SpeechSynthesisBridgeTest, RequestsArrivingDuringACancellationKeepOnlyTheNewest)
{
    // The stop is accepted but its end is not reported, which keeps the cancellation open until
    // the test calls cancel() itself.
    synthesizer().setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer::acceptsSilently);
    const Call a = request(QStringLiteral("speak"), speech("A"));
    const platform::SpeechUtterancePointer utteranceA = spoken();
    const Call b = request(QStringLiteral("speak"), speech("B"));
    const Call c = request(QStringLiteral("speak"), speech("C"));

    // B gave up its waiting place to C. It is answered with success although it was never spoken,
    // while A stays open until its end is reported.
    EXPECT_TRUE(b.succeeded());
    EXPECT_FALSE(a.isDone());
    // C joins the cancellation that B started, so the synthesizer is not asked to stop a second
    // time.
    EXPECT_EQ(synthesizer().stopRequests().size(), 1U);

    synthesizer().cancel(utteranceA);
    runPendingEvents();

    EXPECT_TRUE(a.succeeded());
    EXPECT_EQ(spoken()->text, QStringLiteral("C"));
    // A and C were handed over; B never was.
    EXPECT_EQ(synthesizer().spoken().size(), 2U);
    EXPECT_FALSE(c.isDone());
}

TEST_F(SpeechSynthesisBridgeTest, AStopWhileIdleIsAnsweredAtOnceWithoutTrace)
{
    const Call stop = request(QStringLiteral("stop"), ChannelValue("ignored"));

    EXPECT_TRUE(stop.succeeded());
    // An idle stop records nothing, so this mark serves as the event to wait for; anything traced
    // before it would make the comparison fail.
    request(QStringLiteral("mark"), ChannelMap{{"name", "stop_done"}});
    expectTrace({"app_stop_done"});
}

TEST_F(SpeechSynthesisBridgeTest, StopsDuringASpeakAreAnsweredAfterItInArrivalOrderWithOneCompletion)
{
    Call speak = request(QStringLiteral("speak"), speech("Hi", {{"operationId", "op"}, {"partIndex", 0}}));
    // Holds the end back so that both stops arrive while the speak is still open.
    synthesizer().setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer::acceptsSilently);
    std::vector<std::string> order;
    speak.whenDone([&] { order.push_back("speak"); });
    Call stop1 = request(QStringLiteral("stop"));
    stop1.whenDone([&] { order.push_back("stop 1"); });
    Call stop2 = request(QStringLiteral("stop"));
    stop2.whenDone([&] { order.push_back("stop 2"); });
    EXPECT_TRUE(order.empty());

    synthesizer().cancel(spoken());
    runPendingEvents();

    // The speak is answered before the stops that ended it, and the stops follow in the order they
    // came.
    EXPECT_EQ(order, (std::vector<std::string>{"speak", "stop 1", "stop 2"}));
    // Both stops share one request to the synthesizer and one stop_completed event in the trace.
    EXPECT_EQ(synthesizer().stopRequests().size(), 1U);
    expectTrace(
        {"speak_received", "speak_requested", "submitted", "stop_requested", "terminal_didCancel", "stop_completed"});
}

TEST_F(SpeechSynthesisBridgeTest, AStopDropsAWaitingReplacement)
{
    synthesizer().setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer::acceptsSilently);
    const Call a = request(QStringLiteral("speak"), speech("A"));
    const Call b = request(QStringLiteral("speak"), speech("B"));
    // A's cancellation is already under way because of B. The stop drops B at once but is itself
    // answered only when A has ended.
    const Call stop = request(QStringLiteral("stop"));

    EXPECT_TRUE(b.succeeded());
    synthesizer().cancel(spoken());
    runPendingEvents();

    EXPECT_TRUE(a.succeeded());
    EXPECT_TRUE(stop.succeeded());
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
}

// A preview has two separate results: its answer says that speech began, and a later
// voicePreviewFinished call says that it is over. The id is trimmed on the way, so " p-1 " is
// reported as "p-1".
TEST_F(SpeechSynthesisBridgeTest, APreviewIsAnsweredWhenSpeechStartsAndReportsItsEndLater)
{
    const Call preview = request(QStringLiteral("preview"), speech("Hi", {{"previewId", " p-1 "}}));
    EXPECT_FALSE(preview.isDone());

    synthesizer().start(spoken());
    runPendingEvents();
    EXPECT_TRUE(preview.succeeded());
    EXPECT_TRUE(previewsFinished().isEmpty());

    finishSpoken();
    EXPECT_EQ(previewsFinished(), QStringList{QStringLiteral("p-1")});
}

TEST_F(SpeechSynthesisBridgeTest, APreviewReplacedBeforeItStartsDidNotStartAndStillReportsItsEnd)
{
    const Call preview = request(QStringLiteral("preview"), speech("Hi", {{"previewId", "p-1"}}));
    // Ends the preview before any start notice. Its request then fails, since an answer would
    // claim that speech began, yet the end is still reported under its id.
    request(QStringLiteral("speak"), speech("Instead."));

    ASSERT_TRUE(preview.failed());
    EXPECT_EQ(errorOf(preview).code(), SpeechSynthesisBridge::didNotStartCode);
    EXPECT_EQ(previewsFinished(), QStringList{QStringLiteral("p-1")});
    EXPECT_EQ(spoken()->text, QStringLiteral("Instead."));
}

TEST_F(SpeechSynthesisBridgeTest, APreviewThatNeverStartsFailsAfterFiveSecondsAndIsCancelled)
{
    const Call preview = request(QStringLiteral("preview"), speech("Hi", {{"previewId", "p-1"}}));
    // The limit is 5000 ms: 4999 ms leave the preview open, and one more ends it.
    advance(4999ms);
    EXPECT_FALSE(preview.isDone());

    advance(1ms);

    ASSERT_TRUE(preview.failed());
    EXPECT_EQ(errorOf(preview).code(), SpeechSynthesisBridge::didNotStartCode);
    // The utterance could otherwise still begin after the caller was told that it had not, so the
    // timeout also stops the synthesizer.
    EXPECT_EQ(synthesizer().stopRequests().size(), 1U);
    EXPECT_EQ(previewsFinished(), QStringList{QStringLiteral("p-1")});
}

TEST_F(SpeechSynthesisBridgeTest, ARefusedStopReplacesTheSynthesizer)
{
    // Taken before the stop, because synthesizer() returns the replacement afterwards.
    ScriptedSpeechSynthesizer& first = synthesizer();
    first.setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer::refuses);
    Call speak = request(QStringLiteral("speak"), speech("Hi"));
    const Call stop = request(QStringLiteral("stop"));

    EXPECT_TRUE(speak.succeeded());
    EXPECT_TRUE(stop.succeeded());
    EXPECT_EQ(first.delegate(), nullptr);
    EXPECT_NE(&synthesizer(), &first);
    // After a refusal no end notice can be expected, so the bridge takes a new synthesizer and
    // ends the utterance itself, in that order. Both callers still get a success.
    expectTrace({"speak_received", "speak_requested", "submitted", "stop_requested", "synthesizer_replaced",
                 "terminal_stopRejected", "stop_completed"});

    // The replacement must be usable at once, without a hold left over from the utterance that was
    // given up.
    request(QStringLiteral("speak"), speech("Again."));
    EXPECT_EQ(spoken()->text, QStringLiteral("Again."));
}

TEST_F(SpeechSynthesisBridgeTest, AStopWithoutEndNotificationIsGivenUpAfterTheTimeout)
{
    ScriptedSpeechSynthesizer& first = synthesizer();
    first.setStopAnswer(ScriptedSpeechSynthesizer::StopAnswer::acceptsSilently);
    Call speak = request(QStringLiteral("speak"), speech("Hi"));
    const Call stop = request(QStringLiteral("stop"));
    // With 599 ms gone the bridge still waits for the end notice; at 600 ms it replaces the
    // synthesizer and answers both calls.
    advance(599ms);
    EXPECT_FALSE(speak.isDone());

    advance(1ms);

    EXPECT_TRUE(speak.succeeded());
    EXPECT_TRUE(stop.succeeded());
    EXPECT_NE(&synthesizer(), &first);
    // The replaced synthesizer's late notice changes nothing.
    first.cancel(first.lastSpoken());
    runPendingEvents();
    expectTrace({"speak_received", "speak_requested", "submitted", "stop_requested", "synthesizer_replaced",
                 "terminal_stopUnconfirmed", "stop_completed"});
}

TEST_F(SpeechSynthesisBridgeTest, ASynthesizerSilentAfterItsStartEndsTheUtteranceAsRecovered)
{
    Call speak = request(QStringLiteral("speak"), speech("Hi"));
    synthesizer().start(spoken());
    // The synthesizer has stopped speaking but sends no finish notice. Without a recovery the
    // speak would stay open for good, so the bridge ends it once the 100 ms tested below have
    // passed.
    synthesizer().setSpeaking(false);
    runPendingEvents();
    advance(99ms);
    EXPECT_FALSE(speak.isDone());

    advance(1ms);

    EXPECT_TRUE(speak.succeeded());
    expectTrace({"speak_received", "speak_requested", "submitted", "didStart", "terminal_idleRecovered"});
    // A natural end: the next utterance waits for the hold.
    request(QStringLiteral("speak"), speech("Next."));
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
}

TEST_F(SpeechSynthesisBridgeTest, NotificationsOfAnotherUtteranceChangeNothing)
{
    Call first = request(QStringLiteral("speak"), speech("First."));
    // Notices are matched by the utterance object, so the first one has to be kept before the
    // later requests replace it.
    const platform::SpeechUtterancePointer old = spoken();
    request(QStringLiteral("speak"), speech("Second."));
    const Call second = request(QStringLiteral("speak"), speech("Third."));

    // Late notices for the first utterance reach the synthesizer's delegate while the third is
    // current. If they were not matched to their utterance, the finish would answer the third
    // request too early.
    synthesizer().start(old);
    synthesizer().finish(old);
    runPendingEvents();

    EXPECT_FALSE(second.isDone());
}

TEST_F(SpeechSynthesisBridgeTest, MarksInTheAllowedSetAreTracedAndAllAreAnswered)
{
    // Names are compared with their case, so Screen_init counts as unknown. An unknown name and
    // arguments that are not a map are dropped from the trace, yet the caller sees no error.
    for (const char* name : {"screen_init", "greeting_frame", "unknown", "Screen_init"})
        EXPECT_TRUE(request(QStringLiteral("mark"), ChannelMap{{"name", name}}).succeeded());
    EXPECT_TRUE(request(QStringLiteral("mark"), ChannelValue("screen_init")).succeeded());

    expectTrace({"app_screen_init", "app_greeting_frame"});
}

TEST_F(SpeechSynthesisBridgeTest, PrepareVoiceWarmsAnInstalledVoiceSilently)
{
    // An unknown voice and a missing argument are answered like a valid request, but start no
    // warm-up: the trace below holds a single warmup_started.
    EXPECT_TRUE(request(QStringLiteral("prepareVoice"), ChannelMap{{"voiceId", "voice.z"}}).succeeded());
    EXPECT_TRUE(request(QStringLiteral("prepareVoice"), ChannelValue()).succeeded());
    const Call speaking = request(QStringLiteral("speak"), speech("Hi"));

    EXPECT_TRUE(request(QStringLiteral("prepareVoice"), ChannelMap{{"voiceId", "voice.b"}}).succeeded());

    // The renderer made last belongs to the warm-up. synthesizer() passes over it because it has
    // no delegate, and so still finds the one that is speaking.
    ScriptedSpeechSynthesizer& renderer = *platform.synthesizers.made().back();
    ASSERT_EQ(renderer.renderings().size(), 1U);
    EXPECT_EQ(renderer.renderings()[0].utterance->text, QStringLiteral("Hello."));
    EXPECT_EQ(renderer.renderings()[0].utterance->voice.identifier, QStringLiteral("voice.b"));
    EXPECT_EQ(synthesizer().spoken().size(), 1U);
    // The empty buffer ends the rendering and brings warmup_finished, while the speak under way
    // stays open.
    renderer.renderings()[0].onBuffer(platform::SpeechAudioBuffer{22050, {}});
    runPendingEvents();
    EXPECT_FALSE(speaking.isDone());
    expectTrace({"speak_received", "speak_requested", "submitted", "warmup_started", "warmup_finished"});
}

TEST_F(SpeechSynthesisBridgeTest, AnEnormousTextIsSpokenWhole)
{
    // The phrase has 22 characters, so this makes 440,000, less the final blank. It is trimmed
    // here because the bridge trims too and the texts must match exactly.
    const QString text = QStringLiteral("Words and more words. ").repeated(20'000).trimmed();
    const Call speak = request(QStringLiteral("speak"), ChannelMap{{"text", text}, {"voiceId", "voice.a"}});

    ASSERT_NE(spoken(), nullptr);
    EXPECT_EQ(spoken()->text, text);
    finishSpoken();
    EXPECT_TRUE(speak.succeeded());
}

TEST_F(SpeechSynthesisBridgeTest, OtherMethodsAreNotImplemented)
{
    EXPECT_TRUE(isUnhandled(SpeechSynthesisBridge::channelName, QStringLiteral("pause")));
}

} // namespace
} // namespace kelmora::host
