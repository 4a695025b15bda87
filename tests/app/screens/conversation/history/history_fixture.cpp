/*
 * Sets up a conversation history in a test window and builds the turns that are shown in it. The
 * exchange function gives the bare turn, and the with functions take a turn by value and return it
 * enriched, so they can be nested. The fixture changes the props or the daily block and then pumps
 * frames, so that a test reads sizes after the layout has settled.
 */
#include "tests/app/screens/conversation/history/history_fixture.h"

#include "app/components/foundation/lazy_column.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "tests/support/frame_pump.h"
#include "tests/support/shared_english_texts_loaded.h"

namespace kelmora::test {

ConversationTurn exchange(const QString& id, const QString& message, const QString& reply)
{
    ConversationTurn turn;
    turn.id = id;
    turn.userMessage = message;
    turn.tutorReply.reply = reply;
    return turn;
}

ConversationTurn withCorrection(ConversationTurn turn, std::optional<QString> form, std::optional<QString> explanation)
{
    turn.tutorReply.correctionEnglishForm = std::move(form);
    turn.tutorReply.correctionExplanation = std::move(explanation);
    return turn;
}

ConversationTurn withDifferences(ConversationTurn turn, int count)
{
    // The index makes the pairs distinct: a count of 2 gives apartment 0 / flat 0 and apartment 1
    // / flat 1.
    for (int i = 0; i < count; ++i)
        turn.tutorReply.dialectDifferences.append({.americanEnglishForm = QStringLiteral("apartment %1").arg(i),
                                                   .britishEnglishForm = QStringLiteral("flat %1").arg(i),
                                                   .meaningSentence = QStringLiteral("A home in a building.")});
    return turn;
}

ConversationTurn withTranslation(ConversationTurn turn, const QString& language, const QString& translation)
{
    turn.tutorReply = turn.tutorReply.withTranslation(language, translation);
    return turn;
}

HistoryTest::HistoryTest()
    : host(new QWidget(stage.window()))
    , history(nullptr)
{
    loadAppSharedEnglishTexts();
    // The 96 are the list's side padding, 48 on each side, which rectOf takes off again on the
    // left.
    host->setGeometry(0, 0, listWidth + 96, 1000);
    history = new ConversationHistory(host);
    history->setGeometry(host->rect());
}

void HistoryTest::show(const ConversationHistoryProps& props)
{
    history->apply(props);
    stage.show();
    pumpFrames(stage.frames(), 2);
}

void HistoryTest::blockDailyUsage(bool blocked)
{
    // An environment made by an earlier call is used again, so that one object holds the block for
    // the host.
    ui::UiEnvironment* environment = host->findChild<ui::UiEnvironment*>(QString(), Qt::FindDirectChildrenOnly);
    if (!environment)
        environment = new ui::UiEnvironment(host);
    environment->setDailyUsageBlocked(blocked);
    pumpFrames(stage.frames(), 2);
}

QWidget* HistoryTest::find(const QString& id) const
{
    return ui::find(history, id);
}

QRect HistoryTest::rectOf(const QWidget* widget) const
{
    if (!widget)
        return {};
    const QPoint origin = widget->mapTo(history->column(), QPoint(0, 0)) - QPoint(48, 0);
    return {origin, widget->size()};
}

QRect HistoryTest::rectOf(const QString& id) const
{
    // EXPECT_NE reports a missing element and carries on; the other overload then answers null
    // with an empty rect.
    const QWidget* widget = find(id);
    EXPECT_NE(widget, nullptr) << "no element " << id.toStdString();
    return rectOf(widget);
}

} // namespace kelmora::test
