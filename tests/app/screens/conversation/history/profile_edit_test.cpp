/*
 * Clicks and measures the profile-edit question in the conversation history, then a training task
 * card built on its own. The first three tests hand props to the fixture's show, look widgets up
 * by string id and check what was drawn or which callbacks ran. A translation's key goes into the
 * props and, with a suffix added, also forms the ids of its widgets, so the two must stay in step.
 * The test that calls show twice looks its widgets up again afterwards.
 */
#include "app/components/actions/action_button.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/screens/conversation/history/names_notice.h"
#include "tests/app/screens/conversation/history/history_fixture.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

namespace kelmora::test {
namespace {

using ProfileEditTest = HistoryTest;

TEST_F(ProfileEditTest, ChoosingALevelSelectsAndSavesItAtOnce)
{
    QStringList calls;
    // All four callbacks append to one list captured by reference, so the comparison at the end
    // checks the order of the calls and rejects an extra or repeated one as well as a missing one.
    history->setActions(
        {.onReplayProfileQuestion = [&](const QString&) { calls.append(QStringLiteral("replay")); },
         .onSelectLevel = [&](EnglishLevel level) { calls.append(QStringLiteral("select:") + profileLevelId(level)); },
         .onSaveLevel = [&] { calls.append(QStringLiteral("save")); },
         .onCancelProfileEdit = [&] { calls.append(QStringLiteral("cancel")); }});
    show({.profileEdit = ProfileEdit::level, .selectedLevel = EnglishLevel::elementary});
    QTest::mouseClick(findElement(history, QStringLiteral("profile-question-level-replay")), Qt::LeftButton);
    auto* choices = findElement<ProfileLevelChoices>(history, QStringLiteral("profile-level-options"));
    ASSERT_TRUE(choices);
    // Elementary is already selected, so the third button, intermediate, is a real change. This
    // one click has to produce both the select and the save entry, in that order.
    QTest::mouseClick(choices->buttons().at(2), Qt::LeftButton);
    auto* cancel = findElement<ActionButton>(history, QStringLiteral("profile-edit-cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->size(), QSize(95, 39));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("replay"), QStringLiteral("select:profile-level-intermediate"),
                           QStringLiteral("save"), QStringLiteral("cancel")}));
}

TEST_F(ProfileEditTest, QuestionKeepsItsTranslateButtonAndOffersARetryWhenTheTranslationFailed)
{
    const QString key = QStringLiteral("profile-question-name-translation");
    show({.profileEdit = ProfileEdit::name, .staticTranslations = {{key, QStringLiteral("Jak masz na imię?")}}});
    EXPECT_TRUE(find(key + QStringLiteral("-action")));
    auto* bubble = findElement<ui::DecoratedBox>(history, QStringLiteral("profile-question-name"));
    ASSERT_TRUE(bubble);
    EXPECT_LE(bubble->width(), 748);
    // The card is compared with the rendered bubble rather than with fixed numbers, because 748 is
    // only an upper limit for the bubble's width.
    const QRect card = rectOf(key + QStringLiteral("-card"));
    EXPECT_EQ(card.x(), rectOf(bubble).x());
    EXPECT_EQ(card.width(), bubble->width());

    // Usage is blocked before the second show, so the retry is drawn under the block: it must
    // still be there, but disabled.
    blockDailyUsage(true);
    show({.profileEdit = ProfileEdit::name, .failedStaticTranslations = {key}});
    QWidget* retry = findElement(history, key + QStringLiteral("-retry"));
    ASSERT_TRUE(retry);
    auto* button = retry->findChild<ActionButton*>();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->props().enabled());
}

TEST_F(ProfileEditTest, TheRetryOfAFailedQuestionTranslationLeadsWithTheRefreshGlyph)
{
    const QString key = QStringLiteral("profile-question-level-translation");
    show({.profileEdit = ProfileEdit::level, .failedStaticTranslations = {key}});
    auto* button = findElement(history, key + QStringLiteral("-retry"))->findChild<ActionButton*>();
    ASSERT_TRUE(button);
    auto* icon = qobject_cast<GlyphIcon*>(button->icon());
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->props().glyph, Glyph::refresh);
    EXPECT_EQ(icon->size(), QSize(16, 16));
    const QRect label = button->label()->geometry();
    // QRect::right() is the last pixel inside the box, hence the extra 1: an icon at 10 that is 16
    // wide ends at 25, and a label starting at 34 leaves 34 - 25 - 1 = 8.
    EXPECT_EQ(label.left() - icon->geometry().right() - 1, 8) << "the icon gap";
    // One pixel of tolerance absorbs the integer rounding of QRect::center() when the two heights
    // differ in parity.
    EXPECT_NEAR(icon->geometry().center().y(), label.center().y(), 1);
    EXPECT_TRUE(button->rect().contains(icon->geometry()));
    EXPECT_TRUE(button->rect().contains(label));
    EXPECT_FALSE(saveScreenshot(host, QStringLiteral("profile-question-retry")).isEmpty());
}

TEST_F(ProfileEditTest, TrainingContextCardNamesTheTaskAndSpeaksTheSentence)
{
    int replays = 0;
    // The host is the card's Qt parent and so deletes it; the test only places it by hand.
    auto* card
        = new TrainingContextCard({.sentence = QStringLiteral("I went home."), .onReplay = [&] { ++replays; }}, host);
    card->setGeometry(0, 0, 1000, 200);
    stage.show();
    EXPECT_TRUE(findElement(card, QStringLiteral("training-task-card")));
    EXPECT_TRUE(findElement(card, QStringLiteral("training-task-sentence")));
    EXPECT_TRUE(findElement(card, QStringLiteral("training-task-icon")));
    QTest::mouseClick(findElement(card, QStringLiteral("training-task-replay")), Qt::LeftButton);
    EXPECT_EQ(replays, 1);
}

} // namespace
} // namespace kelmora::test
