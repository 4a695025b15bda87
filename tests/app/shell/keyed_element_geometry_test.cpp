/*
 * Checks what keyedElementGeometry reports for a tree of real Qt widgets: which widgets get an
 * entry, under which key, with which rectangles, parents, label and paint data, and which paint
 * markings make the whole capture fail. The fixture builds a window with a screen and a card;
 * tests then add or change widgets and take a capture through entry(), failureOf() or a direct
 * call. Positions are expected in window coordinates, so the numbers are sums of nested offsets.
 * The colour text is checked separately, without any widget.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/sound_circle.h"
#include "app/shell/keyed_element_geometry.h"
#include "base/errors.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelMap;
using engine::ChannelValue;

// Qt keeps a child that is added to an already visible parent hidden until show() is called, and
// hidden widgets get no entry, so the call matters to tests that add widgets after SetUp. The
// parent owns the child, which is why nothing here deletes it. The geometry is relative to the
// parent, not to the window.
QWidget* childAt(QWidget* parent, QRect geometry)
{
    auto* child = new QWidget(parent);
    child->setGeometry(geometry);
    child->show();
    return child;
}

ui::VisualElementSpec element(const QString& id, const QString& role)
{
    ui::VisualElementSpec spec;
    spec.id = id;
    spec.role = role;
    return spec;
}

// Turns the error of a failed capture into a string to compare. Only StateError is caught, so
// another exception type still fails the test, and a capture that succeeds gives a null string,
// which differs from each expected message.
QString failureOf(const QWidget* root)
{
    try {
        keyedElementGeometry(root);
    } catch (const StateError& error) {
        return error.message();
    }
    return {};
}

// A window with a keyed screen holding a marked card with texts inside.
class GeometryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        screen = childAt(&window, QRect(0, 0, 800, 600));
        ui::setKey(screen, QStringLiteral("screen"));
        card = childAt(screen, QRect(100, 50, 300, 200));
        ui::markElement(card, element(QStringLiteral("card"), QStringLiteral("card")));
        // The spaces here and the second Hello further down exist for the label check: the card's
        // public label comes out as "Hello Title", trimmed and with the repeated text used once.
        // Neither of the two views has a key, so they feed the label without getting entries.
        auto* body = new ui::TextView(QStringLiteral("  Hello  "), {}, card);
        body->setGeometry(10, 10, 200, 20);
        title = new ui::TextView(QStringLiteral("Title"), {}, card);
        title->setGeometry(10, 40, 200, 20);
        ui::setKey(title, QStringLiteral("card-title"));
        auto* repeated = new ui::TextView(QStringLiteral("Hello"), {}, card);
        repeated->setGeometry(10, 70, 200, 20);
        // Showing the window also shows the text views, which were not shown one by one. The
        // pending events run afterwards so that the tests measure a settled tree.
        window.show();
        runPendingEvents();
    }

    // Takes a new capture on each call, so it sees widgets changed since the last one, while a map
    // that a test has stored stays as it was. A capture that throws makes this throw too.
    ChannelMap entry(const QString& key) { return keyedElementGeometry(&window).value(key).toMap(); }

    // The window owns the whole tree through Qt's parent links. The three pointers after it only
    // refer into that tree and become invalid with it.
    QWidget window;
    QWidget* screen = nullptr;
    QWidget* card = nullptr;
    ui::TextView* title = nullptr;
};

TEST_F(GeometryFixture, RecordsRectsIdentityAndKinshipInWindowCoordinates)
{
    const ChannelMap map = keyedElementGeometry(&window);
    // The order is part of the check: the screen comes before the card, and the card before the
    // title inside it.
    EXPECT_EQ(map.keys(),
              (QStringList{QStringLiteral("screen"), QStringLiteral("card"), QStringLiteral("card-title")}));
    const ChannelMap cardEntry = map.value(QStringLiteral("card")).toMap();
    EXPECT_EQ(cardEntry.keys().mid(0, 12),
              (QStringList{"x", "y", "width", "height", "layout_x", "layout_y", "layout_width", "layout_height",
                           "paint_x", "paint_y", "paint_width", "paint_height"}));
    EXPECT_EQ(cardEntry.value(QStringLiteral("x")), ChannelValue(100.0));
    EXPECT_EQ(cardEntry.value(QStringLiteral("y")), ChannelValue(50.0));
    EXPECT_EQ(cardEntry.value(QStringLiteral("width")), ChannelValue(300.0));
    // The two parent fields follow different chains. The screen has a key, so it is the
    // parent_key, but it was never marked as an element, so semantic_parent_id stays empty.
    EXPECT_EQ(cardEntry.value(QStringLiteral("parent_key")), ChannelValue("screen"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("semantic_role")), ChannelValue("card"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("semantic_public_id")), ChannelValue("card"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("semantic_parent_id")), ChannelValue(""));
    EXPECT_EQ(cardEntry.value(QStringLiteral("public_label")), ChannelValue("Hello Title"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("widget_type")), ChannelValue("QWidget"));

    const ChannelMap titleEntry = map.value(QStringLiteral("card-title")).toMap();
    // The card was only marked, without a setKey call, and its id still serves as the parent key
    // of what lies inside it.
    EXPECT_EQ(titleEntry.value(QStringLiteral("parent_key")), ChannelValue("card"));
    EXPECT_EQ(titleEntry.value(QStringLiteral("semantic_parent_id")), ChannelValue("card"));
    EXPECT_EQ(titleEntry.value(QStringLiteral("semantic_role")), ChannelValue(""));
    EXPECT_EQ(titleEntry.value(QStringLiteral("semantic_public_id")), ChannelValue(""));
    // The class name is expected without its ui namespace.
    EXPECT_EQ(titleEntry.value(QStringLiteral("widget_type")), ChannelValue("TextView"));
    EXPECT_EQ(titleEntry.value(QStringLiteral("x")), ChannelValue(110.0));
    EXPECT_EQ(map.value(QStringLiteral("screen")).toMap().value(QStringLiteral("parent_key")), ChannelValue(""));
}

TEST_F(GeometryFixture, AHiddenWidgetIsNotRecorded)
{
    title->hide();
    EXPECT_FALSE(keyedElementGeometry(&window).contains(QStringLiteral("card-title")));
}

TEST_F(GeometryFixture, AnAccessibilityContainerAloneIsRecordedUnderItsIdentifier)
{
    // The screen already has a key, so the identifier adds a second entry for the same widget
    // instead of replacing the first. Its label is the one given here, not the texts found inside
    // the card.
    ui::setSemantics(
        screen,
        {.identifier = QStringLiteral("element.product-work-surface"), .label = QStringLiteral("Product work area")});
    const ChannelMap surface = entry(QStringLiteral("element.product-work-surface"));
    EXPECT_EQ(surface.value(QStringLiteral("semantic_public_id")), ChannelValue("element.product-work-surface"));
    EXPECT_EQ(surface.value(QStringLiteral("public_label")), ChannelValue("Product work area"));
    // The identifier never becomes a parent key.
    EXPECT_EQ(entry(QStringLiteral("screen")).value(QStringLiteral("parent_key")), ChannelValue(""));
}

TEST_F(GeometryFixture, AMeasurementSizeReplacesThePaintedSize)
{
    ui::VisualElementSpec spec = element(QStringLiteral("meter"), QStringLiteral("meter"));
    // The size differs from the widget's own 60 by 20 so that each field shows its source: width
    // and height take 40 and 8, while paint_width stays 60. The position still comes from the
    // widget, 100 + 20 = 120.
    spec.measurementSize = QSizeF(40, 8);
    ui::markElement(childAt(card, QRect(20, 100, 60, 20)), spec);
    const ChannelMap meter = entry(QStringLiteral("meter"));
    EXPECT_EQ(meter.value(QStringLiteral("x")), ChannelValue(120.0));
    EXPECT_EQ(meter.value(QStringLiteral("width")), ChannelValue(40.0));
    EXPECT_EQ(meter.value(QStringLiteral("height")), ChannelValue(8.0));
    EXPECT_EQ(meter.value(QStringLiteral("paint_width")), ChannelValue(60.0));
    EXPECT_EQ(meter.value(QStringLiteral("measurement_width")), ChannelValue(40.0));
    EXPECT_EQ(meter.value(QStringLiteral("semantic_parent_id")), ChannelValue("card"));
}

TEST_F(GeometryFixture, AMarkedViewScrolledOutIsKeptWithItsUnclippedRect)
{
    auto* scroll = new QScrollArea(screen);
    scroll->setGeometry(400, 300, 200, 200);
    auto* content = new QWidget;
    content->resize(200, 3000);
    // Both children lie far below the 200 pixel high scroll area. The marked one must still be
    // recorded, while the one that has only a key drops out once it is scrolled out of view,
    // although neither was hidden with hide().
    ui::markElement(childAt(content, QRect(0, 2000, 100, 40)),
                    element(QStringLiteral("far-turn"), QStringLiteral("chat_bubble")));
    ui::setKey(childAt(content, QRect(0, 2100, 100, 40)), QStringLiteral("far-key"));
    // The scroll area takes ownership of the content here; until then it had no parent.
    scroll->setWidget(content);
    scroll->show();
    runPendingEvents();
    const ChannelMap map = keyedElementGeometry(&window);
    ASSERT_TRUE(map.contains(QStringLiteral("far-turn")));
    EXPECT_FALSE(map.contains(QStringLiteral("far-key")));
    const ChannelMap far = map.value(QStringLiteral("far-turn")).toMap();
    EXPECT_EQ(far.value(QStringLiteral("paint_height")), ChannelValue(40.0));
    // The position is about 300 + 2000 in window coordinates. The loose bound avoids depending on
    // the frame the scroll area may draw.
    EXPECT_GT(far.value(QStringLiteral("y")).toDouble(), 2000);
}

TEST_F(GeometryFixture, PaintOwnersBelowAnElementAreItsCandidates)
{
    auto* circle = new SoundCircle({}, card);
    circle->move(250, 10);
    circle->show();
    const ChannelMap cardEntry = entry(QStringLiteral("card"));
    const engine::ChannelList candidates = cardEntry.value(QStringLiteral("paint_candidates")).toList();
    // A count of one shows that the text views in the card are not candidates.
    ASSERT_EQ(candidates.size(), 1);
    const ChannelMap glyph = candidates[0].toMap();
    EXPECT_EQ(glyph.value(QStringLiteral("visual_part_id")), ChannelValue("glyph"));
    EXPECT_EQ(glyph.value(QStringLiteral("relation")), ChannelValue("descendant"));
    EXPECT_TRUE(glyph.value(QStringLiteral("node_ref")).toString().startsWith(QStringLiteral("descendant:")));
    EXPECT_EQ(glyph.value(QStringLiteral("explicit_aspects")), ChannelValue(engine::ChannelList{"glyph"}));
    const ChannelMap signalMap = glyph.value(QStringLiteral("signals")).toMap();
    EXPECT_EQ(signalMap.keys(), (QStringList{"surface", "border", "foreground", "glyph"}));
    // An aspect that the circle does not paint is still present, with painted false and an empty
    // style, so it can be told apart from one that is painted.
    EXPECT_EQ(signalMap.value(QStringLiteral("glyph")),
              (ChannelValue{{"painted", true}, {"style", ChannelValue{{"color", "#1d1a16"}}}}));
    EXPECT_EQ(signalMap.value(QStringLiteral("surface")), (ChannelValue{{"painted", false}, {"style", ChannelMap()}}));
    EXPECT_EQ(cardEntry.value(QStringLiteral("paint_visual_parts")),
              (ChannelValue{{"glyph", engine::ChannelList{"glyph"}}}));
    // The screen's candidates stop at the card: its parts belong to it.
    EXPECT_TRUE(entry(QStringLiteral("screen")).value(QStringLiteral("paint_candidates")).toList().isEmpty());
}

TEST_F(GeometryFixture, APaintOwnerWithoutAPartIdFailsTheCapture)
{
    // The badge has a key and a painted foreground, and only its part id is empty. That is enough
    // to make the capture of the whole window throw instead of leaving the badge out.
    QWidget* badge = childAt(&window, QRect(600, 20, 40, 20));
    ui::setKey(badge, QStringLiteral("badge"));
    ui::markPaintOwner(badge, QString(), {{ui::VisualPaintAspect::foreground, Qt::black}});
    EXPECT_EQ(failureOf(&window), QStringLiteral("visual_part_id_missing:descendant:0"));
}

TEST_F(GeometryFixture, ACollectionGathersEqualMembersAndRefusesASingleOne)
{
    // The waveform names the part id whose owners inside it are gathered into one collection.
    // Widgets stay in the tree between the captures, so the steps build on each other: one bar is
    // refused, two equal bars are accepted, and a third that differs is refused again.
    auto* waveform = childAt(card, QRect(20, 120, 100, 30));
    ui::markPaintOwner(waveform, QStringLiteral("warning-waveform"), {{ui::VisualPaintAspect::surface, Qt::white}})
        ->setCollectionPartIds({QStringLiteral("warning-waveform-bar")});
    ui::markPaintOwner(childAt(waveform, QRect(0, 0, 4, 30)), QStringLiteral("warning-waveform-bar"),
                       {{ui::VisualPaintAspect::foreground, Qt::red}});
    EXPECT_EQ(failureOf(&window), QStringLiteral("paint_collection_members_not_homogeneous:warning-waveform-bar"));

    ui::markPaintOwner(childAt(waveform, QRect(10, 0, 4, 30)), QStringLiteral("warning-waveform-bar"),
                       {{ui::VisualPaintAspect::foreground, Qt::red}});
    const engine::ChannelList candidates
        = entry(QStringLiteral("card")).value(QStringLiteral("paint_candidates")).toList();
    // Three paint owners now lie inside the card, the waveform and its two bars, yet there are two
    // candidates, because the bars appear as members of the collection and not on their own.
    ASSERT_EQ(candidates.size(), 2);
    const ChannelMap collection = candidates[1].toMap();
    EXPECT_EQ(collection.value(QStringLiteral("node_ref")),
              ChannelValue("collection:warning-waveform:warning-waveform-bar"));
    EXPECT_EQ(collection.value(QStringLiteral("members")).toList().size(), 2);
    // The bounds enclose the members, not the 100 wide waveform. The waveform starts at (100 + 20,
    // 50 + 120) = (120, 170), and the bars cover 0 to 4 and 10 to 14 within it, which gives a
    // width of 14.
    EXPECT_EQ(collection.value(QStringLiteral("bounds")),
              (ChannelValue{{"x", 120.0}, {"y", 170.0}, {"width", 14.0}, {"height", 30.0}}));

    // Size and part id match the other bars; the blue foreground alone breaks the equality, and
    // the message is the same as for a lone member.
    ui::markPaintOwner(childAt(waveform, QRect(20, 0, 4, 30)), QStringLiteral("warning-waveform-bar"),
                       {{ui::VisualPaintAspect::foreground, Qt::blue}});
    EXPECT_EQ(failureOf(&window), QStringLiteral("paint_collection_members_not_homogeneous:warning-waveform-bar"));
}

TEST(ColorHex, DropsTheAlphaAndWritesLowerCase)
{
    EXPECT_EQ(colorHex(QColor(0x12, 0xAB, 0xEF, 0x80)), QStringLiteral("#12abef"));
    // Zero components keep both digits, so black is not shortened.
    EXPECT_EQ(colorHex(QColor(0, 0, 0)), QStringLiteral("#000000"));
}

} // namespace
} // namespace kelmora::test
