/*
 * Follows a learner into a conversation and out of it again, through a finish, a dialect gate, a
 * practice and an advertisement, with the real conversation service behind the host. The base
 * fixture composes the store and the service; this one puts a navigator and a host on top of them.
 * A test acts through the navigator, the screen's controller or a click, lets events and frames
 * settle, then compares the navigator's destination with the conversation screen found under the
 * host. Whether that screen was kept or replaced matters as much as the destination.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/conversation_screen_host.h"
#include "app/shell/application_screen_host.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"
#include "tests/support/component_stage.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/frame_pump.h"
#include "tests/support/navigator_world.h"
#include "tests/support/pending_events.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The screen host over a navigator and the real conversation service on scripted speech and model.
class ConversationDestinations : public ConversationScreenTest {
protected:
    // The order is fixed: compose comes before the navigator, which takes the store, and the host
    // comes last because it takes the navigator, the store and the service.
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        loadAppSharedEnglishTexts();
        ConversationTurn corrected = exchangeTurn(QStringLiteral("turn-1"), QStringLiteral("I goed home."));
        corrected.tutorReply.correctionKind = CorrectionKind::grammar;
        corrected.tutorReply.correctionEnglishForm = QStringLiteral("I went home.");
        corrected.tutorReply.correctionExplanation = QStringLiteral("Past tense.");
        compose(stateWith({corrected}).copyWith({.uiLanguageScreenPassed = true}));
        // US English is ready, so choosing a tutor leads straight to the conversation. UK English
        // is left out, which is what brings up the gate.
        variants.ready.insert(EnglishDialect::us);
        // Built in place because its services need the composed store. The step after tutor and
        // dialect is fixed to the conversation, so no profile or other step comes between.
        navigator.emplace(ApplicationScreenHostNavigator::Services{
            .store = store.get(),
            .voices = &installed,
            .languageVariants = &variants,
            .stepAfterTutorAndDialect
            = [](const ApplicationState&, EnglishDialect) { return ApplicationDestination::conversation; },
            .recordPublicAction = [](const QString&) {}});
        // The bootstrap returns at once, since the state was already handed to compose. Errors are
        // kept as text, so a failed comparison with the empty list prints what went wrong.
        host = new ApplicationScreenHost(
            {.destinations
             = {.navigator = &*navigator,
                .store = store.get(),
                .conversation = ConversationDestinationServices{.conversations = *service,
                                                                .installedVoices = installed,
                                                                .variants = variants},
                .recordError
                = [this](std::exception_ptr error) { recorded.append(ErrorDescription::of(error).error); }},
             .bootstrap = []() -> QCoro::Task<void> { co_return; },
             .setScreen = [this](const QString& screen) { screens.append(screen); }},
            stage.window());
        host->setGeometry(QRect(QPoint(), QSize(1440, 1004)));
        host->show();
        stage.show();
        settle();
    }

    void TearDown() override
    {
        // The host goes first, while the service, the navigator and the store it uses still exist.
        // The events run next so that work it left in the queue ends before the base fixture is
        // torn down.
        delete host;
        runPendingEvents();
        ConversationScreenTest::TearDown();
    }

    // Events and frames take turns because each can give rise to the other. Three rounds of two
    // frames make six frames in all.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            runPendingEvents();
            pumpFrames(stage.frames(), 2);
        }
    }

    void enterConversation()
    {
        navigator->beginTutorSelection();
        navigator->selectTutor(testTutor());
        settle();
    }

    // Searches the tree under the host by type and gives null while another page is shown, so it
    // also tells whether a conversation is on display.
    ConversationScreenHost* shown() const { return host->findChild<ConversationScreenHost*>(); }

    ComponentStage stage;
    FakeLanguageVariants variants;
    FakeSystemVoiceCatalog systemVoices;
    // Refers to the system voices, which must therefore be declared above it.
    VoiceCatalogService installed{systemVoices};
    std::optional<ApplicationScreenHostNavigator> navigator;
    ApplicationScreenHost* host = nullptr;
    QStringList screens;
    QStringList recorded;
};

TEST_F(ConversationDestinations, ATutorChosenWithAReadyDialectOpensItsConversation)
{
    enterConversation();

    ASSERT_EQ(navigator->destination(), ApplicationDestination::conversation);
    ConversationScreenHost* screen = shown();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->controller().tutor().id, testTutor().id);
    EXPECT_FALSE(screen->controller().isTraining());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screens.last(), QStringLiteral("conversation"));
    EXPECT_EQ(recorded, QStringList());
    saveScreenshot(stage.window(), QStringLiteral("host-conversation"));
}

TEST_F(ConversationDestinations, TheSameConversationKeepsItsScreenAcrossNavigatorChanges)
{
    enterConversation();
    ConversationScreenHost* first = shown();
    ASSERT_NE(first, nullptr);

    // Signals a change although nothing changed. The conversation is the same, so the host must
    // keep the very same widget.
    Q_EMIT navigator->changed();
    settle();

    EXPECT_EQ(shown(), first);
}

TEST_F(ConversationDestinations, LeavingTheMainConversationReturnsToTheTutorSelection)
{
    enterConversation();
    ASSERT_NE(shown(), nullptr);

    // Finishing takes two steps, the request and its confirmation. The screen's own work is
    // settled first, then the host's frames.
    shown()->controller().requestFinish();
    shown()->controller().confirmFinish();
    settleScreen();
    settle();

    EXPECT_EQ(navigator->destination(), ApplicationDestination::tutorSelection);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(ConversationDestinations, ADialectThatIsNotReadyShowsTheGateAndStayingReturnsToTheSameConversation)
{
    enterConversation();
    // UK English is not in the ready set, so the change ends at the gate and the conversation
    // screen is taken down.
    runCoroutine(navigator->requestVariantChange(EnglishDialect::uk));
    settle();

    ASSERT_EQ(navigator->destination(), ApplicationDestination::variantGate);
    EXPECT_EQ(shown(), nullptr);
    QWidget* stay = findElement<QWidget>(host, QStringLiteral("variant-gate-stay"));
    ASSERT_NE(stay, nullptr);
    saveScreenshot(stage.window(), QStringLiteral("host-variant-gate"));

    QTest::mouseClick(stay, Qt::LeftButton);
    settle();

    EXPECT_EQ(navigator->destination(), ApplicationDestination::conversation);
    // No conversation screen existed while the gate was up, so this one was built anew on the way
    // back.
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(recorded, QStringList());
}

TEST_F(ConversationDestinations, APracticeReplacesTheScreenAndLeavingItReturnsToTheMainConversation)
{
    enterConversation();
    ConversationScreenHost* main = shown();
    ASSERT_NE(main, nullptr);
    // Turns null when the widget is destroyed. Comparing plain pointers could mislead, since a new
    // screen may get the address of the old one.
    const QPointer<ConversationScreenHost> mainAlive(main);

    runCoroutine(navigator->startTraining(QStringLiteral("turn-1")));
    settle();

    ConversationScreenHost* practice = shown();
    ASSERT_NE(practice, nullptr);
    EXPECT_TRUE(mainAlive.isNull());
    EXPECT_TRUE(practice->controller().isTraining());
    // The destination is conversation in both cases; the last part of the key makes the
    // difference. It goes from conversation-mila to conversation-training:mila:turn-1, and with
    // the key the screen is replaced.
    EXPECT_EQ(host->pageKey(), QStringLiteral("destination:conversation:conversation-training:mila:turn-1"));

    // The same two calls that leave the main conversation for the tutor selection lead from a
    // practice back to the main conversation.
    practice->controller().requestFinish();
    practice->controller().confirmFinish();
    settleScreen();
    settle();

    EXPECT_EQ(navigator->destination(), ApplicationDestination::conversation);
    ASSERT_NE(shown(), nullptr);
    EXPECT_FALSE(shown()->controller().isTraining());
    EXPECT_EQ(host->pageKey(), QStringLiteral("destination:conversation:conversation-mila"));
    EXPECT_EQ(recorded, QStringList());
}

TEST_F(ConversationDestinations, TheAdvertisementClosesIntoAFreshConversationThatTakesTheHeldReply)
{
    enterConversation();
    const QPointer<ConversationScreenHost> before(shown());
    // The reply is held by the navigator while the advertisement is up, because the screen that
    // would speak it is destroyed.
    navigator->showAdvertisementAfterCompletedTurn(TutorReply{.reply = QStringLiteral("Nice!")});
    settle();

    ASSERT_EQ(navigator->destination(), ApplicationDestination::conversationAdvertisement);
    EXPECT_TRUE(before.isNull());
    QWidget* close = findElement<QWidget>(host, QStringLiteral("conversation-ad-close"));
    ASSERT_NE(close, nullptr);

    QTest::mouseClick(close, Qt::LeftButton);
    settle();

    EXPECT_EQ(navigator->destination(), ApplicationDestination::conversation);
    ASSERT_NE(shown(), nullptr);
    // Empty again, so the new conversation has taken the reply and it cannot be spoken a second
    // time.
    EXPECT_EQ(navigator->fields().replyToSpeakAfterAdvertisement, std::nullopt);
    // Compares the last two names reported and ignores the ones from the way in.
    EXPECT_EQ(screens.mid(screens.size() - 2),
              QStringList({QStringLiteral("conversationAdvertisement"), QStringLiteral("conversation")}));
    EXPECT_EQ(recorded, QStringList());
}

} // namespace
} // namespace kelmora::test
