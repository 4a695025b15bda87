/*
 * Draws a full history on the backdrop and saves two pictures of it, one as first shown and one
 * scrolled to the end. The history is moved from the fixture's host into the backdrop, filled with
 * turns and settled for three frames before the first picture. The test only asserts that saving
 * gave a path; what the pictures show is left to the eye.
 */
#include "app/components/surfaces/porcelain_backdrop.h"
#include "tests/app/screens/conversation/history/history_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace kelmora::test {
namespace {

// A picture to look at: every kind of row of a busy history on the porcelain backdrop.
TEST_F(HistoryTest, ScreenshotOfABusyHistory)
{
    auto* backdrop = new PorcelainBackdrop(stage.window());
    // The history leaves the fixture's host, so from here the backdrop's layout sizes it instead
    // of the geometry set by the fixture.
    history->setParent(backdrop);
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(history);

    ConversationTurn corrected = withDifferences(
        withCorrection(
            exchange(QStringLiteral("turn-1"), QStringLiteral("Yesterday I goed to the cinema with my flatmate."),
                     QStringLiteral("That sounds fun! What did you see?\n\nI love a good film on a rainy day.")),
            QStringLiteral("Yesterday I \"went\" to the cinema."),
            QStringLiteral("\"Go\" is irregular: its past tense is \"went\".")),
        2);
    corrected = withTranslation(corrected, QStringLiteral("en"), QStringLiteral("To brzmi fajnie! Co widziałeś?"));
    const ConversationTurn marker
        = ConversationTurn::dialectChangeMarker(QStringLiteral("variant-2"), QStringLiteral("English UK → English US"));
    // The tags are part of the learner's message, so the picture shows how markup in a text comes
    // out.
    const ConversationTurn plain = exchange(QStringLiteral("turn-3"), QStringLiteral("<b>Dune</b>, the new one."),
                                            QStringLiteral("Great choice. Did you like the music?"));
    // The waiting text adds a learner bubble and the typing indicator, and turn-3 is still being
    // translated while the first turn has its translation.
    history->apply({.greeting = QStringLiteral("Hello, I'm Ava. What would you like to talk about today?"),
                    .turns = TurnList{corrected, marker, plain},
                    .sessionState = {.status = HistoryTurnStatus::waiting, .text = QStringLiteral("Yes, a lot!")},
                    .pendingTranslations = {QStringLiteral("turn-3")}});
    stage.show();
    pumpFrames(stage.frames(), 3);
    const QString path = saveScreenshot(backdrop, QStringLiteral("conversation-history"));
    EXPECT_FALSE(path.isEmpty());
    history->scrollBar()->setValue(history->scrollBar()->maximum());
    EXPECT_FALSE(saveScreenshot(backdrop, QStringLiteral("conversation-history-end")).isEmpty());
}

} // namespace
} // namespace kelmora::test
