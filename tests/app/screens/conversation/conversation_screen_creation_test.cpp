/*
 * Checks what opening the conversation screen sets off by itself: the greeting sequence, a new
 * activity for a fresh entry, and a reply kept back for an advertisement. Creation only schedules
 * this work, so the tests look once right after opening and again after frames have run. The
 * notices record the greeting sequence as text lines, which lets the tests tell scheduled,
 * started, interrupted and finished apart.
 */
#include "tests/app/screens/conversation/conversation_screen_fixture.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

const QString tutorGreeting = QStringLiteral("Hi, I'm Mila!");

// Such a marker lies in the turn list but does not count as a real turn, so a history made only of
// markers is still greeted.
ConversationTurn markerTurn(const QString& id)
{
    return ConversationTurn::dialectChangeMarker(id, QStringLiteral("Switched to English UK"));
}

TEST_F(ConversationScreenTest, AFreshMainConversationSpeaksTheGreetingAndTheNamesNoticeAfterTheFirstFrame)
{
    openScreen();
    // Audio counts as busy from the moment the greeting is scheduled, before anything has been
    // spoken.
    EXPECT_FALSE(fields().audioIdle);
    EXPECT_TRUE(spoken.isEmpty()) << "nothing is spoken before the first frame";
    settleScreen();
    ASSERT_GE(spoken.size(), 1);
    EXPECT_EQ(spoken.first().text, tutorGreeting);
    EXPECT_TRUE(spokenTexts().contains(sharedText(SharedText::namesNoticeBody)));
    EXPECT_TRUE(fields().audioIdle);
    // The whole list is compared, so an extra, missing or reordered line fails the test.
    EXPECT_EQ(notices,
              (QStringList{"event=sequence_scheduled tutor=mila stage=greeting error_type=none",
                           "event=sequence_started tutor=mila stage=greeting error_type=none",
                           "event=sequence_finished tutor=mila stage=complete error_type=none"}));
}

TEST_F(ConversationScreenTest, TheGreetingIsScheduledOnlyForAMainConversationWithoutRealTurnsAndNoSuppression)
{
    struct Case {
        const char* name;
        TurnList turns;
        bool training;
        bool suppress;
        // Holds the stage expected in the not_scheduled line.
        std::optional<QString> notice; // none: scheduled
    };
    const QList<Case> cases{
        {"empty main conversation", {}, false, false, std::nullopt},
        {"only dialect-change markers", {markerTurn("variant-1"), markerTurn("variant-2")}, false, false, std::nullopt},
        {"one real turn", {markerTurn("variant-1"), exchangeTurn("turn-1")}, false, false, "existing_history"},
        {"suppressed by the navigator", {}, false, true, "navigation_suppressed"},
        {"practice", {exchangeTurn("turn-1")}, true, false, "existing_history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compose(stateWith(c.turns));
        // Lines from the case before would shift value(0) and break the comparison of the whole
        // list.
        notices.clear();
        ConversationScreenRequest request = c.training ? trainingRequest() : ConversationScreenRequest{};
        request.suppressFreshGreeting = c.suppress;
        openScreen(std::move(request));
        if (c.notice) {
            EXPECT_TRUE(fields().audioIdle);
            EXPECT_EQ(
                notices,
                QStringList{
                    QStringLiteral("event=sequence_not_scheduled tutor=mila stage=%1 error_type=none").arg(*c.notice)});
        } else {
            EXPECT_FALSE(fields().audioIdle);
            EXPECT_EQ(notices.value(0),
                      QStringLiteral("event=sequence_scheduled tutor=mila stage=greeting error_type=none"));
        }
        controller->dispose();
        controller.reset();
        // Lets work left over from the disposed screen run out before the next case composes its
        // state.
        settleScreen(500ms);
    }
}

TEST_F(ConversationScreenTest, AFreshEntryStoresANewActivityAfterTheFirstFrame)
{
    compose(stateWith());
    openScreen({.freshConversationEntry = true});
    // Opening alone stores nothing yet; the activity appears once frames have run.
    EXPECT_EQ(store->data()->preConversationActivityFor(testTutor().id), std::nullopt);
    settleScreen(500ms);
    EXPECT_EQ(store->data()->preConversationActivityFor(testTutor().id), QStringLiteral("baking bread"));
}

TEST_F(ConversationScreenTest, AReplyHeldForTheAdvertisementIsSpokenAfterTheFirstFrame)
{
    compose(stateWith({exchangeTurn("turn-1")}));
    openScreen({.replyToSpeakAfterAdvertisement = TutorReply{.reply = QStringLiteral("Tenth reply.")}});
    EXPECT_TRUE(spoken.isEmpty());
    settleScreen();
    EXPECT_TRUE(spokenTexts().contains(QStringLiteral("Tenth reply.")));
}

TEST_F(ConversationScreenTest, AGreetingEndingAfterDisposalOnlyWritesItsLastLine)
{
    std::optional<engine::MethodReply> heldSpeech;
    hostedOutput.host.answerWith(
        hostedOutput.channel, QStringLiteral("speak"),
        [&](const engine::MethodCall&, const engine::MethodReply& reply) { heldSpeech = reply; });
    openScreen();
    settleScreen(200ms);
    ASSERT_TRUE(heldSpeech.has_value());
    ASSERT_EQ(notices.size(), 2); // scheduled, started
    controller->dispose();
    // Taken after dispose(), so a change reported by the late end of the speech would raise the
    // count.
    const int changesAtDisposal = changes;
    // The speech now ends with no live screen behind it: the sequence still writes its finished
    // line, but audioIdle stays false.
    heldSpeech->success();
    settleScreen();
    EXPECT_EQ(changes, changesAtDisposal);
    EXPECT_EQ(notices.last(), QStringLiteral("event=sequence_finished tutor=mila stage=complete error_type=none"));
    EXPECT_FALSE(fields().audioIdle) << "the disposed screen's fields stay as they were";
}

TEST_F(ConversationScreenTest, ASendInterruptsTheScheduledGreeting)
{
    openScreen();
    // No frame has run yet, so the greeting is interrupted while it is merely scheduled, and audio
    // is idle again within the call.
    controller->submit(QStringLiteral("Hello there"));
    EXPECT_TRUE(fields().audioIdle);
    EXPECT_TRUE(notices.contains(
        QStringLiteral("event=sequence_interrupted tutor=mila stage=learner_sent_message error_type=none")));
}

} // namespace
} // namespace kelmora::test
