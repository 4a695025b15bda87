/*
 * Checks how ConversationService makes conversation and settings sessions, draws activities and
 * passes a permission failure on to the recovery controller. The fixture builds the service on the
 * store that ConversationSessionTest loads, with one stored turn for the main conversation to show
 * and the practice to refer to. The conversations made here are not the base fixture's own
 * session, so its TearDown does not dispose them and the tests do.
 */
#include "app/conversation/session/conversation_service.h"
#include "app/conversation/session/conversation_settings_session.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/wait_until.h"

namespace kelmora::test {
namespace {

class ConversationServiceTest : public ConversationSessionTest {
protected:
    // load() creates the store and the services, so it has to run before the controller and the
    // service that are built on them.
    void SetUp() override
    {
        ConversationSessionTest::SetUp();
        runCoroutine(reporter.initialize(clock));
        load(stateWith({exchangeTurn(QStringLiteral("turn-1"))}));
        recovery.emplace(PermissionRecoveryController::Dependencies{*store, speechInput, reporter});
        service.emplace(ConversationService::Dependencies{
            .sessions = *services, .permissionRecovery = *recovery, .profileExtractionFailures = profileStore});
    }

    TemporaryAppSupport support;
    ProductErrorReporter reporter;
    RecordingProfileExtractionStore profileStore;
    // Optional because their dependencies exist only after load(); the service is declared later
    // and so destroyed before the controller it was given.
    std::optional<PermissionRecoveryController> recovery;
    std::optional<ConversationService> service;
};

TEST_F(ConversationServiceTest, SessionsAreMadeForTheMainConversationOrAPracticeOnOneTurn)
{
    const auto main = service->startMainConversation(testTutor(), {});
    EXPECT_EQ(main->conversationId(), QStringLiteral("mila"));
    EXPECT_EQ(main->history().size(), 1);
    const auto practice = service->startTrainingConversation(QStringLiteral("turn-1"), testTutor(), {});
    EXPECT_EQ(practice->conversationId(), QStringLiteral("training:mila:turn-1"));
    EXPECT_TRUE(std::holds_alternative<TrainingConversationContext>(practice->context()));
    EXPECT_TRUE(service->startSettings());
    runCoroutine(main->dispose());
    runCoroutine(practice->dispose());
}

TEST_F(ConversationServiceTest, ActivitiesAreDrawnFromTheTutorsLinesAndNoneWithoutAny)
{
    Tutor tutor = testTutor();
    tutor.preConversationActivities = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QSet<QString> drawn;
    // With an even draw, the chance that 200 draws miss one of three lines is about 3 * (2/3)^200,
    // practically zero. A draw without a value would add an empty string and fail the comparison.
    for (int draw = 0; draw < 200; ++draw)
        drawn.insert(service->drawActivity(tutor).value_or(QString()));
    EXPECT_EQ(drawn, (QSet<QString>{"a", "b", "c"}));
    tutor.preConversationActivities = {};
    EXPECT_EQ(service->drawActivity(tutor), std::nullopt);
}

TEST_F(ConversationServiceTest, ADictationWithoutPermissionsReportsAConversationInterruption)
{
    permissions.microphone = AudioPermissionStatus::denied;
    permissions.microphoneGranted = false;
    const auto conversation = service->startMainConversation(testTutor(), {});
    TaskProbe<void> starting(conversation->startSpeechInput());
    // The interruption is journalled on a worker thread.
    waitUntil([&] { return starting.isDone(); });
    EXPECT_TRUE(starting.succeeded()) << starting.failureText().toStdString();
    // The interruption has to reach both the controller and the stored state, while the call
    // itself ends without an error.
    EXPECT_EQ(recovery->interruption(), PermissionInterruption::conversation);
    EXPECT_EQ(store->data()->permissionInterruption(), PermissionInterruption::conversation);
    runCoroutine(conversation->dispose());
}

} // namespace
} // namespace kelmora::test
