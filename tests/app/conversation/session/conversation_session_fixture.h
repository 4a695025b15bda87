/*
 * Supplies scripted model fakes, sample data and the ConversationSessionTest fixture for running a
 * real conversation session step by step. The fakes record each request, add a fixed usage to the
 * caller's collector and then answer, wait or fail as the test set them up. load() puts a state
 * into a new store and builds the services on it, open() creates the session over them, and send()
 * starts a turn. Time moves only when settle() or settleFor() advances the virtual clock, with
 * pending events run between the steps. What the session emits, speaks and saves collects in the
 * fixture's members for the test to compare.
 */
#pragma once

#include "app/conversation/operations/dialect_detector.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/conversation/operations/transcript_paragraph_splitter.h"
#include "app/conversation/operations/transcript_repair_processor.h"
#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "tests/support/conversation_session_world.h"
#include "tests/support/pending_events.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/speech_input_fakes.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <deque>

namespace kelmora::test {

using namespace std::chrono_literals;

// The same amount for each scripted call, so booked totals reveal how many calls were counted: two
// calls make 40 completion tokens and 0.002 USD.
inline ModelUsage replyUsage()
{
    return ModelUsage{.cacheMissTokens = 100, .completionTokens = 20, .costUsd = 0.001};
}

// The code argument replaces any code already set in the failure; the other fields pass through.
inline LanguageModelException modelFailure(const QString& code, LanguageModelFailure failure = {})
{
    failure.code = code;
    return LanguageModelException(std::move(failure));
}

// Tutor replies as the test scripts them: answers are taken in turn (the last one repeats); each
// call adds its usage and a request measurement to the caller's collector first.
class ScriptedTutorReplies final : public LanguageModelApi {
public:
    // The fields apply in the order held, error, reply. An answer without an error must have a
    // reply, because the call dereferences it.
    struct Answer {
        std::optional<TutorReply> reply{};
        std::exception_ptr error{};
        // Waits for the test to release it.
        bool held = false;
        bool questionParagraphChanged = false;
    };

    QCoro::Task<TutorReply> createTutorReplyRequest(TutorReplyRequest request, LlmCallContext context) override
    {
        requests.append(request);
        // The last answer stays in the list. With A and B scripted, three calls get A, B and B;
        // with an empty list, each call gets "Hello!".
        const Answer answer = answers.size() > 1 ? answers.takeFirst() : answers.value(0, Answer{TutorReply{"Hello!"}});
        // Added before the wait and the error, so a call that is still held or that fails has
        // already reported its usage.
        if (context.usageCollector) {
            context.usageCollector->add(replyUsage());
            context.usageCollector->addRequestMeasurement({.inputCharacters = 1200, .inputTokens = 300});
        }
        if (answer.held) {
            const SharedCompletion<void> release;
            // The queue holds a copy that shares its completion with the one awaited below, which
            // is how releaseOldest() can resume this call.
            held.push_back(release);
            co_await release;
        }
        if (answer.error)
            std::rethrow_exception(answer.error);
        // Set only on success, so after a failed call the evidence is still that of the previous
        // reply. The request number is read when the call ends: if a second call arrives while the
        // first is held, both become provider-2.
        evidence_ = TutorReplyProviderEvidence{.rawProviderResponse = QStringLiteral("{raw}"),
                                               .httpStatus = 200,
                                               .operation = QStringLiteral("tutor_initial"),
                                               .requestId = QStringLiteral("provider-%1").arg(requests.size()),
                                               .languageModel = QStringLiteral("deepseek-flash"),
                                               .questionParagraphChanged = answer.questionParagraphChanged,
                                               .replyBeforeGuard = answer.questionParagraphChanged
                                                   ? std::optional(QStringLiteral("Before?"))
                                                   : std::nullopt};
        co_return *answer.reply;
    }
    QCoro::Task<QString> translateTutorText(QString text, LlmCallContext context) override
    {
        // Recorded before the possible failure, so failed translations are listed as well.
        translated.append(text);
        if (context.usageCollector)
            context.usageCollector->add(replyUsage());
        if (translationsFail)
            throw modelFailure(QStringLiteral("worker_timeout"));
        co_return QStringLiteral("PL: ") + text;
    }
    QCoro::Task<std::optional<QString>> extractName(QString, LlmCallContext) override
    {
        throw StateError(QStringLiteral("not scripted"));
    }
    const std::optional<TutorReplyProviderEvidence>& lastTutorReplyEvidence() const override { return evidence_; }

    // Answers the oldest held call.
    void releaseOldest()
    {
        // Needs at least one held call. The entry leaves the queue before it is completed, because
        // the resumed turn may make another held call and add to the queue.
        SharedCompletion<void> oldest = held.front();
        held.pop_front();
        oldest.complete();
        runPendingEvents();
    }

    QList<Answer> answers;
    QList<TutorReplyRequest> requests;
    QStringList translated;
    bool translationsFail = false;
    std::deque<SharedCompletion<void>> held;

private:
    std::optional<TutorReplyProviderEvidence> evidence_;
};

// Each detection reports its usage first, then waits if held is set, then throws the error or
// returns the result. One completion serves all waiting detections, so they are released together
// and not one by one as tutor replies are.
class ScriptedDialectDetector final : public DialectDetector {
public:
    QCoro::Task<DialectDetectionResult> detect(DialectDetectionRequest request, LlmCallContext context) override
    {
        requests.append(request);
        if (context.usageCollector)
            context.usageCollector->add(replyUsage());
        if (held)
            co_await *held;
        if (error)
            std::rethrow_exception(error);
        co_return result;
    }
    // Set: detections wait until the test completes it.
    std::optional<SharedCompletion<void>> held;
    DialectDetectionResult result = DialectDetectionSucceeded{};
    std::exception_ptr error;
    QList<DialectDetectionRequest> requests;
};

class ScriptedTranscriptRepair final : public TranscriptRepairProcessor {
public:
    QCoro::Task<TranscriptRepairResult> repair(TranscriptRepairRequest request, LlmCallContext context) override
    {
        requests.append(request);
        if (context.usageCollector)
            context.usageCollector->add(replyUsage());
        TranscriptRepairResult result;
        // Without a scripted repair the raw transcript comes back as it was, so tests that don't
        // care about repair see their own text.
        result.displayTranscript = repaired.value_or(request.rawTranscript);
        co_return result;
    }
    std::optional<QString> repaired;
    QList<TranscriptRepairRequest> requests;
};

class ScriptedParagraphSplitter final : public TranscriptParagraphSplitter {
public:
    QCoro::Task<ParagraphSplitResult> split(QString text, LlmCallContext context) override
    {
        texts.append(text);
        if (context.usageCollector)
            context.usageCollector->add(replyUsage());
        if (error)
            std::rethrow_exception(error);
        ParagraphSplitResult answer = result;
        // An empty scripted text stands for the input itself, so a test can set just the status.
        // An empty answer can't be scripted this way.
        if (answer.text.isEmpty())
            answer.text = text;
        co_return answer;
    }
    ParagraphSplitResult result{.status = ParagraphSplitStatus::unchanged};
    std::exception_ptr error;
    QStringList texts;
};

// Has exactly one activity, which makes the activity stored for a new conversation predictable:
// "baking bread".
inline Tutor testTutor()
{
    return Tutor{.id = QStringLiteral("mila"),
                 .name = QStringLiteral("Mila"),
                 .voiceGender = TutorVoiceGender::female,
                 .persona = QStringLiteral("A cheerful baker."),
                 .greeting = QStringLiteral("Hi, I'm Mila!"),
                 .authoredGreetings = {QStringLiteral("Back again?")},
                 .preConversationActivities = {QStringLiteral("baking bread")}};
}

inline UserConfiguration testConfiguration()
{
    return UserConfiguration{.currentEnglishDialect = EnglishDialect::us,
                             .usFemaleVoiceId = QStringLiteral("voice.ava"),
                             .usMaleVoiceId = QStringLiteral("voice.tom"),
                             .userProfile = UserProfile{QStringLiteral("Ola"), EnglishLevel::intermediate}};
}

inline ConversationTurn exchangeTurn(const QString& id, const QString& message = QStringLiteral("I like tea."))
{
    return ConversationTurn{.id = id, .userMessage = message, .tutorReply = TutorReply{.reply = "Nice!"}};
}

// What the speech synthesis host was asked to speak, and when.
struct SpokenUtterance {
    QString text;
    // Empty when the speak call carried a null pause, which keeps "no pause given" apart from a
    // pause of 0.
    std::optional<qint64> pauseAfterMs;
    // Virtual clock time at which the host received the call, so gaps between utterances can be
    // compared exactly.
    std::chrono::milliseconds at{0};
};

// A session on the real store, speech input and speech output (over a fake host), with scripted
// model work and recording diagnostic stores, on a virtual clock.
class ConversationSessionTest : public ::testing::Test, protected ConversationSessionWorld {
protected:
    void SetUp() override
    {
        loadAppPromptTables();
        // The handler notes the utterance and reports success at once, so the speak call is
        // answered without any clock time passing.
        hostedOutput.host.answerWith(hostedOutput.channel, QStringLiteral("speak"),
                                     [this](const engine::MethodCall& call, const engine::MethodReply& reply) {
                                         const engine::ChannelValue pause
                                             = call.arguments.value(QStringLiteral("postUtteranceDelayMilliseconds"));
                                         spoken.append({call.arguments.value(QStringLiteral("text")).toString(),
                                                        pause.isNull() ? std::nullopt : std::optional(pause.toInt()),
                                                        clock.monotonicNow()});
                                         reply.success();
                                     });
    }

    // Disposes the session and then runs what is still queued while the fixture's members exist,
    // since leftover tasks may use the store and the fakes.
    void TearDown() override
    {
        if (session)
            runCoroutine(session->dispose());
        runPendingEvents();
    }

    // The services are built on *store, so the store is replaced and loaded first. Tests that need
    // stored turns call this before open(), which otherwise loads a state without any.
    void load(ApplicationState state)
    {
        store = std::make_unique<ApplicationStateStore>([state]() -> QCoro::Task<ApplicationState> { co_return state; },
                                                        disk.saver());
        runCoroutine(store->load());
        services.emplace(
            sessionServices(*store, {.replies = replies, .repair = repair, .splitter = splitter, .detector = detector},
                            [] { return Locale(QStringLiteral("pl")); }));
    }

    // A negative count means "as many as there are turns": two turns give 2, while two turns with
    // completedTurns 10 give 10, as if older turns were no longer stored.
    static ApplicationState stateWith(TurnList turns = {}, qint64 completedTurns = -1)
    {
        // Read the size before the list is moved into the state below; afterwards it could no
        // longer be relied on.
        const qint64 count = completedTurns >= 0 ? completedTurns : turns.size();
        return ApplicationState(ApplicationState::Values{.userConfiguration = testConfiguration(),
                                                         .conversations = {{testTutor().id, std::move(turns)}},
                                                         .completedTurnCount = count});
    }

    // beforeWaiting is copied into the setup here, so a test has to assign it before calling
    // open().
    void open(ConversationContext context = MainConversationContext{testTutor().id})
    {
        if (!store)
            load(stateWith());
        session = std::make_shared<ConversationSession>(
            *services, translation,
            ConversationSessionSetup{.tutor = testTutor(),
                                     .context = std::move(context),
                                     .beforeWaiting = beforeWaiting,
                                     .onPermissionInterrupted = [this]() -> QCoro::Task<void> {
                                         ++permissionReports;
                                         co_return;
                                     },
                                     .drawActivity =
                                         [](const Tutor& tutor) {
                                             // Takes the first activity instead of a random one,
                                             // so the stored value can be compared.
                                             return tutor.preConversationActivities.isEmpty()
                                                 ? std::nullopt
                                                 : std::optional(tutor.preConversationActivities.first());
                                         }});
        // Recording starts after construction, and the list is not cleared when a test opens a
        // second session.
        QObject::connect(session.get(), &ConversationSession::stateChanged,
                         [this](const ConversationState& state) { states.append(state); });
    }

    // Lets everything run that can without the clock, then moves the clock in steps until the
    // task ends (or `limit` of virtual time has passed).
    template<typename T>
    void settle(TaskProbe<T>& probe, std::chrono::milliseconds limit = 30s)
    {
        runPendingEvents();
        // Stops as soon as the task is done, or after at most 600 steps with the default 30 s.
        // Reaching the limit is not reported as a failure, so callers check the probe themselves.
        for (std::chrono::milliseconds passed{0}; !probe.isDone() && passed < limit; passed += 50ms) {
            clock.advance(50ms);
            runPendingEvents();
        }
    }

    void settleFor(std::chrono::milliseconds span)
    {
        runPendingEvents();
        // Moves in whole steps of 50 ms, so a span of 120 ms advances the clock by 150 ms. Events
        // run after each step, which lets a timer started in one step fire in a later one.
        for (std::chrono::milliseconds passed{0}; passed < span; passed += 50ms) {
            clock.advance(50ms);
            runPendingEvents();
        }
    }

    // Returns with the turn under way: everything that needs neither the clock nor a held step has
    // run. settle() takes it to the end.
    TaskProbe<void> send(const QString& text, LearnerInputChannel channel = LearnerInputChannel::typed)
    {
        TaskProbe<void> sending(session->sendText(text, channel));
        runPendingEvents();
        return sending;
    }

    QList<ConversationStatus> statuses() const
    {
        QList<ConversationStatus> seen;
        for (const ConversationState& state : states)
            seen.append(state.status);
        return seen;
    }

    QStringList spokenTexts() const
    {
        QStringList texts;
        for (const SpokenUtterance& utterance : spoken)
            texts.append(utterance.text);
        return texts;
    }

    TurnList storedTurns() const { return store->data()->conversationFor(testTutor().id); }

    QList<SpokenUtterance> spoken;
    ScriptedTutorReplies replies;
    // Uses replies by reference and is therefore declared after it, so that it is built later and
    // destroyed earlier.
    LanguageModelTranslationService translation{
        {.model = replies, .learnerLanguage = [] { return Locale(QStringLiteral("pl")); }}};
    ScriptedDialectDetector detector;
    ScriptedTranscriptRepair repair;
    ScriptedParagraphSplitter splitter;
    ScriptedStateSaver disk;
    std::unique_ptr<ApplicationStateStore> store;
    std::optional<ConversationSessionServices> services;
    std::function<QCoro::Task<void>()> beforeWaiting;
    int permissionReports = 0;
    // Declared after the store, services and fakes it works with, so the fixture's hold on it ends
    // before they are destroyed.
    std::shared_ptr<ConversationSession> session;
    QList<ConversationState> states;
};

} // namespace kelmora::test
