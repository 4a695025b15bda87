/*
 * Runs typed turns through the whole path: the screen's draft and send, the real conversation
 * service and client, and a loopback server that gives prepared answers. The fixture stores eight
 * turns first, so the two messages of the test become the ninth and the tenth, where the
 * advertisement is due. Real socket time and the test's own clock both have to move, which
 * sendAndWait does in turns.
 */
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/wait_until.h"

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// The reply is JSON within JSON: the content object is dumped to a string and placed in the
// message, so a client has to parse twice. Both correction fields are null, meaning a turn without
// a correction.
QByteArray completionOf(const QString& reply)
{
    const json::Json content
        = {{"reply", json::toUtf8(reply)}, {"correctionEnglishForm", nullptr}, {"correctionExplanation", nullptr}};
    const json::Json body = {{"usage", {{"prompt_cache_miss_tokens", 900}, {"completion_tokens", 40}}},
                             {"choices",
                              json::Json::array({{{"message", {{"role", "assistant"}, {"content", content.dump()}}},
                                                  {"finish_reason", "stop"}}})}};
    return json::encode(body);
}

// The screen on the real conversation service, with the real client against the loopback
// tutoring service and the speech output against the fake host.
class ConversationScreenWholeTurnTest : public ConversationScreenTest {
protected:
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        // The turns must be loaded before the service is composed on the loopback work.
        load(stateWith(exchangeTurns(8)));
        composeService(loopback.work());
    }

    // Answers come over a socket: wait a little for them, and move the clock and the frames
    // when nothing is left but waiting on them.
    void sendAndWait(const QString& text)
    {
        const qsizetype before = storedTurns().size();
        controller->messageDraft()->setTextWithCaretAtEnd(text);
        controller->send();
        // Each round gives the socket up to 20 ms of real time, then moves the test clock by 100
        // ms and draws a frame. 400 rounds bound this at about 8 s real and 40 s simulated; a turn
        // that never settles then fails in the caller's checks.
        for (int round = 0; round < 400 && !turnSettled(before); ++round) {
            if (!waitUntil([&] { return turnSettled(before); }, 20ms)) {
                clock.advance(100ms);
                frame();
            }
        }
    }

    // The status alone would not do: it is still completed from the turn before, so a second send
    // would seem settled at once. The stored count must have grown as well.
    bool turnSettled(qsizetype before) const
    {
        return storedTurns().size() > before
            && (fields().sessionState.status == ConversationStatus::completed
                || fields().sessionState.status == ConversationStatus::failed);
    }

    // Built from the base fixture's clock and daily limit, which exist before this member and
    // outlive it.
    LoopbackModelOperations loopback{clock, dailyLimit};
};

TEST_F(ConversationScreenWholeTurnTest, ATypedTurnIsSpokenAndTheTenthHandsItsReplyToTheAdvertisement)
{
    // The two answers are served in order, one for each message.
    loopback.service.route(QString::fromLatin1(LoopbackTutoringService::completionPath),
                           {LoopbackResponse::json(200, completionOf(QStringLiteral("Bread needs time."))),
                            LoopbackResponse::json(200, completionOf(QStringLiteral("Rye is my favourite.")))});
    openScreen();
    frame();

    sendAndWait(QStringLiteral("I baked bread today."));
    ASSERT_EQ(storedTurns().size(), 9) << ErrorDescription::of(fields().sessionState.failure).error.toStdString();
    EXPECT_EQ(storedTurns().last().userMessage, QStringLiteral("I baked bread today."));
    EXPECT_EQ(fields().sessionState.status, ConversationStatus::completed);
    EXPECT_TRUE(spokenTexts().contains(QStringLiteral("Bread needs time.")));
    EXPECT_EQ(controller->messageDraft()->text(), QString());
    EXPECT_TRUE(advertisements.isEmpty());

    sendAndWait(QStringLiteral("Which bread do you like?"));
    ASSERT_EQ(storedTurns().size(), 10);
    EXPECT_EQ(advertisements, QStringList{"Rye is my favourite."});
    // The ninth reply was spoken at once; the tenth goes to the advertisement instead, so speaking
    // it here would be too early.
    EXPECT_FALSE(spokenTexts().contains(QStringLiteral("Rye is my favourite.")))
        << "the tenth reply is spoken when the screen comes back";
    // One request for each message, so nothing was sent twice.
    EXPECT_EQ(loopback.service.requests().size(), 2);
}

} // namespace
} // namespace kelmora::test
