/*
 * Checks how the tutor grid picks its columns, how tutors are ordered by recent use, and how the
 * assembled screen lays out, scrolls and reports clicks. The first two tests call plain functions
 * with tables of cases. The fixture's tests work on a component stage, where show() builds the
 * screen 1440 wide, and they read back cards, geometry and elements found by id. The screen's
 * callbacks write into the fixture's lists and counter, so a test clicks first and compares those
 * afterwards.
 */
#include "app/components/actions/action_button.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_card/tutor_card.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/tutor_selection/tutor_grid_geometry.h"
#include "app/screens/setup/tutor_selection/tutor_grid_layout.h"
#include "app/screens/setup/tutor_selection/tutor_selection_props.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/screenshot.h"
#include "tests/support/scroll_bars.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The 52 passed to resolve is the smallest side offset, and tiles stand 20 apart. At 1440 four
// tiles share 1440 - 2 x 52 - 3 x 20 = 1276, so each is 319 wide. A tile stops growing at 384 and
// the rest goes to the sides: at 1300 three tiles and two gaps take 1192, which leaves 108, or 54
// a side.
TEST(TutorGridGeometryTest, ColumnsTilesAndOffsets)
{
    struct Case {
        double width;
        int columns;
        double tileWidth;
        double offset;
    };
    // Widths 604 and 603 sit on either side of a column change. Two tiles at 604 get (604 - 104 -
    // 20) / 2 = 240 each; at 603 they would get 239.5, so a single tile of 384 is centred with 219
    // / 2 = 109.5 on each side.
    const Case cases[] = {
        {1440, 4, 319, 52},
        {1300, 3, 384, 54},
        {1100, 3, 318.6666666666667, 52},
        {1000, 2, 384, 106},
        {700, 2, 288, 52},
        {604, 2, 240, 52},
        // A phone's width: two tiles would be too narrow for their portraits.
        {603, 1, 384, 109.5},
        {360, 1, 256, 52},
        {300, 1, 196, 52},
        {4000, 4, 384, 1202},
    };
    for (const Case& c : cases) {
        const TutorGridGeometry geometry = TutorGridGeometry::resolve(52, c.width);
        EXPECT_EQ(geometry.columns, c.columns) << c.width;
        // A tile's width may be a fraction, such as 956 / 3 at a width of 1100, so it is compared
        // within a tolerance.
        EXPECT_NEAR(geometry.tileWidth, c.tileWidth, 1e-9) << c.width;
        EXPECT_NEAR(geometry.sideOffset, c.offset, 1e-9) << c.width;
    }
}

Tutor tutorNamed(const char* id)
{
    return Tutor{.id = QString::fromLatin1(id)};
}

// Ids that match no tutor are passed over, so zz, c, a yields c. That one tutor moves to the
// front; a is recent too but keeps its catalogue place. Without a match there is no last used id
// and the order stays as it was.
TEST(TutorSelectionOrder, LastUsedIsTheFirstRecentIdOfATutor)
{
    const QList<Tutor> tutors{tutorNamed("a"), tutorNamed("b"), tutorNamed("c")};
    struct Case {
        QStringList recent;
        std::optional<QString> lastUsed;
        QStringList order;
    };
    const Case cases[] = {
        {{}, std::nullopt, {"a", "b", "c"}},
        {{"zz", "yy"}, std::nullopt, {"a", "b", "c"}},
        {{"zz", "c", "a"}, QStringLiteral("c"), {"c", "a", "b"}},
        {{"b"}, QStringLiteral("b"), {"b", "a", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lastUsedTutorId(c.recent, tutors), c.lastUsed);
        QStringList order;
        for (const Tutor& tutor : orderedTutors(c.recent, tutors))
            order.append(tutor.id);
        EXPECT_EQ(order, c.order);
    }
}

class TutorSelection : public ::testing::Test {
protected:
    void SetUp() override { loadAppSharedEnglishTexts(); }

    TutorSelectionScreen* show(QStringList recent, std::optional<EnglishDialect> dialect = EnglishDialect::uk)
    {
        loadAppSharedEnglishTexts();
        // The stage's window is the parent and owns the screen; a test that shows a second screen
        // deletes the first by hand.
        auto* screen = new TutorSelectionScreen({.tutors = tutorCatalog(),
                                                 .recentTutorIds = std::move(recent),
                                                 .dialect = dialect,
                                                 .onVariantChange = [this](EnglishDialect d) { variants.append(d); },
                                                 .onSelect = [this](const Tutor& t) { selected.append(t.id); },
                                                 .onBack = [this] { ++backs; }},
                                                stage.window());
        // At this width the grid has four columns of 319, the numbers the layout checks rely on.
        screen->setGeometry(0, 0, 1440, 1004);
        screen->show();
        stage.show();
        return screen;
    }

    ComponentStage stage;
    QList<EnglishDialect> variants;
    QStringList selected;
    int backs = 0;
};

// The recent id names no tutor, so card position, tile id and catalogue index all agree and no
// card is marked as last used.
TEST_F(TutorSelection, CatalogueOrderWithoutARecentTutor)
{
    TutorSelectionScreen* screen = show({QStringLiteral("not-a-tutor")});
    const QList<Tutor>& catalogue = tutorCatalog();
    ASSERT_EQ(screen->cards().size(), catalogue.size());
    EXPECT_EQ(screen->geometry(), (TutorGridGeometry{4, 319, 52}));
    EXPECT_NEAR(screen->cellHeight(), 403.35, 1e-9);
    for (qsizetype index = 0; index < catalogue.size(); ++index) {
        const QString& id = catalogue[index].id;
        TutorCard* card = screen->cards()[index];
        EXPECT_EQ(card->props().id, id);
        EXPECT_EQ(findElement(screen, QStringLiteral("select-tutor-") + id), card->action());
        EXPECT_EQ(findElement(screen, QStringLiteral("tutor-tile-%1").arg(index)), card->tile());
        // The measurement size keeps the fractional 403.35, which a widget's height in whole
        // pixels could not hold.
        EXPECT_EQ(ui::elementTagsOf(card->tile()).first()->spec().measurementSize->height(), screen->cellHeight());
        EXPECT_EQ(card->tile()->width(), 319);
        EXPECT_FALSE(card->props().lastUsed);
    }
    EXPECT_EQ(ui::find(screen, QStringLiteral("not-a-tutor")), nullptr);
    // Four columns from 52, 20 apart; rows 20 apart at the cell height.
    const QPoint first = screen->cards()[0]->tile()->mapTo(screen->cards()[0]->parentWidget(), QPoint());
    const QPoint second = screen->cards()[1]->tile()->mapTo(screen->cards()[1]->parentWidget(), QPoint());
    // With four columns the card at index 4 opens the second row, so its distance from the first
    // card is one row step.
    const QPoint fifth = screen->cards()[4]->tile()->mapTo(screen->cards()[4]->parentWidget(), QPoint());
    EXPECT_EQ(first.x(), 52);
    EXPECT_EQ(second.x(), 52 + 319 + 20);
    // Widgets sit on whole pixels, so a step of 423.35 may land up to one pixel off.
    EXPECT_NEAR(fifth.y() - first.y(), 403.35 + 20, 1);
}

TEST_F(TutorSelection, LastUsedFirstWithBadgeOthersContinueInPlace)
{
    const QList<Tutor>& catalogue = tutorCatalog();
    // Index 6 moves to the front and pushes indexes 0 to 5 back by one, which is why the tutor
    // from index 2 is looked for at card 3.
    const QString lastUsed = catalogue[6].id;
    const QString earlier = catalogue[2].id;
    TutorSelectionScreen* screen = show({QStringLiteral("gone"), lastUsed, earlier});
    TutorCard* front = screen->cards().first();
    EXPECT_EQ(front->props().id, lastUsed);
    EXPECT_TRUE(front->props().lastUsed);
    // The tile's id carries the catalogue index 6 although the card now stands first: ids do not
    // follow the position on screen.
    EXPECT_NE(findElement(screen, QStringLiteral("tutor-tile-6-last-used-badge")), nullptr);
    EXPECT_EQ(findElement(screen, QStringLiteral("continue-conversation-") + lastUsed), front->action());
    EXPECT_EQ(readAccessible(front->action()).identifier, QStringLiteral("tutor-selection-") + lastUsed);
    // The earlier tutor keeps its catalogue place (after the moved one) but continues.
    TutorCard* kept = screen->cards()[3];
    EXPECT_EQ(kept->props().id, earlier);
    EXPECT_TRUE(kept->props().continues);
    EXPECT_FALSE(kept->props().lastUsed);
    int badges = 0;
    for (TutorCard* card : screen->cards())
        badges += card->badge() ? 1 : 0;
    EXPECT_EQ(badges, 1);

    QTest::mouseClick(kept->action(), Qt::LeftButton);
    EXPECT_EQ(selected, QStringList{earlier});
    saveScreenshot(stage.window(), QStringLiteral("tutor_selection"));
}

TEST_F(TutorSelection, TheGridScrollsUnderTheProductsBarAloneShownWhileScrolling)
{
    ManualAnimationDriver animations;
    TutorSelectionScreen* screen = show({});
    // The catalogue has at least seven tutors, so four columns give two rows or more. Two rows
    // need 2 x 403.35 + 20, over 826 pixels, and cannot fit in 640.
    screen->resize(1440, 640);
    pumpFrames(stage.frames(), 2);
    QScrollArea* scroll = screen->scrollArea();
    EXPECT_TRUE(platformScrollBarsShown(screen).isEmpty());
    ui::OverlayScrollBar* bar = overlayBarOf(scroll);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->visibility(), ui::ThumbVisibility::whileScrolling);
    EXPECT_EQ(bar->geometry(), QRect(scroll->width() - bar->width(), 0, bar->width(), scroll->height()));
    EXPECT_EQ(scroll->viewport()->width(), scroll->width()) << "the bar lies over the grid";
    EXPECT_EQ(bar->thumbOpacity(), 0.0);

    // A scroll bar clamps the value it is given, so the range is checked before the grid is moved
    // by 200.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 200);
    scroll->verticalScrollBar()->setValue(200);
    EXPECT_EQ(bar->thumbOpacity(), 1.0);
    EXPECT_FALSE(bar->thumbRect().isEmpty());
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("tutor_selection_scrolling")).isEmpty());
}

TEST_F(TutorSelection, HeaderCarriesTheDialectPillAndTheWayBack)
{
    TutorSelectionScreen* screen = show({});
    EXPECT_NE(findElement(screen, QStringLiteral("variant-pill")), nullptr);
    EXPECT_EQ(findElement<ui::TextView>(screen, QStringLiteral("characters-heading"))->plainText(),
              QStringLiteral("Choose your tutor"));
    EXPECT_DOUBLE_EQ(screen->heading()->textStyle().fontSize, 37.44);
    EXPECT_NE(findElement(screen, QStringLiteral("tutor-selection")), nullptr);
    QTest::mouseClick(findElement(screen, QStringLiteral("back-button")), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // Deleted before the second show(), so that the stage's window does not hold two screens at
    // once.
    delete screen;
    TutorSelectionScreen* without = show({}, std::nullopt);
    EXPECT_EQ(ui::find(without, QStringLiteral("variant-pill")), nullptr);
}

TEST_F(TutorSelection, LongerTextsRaiseEveryCellAlike)
{
    loadAppSharedEnglishTexts();
    QWidget* context = stage.window();
    // 281 is the 319 wide tile less 38. The 90 used below is narrow enough that the descriptions
    // have to break more often.
    const int wide = tutorDescriptionLines(context, 319 - 38);
    const int narrow = tutorDescriptionLines(context, 90);
    EXPECT_GE(wide, 3);
    EXPECT_GT(narrow, wide);
    // Not a strict comparison: a short label may need the same number of lines at both widths.
    EXPECT_GE(tutorStyleLabelLines(context, 60), tutorStyleLabelLines(context, 319 - 38));
    EXPECT_GE(tutorStyleLabelLines(context, 319 - 38), 1);
}

} // namespace
} // namespace kelmora::test
