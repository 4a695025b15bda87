#include "app/screens/conversation/history/names_notice.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/ui_lookup.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QRect boxOf(QWidget* window, const QString& id)
{
    const QWidget* widget = ui::find(window, id);
    return widget ? QRect(widget->mapTo(window, QPoint()), widget->size()) : QRect();
}

// "Hear the model" stands at the kicker's right end where the kicker keeps its line beside it, and
// under the kicker where it would not (a phone's width), and back again when the card widens.
TEST(TrainingContextCard, HearTheModelGoesUnderTheKickerWhereTheyDoNotFitSideBySide)
{
    struct Case {
        int width;
        bool beside;
    };
    const Case cases[] = {{700, true}, {360, false}, {700, true}};
    ComponentStage stage;
    auto* card
        = new TrainingContextCard({.sentence = QStringLiteral("Yesterday I went to the cinema.")}, stage.window());
    stage.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        card->setGeometry(0, 0, c.width, 400);
        pumpFrames(stage.frames());
        const QRect icon = boxOf(stage.window(), QStringLiteral("training-task-icon"));
        const QRect replay = boxOf(stage.window(), QStringLiteral("training-task-replay"));
        const QRect sentence = boxOf(stage.window(), QStringLiteral("training-task-sentence"));
        ASSERT_FALSE(icon.isEmpty() || replay.isEmpty() || sentence.isEmpty());
        // Inside the box's content, whose width the sentence spans, above the sentence.
        EXPECT_LE(replay.right(), sentence.right());
        EXPECT_GT(sentence.top(), replay.bottom());
        if (c.beside) {
            EXPECT_EQ(replay.right(), sentence.right());
            EXPECT_LT(replay.top(), icon.bottom());
        } else {
            EXPECT_GT(replay.top(), icon.bottom());
            EXPECT_EQ(replay.left(), icon.left());
        }
    }
}

} // namespace
} // namespace kelmora::test
