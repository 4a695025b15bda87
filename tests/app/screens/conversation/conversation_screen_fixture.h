/*
 * Builds the conversation screen's controller over a working service and store, and keeps what
 * leaves it in plain lists a test can read. A test may compose a state first; otherwise openScreen
 * composes a default one, then creates the controller and sends it its first dependenciesChanged.
 * After that nothing moves by itself: the test pumps frames and advances the virtual clock, by
 * hand or through settleScreen. SetUp installs hooks that are shared by the whole process, for
 * detached errors and Qt's messages, and TearDown removes them once the controller is gone and
 * late work has had time to finish.
 */
#pragma once

#include "app/components/foundation/frame_scheduler.h"
#include "app/conversation/session/conversation_service.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen_controller.h"
#include "app/screens/conversation/fresh_greeting_notice.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"
#include "tests/support/temporary_app_support.h"

namespace kelmora::test {

// Exchanges "turn-1" to "turn-<count>".
inline TurnList exchangeTurns(int count)
{
    TurnList turns;
    // Numbering starts at 1, so a count of 20 ends with "turn-20", and a count of zero gives an
    // empty list.
    for (int i = 1; i <= count; ++i)
        turns.append(exchangeTurn(QStringLiteral("turn-%1").arg(i)));
    return turns;
}

// Tutor replies from the session fixture's script; translations and names answered by the test.
class ScreenModel final : public LanguageModelApi {
public:
    // The model keeps a reference, so the replies must outlive it. The fixture passes an object
    // from its base class, which is destroyed after the fixture's own members.
    explicit ScreenModel(ScriptedTutorReplies& replies)
        : replies_(replies)
    {
    }
    QCoro::Task<TutorReply> createTutorReplyRequest(TutorReplyRequest request, LlmCallContext context) override
    {
        return replies_.createTutorReplyRequest(std::move(request), std::move(context));
    }
    QCoro::Task<QString> translateTutorText(QString text, LlmCallContext context) override
    {
        return answers.translateTutorText(std::move(text), std::move(context));
    }
    QCoro::Task<std::optional<QString>> extractName(QString text, LlmCallContext context) override
    {
        return answers.extractName(std::move(text), std::move(context));
    }
    // Asked of the object that serves the reply requests, since answers is never handed one.
    const std::optional<TutorReplyProviderEvidence>& lastTutorReplyEvidence() const override
    {
        return replies_.lastTutorReplyEvidence();
    }

    // Public so that a test can script translations and names on it directly.
    ScriptedLanguageModel answers;

private:
    ScriptedTutorReplies& replies_;
};

// A detached error is turned into text as it arrives, so a test can compare strings instead of
// rethrowing an exception.
struct SunkError {
    QString context;
    QString message;
};

// The controller over the real conversation service, sessions, store and speech (over a fake
// host), with the model scripted, on a virtual clock and a frame scheduler the test pumps.
class ConversationScreenTest : public ConversationSessionTest {
protected:
    void SetUp() override
    {
        ConversationSessionTest::SetUp();
        runCoroutine(reporter.initialize(clock));
        // The sink captures this test, so it must be replaced before the test is destroyed;
        // TearDown does that.
        setDetachedErrorSink([this](std::exception_ptr error, const QString& context) {
            sunk.append({context, ErrorDescription::of(error).error});
        });
        // Set before the handler is installed, so that the first notice already finds a test to
        // land in.
        recording = this;
        previousHandler = qInstallMessageHandler(&ConversationScreenTest::recordNotice);
        // Without this rule the category's debug lines could be filtered out before the message
        // handler sees them.
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.fresh_greeting_notice.debug=true"));
    }

    void TearDown() override
    {
        // Null when a test never opened the screen through openScreen, as when it uses a host of
        // its own.
        if (controller)
            controller->dispose();
        controller.reset();
        // Work that outlives the controller gets a virtual second to end while the sink and the
        // message handler are still in place, so its errors and notices are still recorded.
        settleFor(std::chrono::seconds(1));
        qInstallMessageHandler(previousHandler);
        recording = nullptr;
        setDetachedErrorSink({});
        ConversationSessionTest::TearDown();
    }

    // The developer log's lines reach the running test.
    static void recordNotice(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Qt takes a plain function as its handler, so the running test is reached through the
        // static pointer. Messages of other categories are dropped here, not passed on to the
        // previous handler.
        if (recording && QString::fromLatin1(context.category) == QStringLiteral("kelmora.fresh_greeting_notice"))
            recording->notices.append(message);
    }
    static inline ConversationScreenTest* recording = nullptr;

    void compose(ApplicationState state)
    {
        // The state is loaded first because composeService dereferences the store.
        load(std::move(state));
        composeService({.replies = model, .repair = repair, .splitter = splitter, .detector = detector});
    }

    void composeService(ConversationModelWork work)
    {
        // The locale is made from languageTag at each call, so a test can change the tag after
        // composing and the next call sees it.
        services.emplace(sessionServices(*store, work, [this] { return Locale(languageTag); }));
        recovery.emplace(PermissionRecoveryController::Dependencies{*store, speechInput, reporter});
        // Built last: it is given the session services and the permission recovery created just
        // above, and both have to stay alive as long as it does.
        service.emplace(ConversationService::Dependencies{
            .sessions = *services, .permissionRecovery = *recovery, .profileExtractionFailures = profileStore});
    }

    void openScreen(ConversationScreenRequest request = {})
    {
        // A test that has composed its own state keeps it; this default is only for those that
        // have not.
        if (!service)
            compose(stateWith());
        // An empty id means the caller did not choose a tutor, as with the default request and
        // trainingRequest.
        if (request.tutor.id.isEmpty())
            request.tutor = testTutor();
        controller = std::make_unique<ConversationScreenController>(
            ConversationScreenServices{.store = *store,
                                       .conversationService = *service,
                                       .frames = frames,
                                       .learnerLanguageTag = [this] { return languageTag; },
                                       .localizations = [this] { return english; }},
            ConversationScreenExits{.requestProfileVoiceChange = [this] { exits.append("voice-change"); },
                                    .finish = [this] { exits.append("finish"); },
                                    .showAdvertisementAfterCompletedTurn
                                    = [this](const TutorReply& reply) { advertisements.append(reply.reply); },
                                    .requestVariantChange = [this](EnglishDialect) -> QCoro::Task<void> {
                                        exits.append("variant");
                                        // The co_return makes the lambda a coroutine, which the
                                        // task return type needs, though there is nothing to wait
                                        // for.
                                        co_return;
                                    }},
            std::move(request));
        // Connected before dependenciesChanged, so that signals raised by that first call are
        // counted; those raised inside the constructor are not.
        QObject::connect(controller.get(), &ConversationScreenController::changed, [this] { ++changes; });
        controller->dependenciesChanged();
    }

    // Opens the screen over a store that holds the launch-debug map.
    void openScreenWithLaunchDebug(json::Json map, ConversationScreenRequest request = {})
    {
        // Composing comes first because it loads the store that takes the map. openScreen then
        // finds a service and does not compose again, which would load the store a second time
        // after the map was set.
        if (!service)
            compose(stateWith());
        store->setLaunchDebug(std::move(map));
        openScreen(std::move(request));
    }

    static ConversationScreenRequest trainingRequest(const QString& sourceTurnId = QStringLiteral("turn-1"))
    {
        // The tutor is left unset for openScreen to fill in, while the context already names the
        // same test tutor.
        return {.context = TrainingConversationContext{testTutor().id, sourceTurnId}};
    }

    const ConversationScreenFields& fields() const { return controller->fields(); }
    // Raises the signal alone, so the controller reacts to a state the session did not reach by
    // itself.
    void emitState(const ConversationState& state) { Q_EMIT controller->session().stateChanged(state); }
    void frame(int count = 1) { pumpFrames(frames, count); }
    // Frames and the clock until the speech and saves in flight are done.
    void settleScreen(std::chrono::milliseconds span = std::chrono::seconds(5))
    {
        // Each round draws a frame and then moves the clock by 50 ms, so the default of five
        // seconds takes 100 rounds. A span that is no multiple of 50 is rounded up: 120 ms runs
        // the rounds at 0, 50 and 100 and moves the clock by 150 ms.
        for (std::chrono::milliseconds passed{0}; passed < span; passed += std::chrono::milliseconds(50)) {
            frame();
            clock.advance(std::chrono::milliseconds(50));
        }
        // One more frame, for what the last step of the clock set off.
        frame();
    }
    QStringList sunkContexts() const
    {
        QStringList contexts;
        for (const SunkError& error : sunk)
            contexts.append(error.context);
        return contexts;
    }

    TemporaryAppSupport support;
    ProductErrorReporter reporter;
    ScriptedProfileExtractionStore profileStore;
    ScreenModel model{replies};
    // Declared before the service that uses it, so it is destroyed after it.
    std::optional<PermissionRecoveryController> recovery;
    std::optional<ConversationService> service;
    ui::FrameScheduler frames;
    // Read through lambdas by the services and the controller, so changing it takes effect without
    // opening the screen again.
    QString languageTag = QStringLiteral("pl");
    std::shared_ptr<const AppLocalizations> english{AppLocalizations::delegate.load(Locale(QStringLiteral("en")))};
    std::unique_ptr<ConversationScreenController> controller;
    QStringList exits;
    QStringList advertisements;
    QList<SunkError> sunk;
    QStringList notices;
    int changes = 0;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace kelmora::test
