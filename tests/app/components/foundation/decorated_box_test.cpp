#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/surfaces/gold_surface.h"
#include "base/detached_task.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// A white parent with one gold pill at (40, 40) of 120 x 40.
struct GoldFixture {
    explicit GoldFixture(const GoldSurfaceFlags& flags)
        : pill(new GoldSurface(flags, &parent))
    {
        parent.resize(200, 140);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        pill->setGeometry(40, 40, 120, 40);
    }

    QImage render()
    {
        QImage image(parent.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        parent.render(&image);
        return image;
    }

    QWidget parent;
    GoldSurface* pill;
};

TEST(DecoratedBox, ARingIsPaintedOutsideTheBoxByTheParent)
{
    GoldFixture fixture({.border = true, .ring = true});
    const QImage image = fixture.render();
    EXPECT_EQ(fixture.pill->geometry(), QRect(40, 40, 120, 40));
    // The row just above the box is the ring; the box's own top row is the ramp, not the edge.
    EXPECT_EQ(image.pixelColor(100, 39), DesignTokens::color(Palette::goldBorder));
    EXPECT_NE(image.pixelColor(100, 40), DesignTokens::color(Palette::goldBorder));
}

// Collects the areas a widget is asked to paint.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST(DecoratedBox, ABoxDeletedWhileShownHasTheParentRepaintWhereItsRingWas)
{
    GoldFixture fixture({.border = true, .ring = true, .shadow = true});
    fixture.parent.show();
    QApplication::processEvents();
    PaintedArea painted(&fixture.parent);
    delete fixture.pill;
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(QPoint(100, 39)));
    EXPECT_TRUE(painted.region.contains(QPoint(39, 60)));
    EXPECT_TRUE(painted.region.contains(QPoint(100, 80)));
}

// A shadowed pill in a list 100 high at 100 down a white page: moved off the list's view, it has
// the page repaint nothing outside the view, where the page's other parts stand.
TEST(DecoratedBox, ABoxMovedOffAScrollViewHasNothingRepaintedOutsideTheView)
{
    QWidget page;
    page.resize(300, 300);
    page.setAutoFillBackground(true);
    auto* list = new QScrollArea(&page);
    list->setGeometry(0, 100, 300, 100);
    list->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->resize(300, 1000);
    list->setWidget(content);
    // As the history's list: the page paints under it, so the pill's shadows are the page's.
    list->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* pill = new GoldSurface({.shadow = true}, content);
    pill->setGeometry(40, 40, 120, 40);
    page.show();
    QApplication::processEvents();

    PaintedArea painted(&page);
    pill->move(40, 120);
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(QPoint(100, 150))) << "where it was in the view";
    EXPECT_FALSE(painted.region.intersects(QRect(0, 200, 300, 100))) << "below the view";
    EXPECT_FALSE(painted.region.intersects(QRect(0, 0, 300, 100))) << "above the view";
}

TEST(DecoratedBox, ABorderAloneIsInsideTheBox)
{
    GoldFixture bordered({.border = true});
    GoldFixture plain({});
    const QImage image = bordered.render();
    EXPECT_EQ(image.pixelColor(100, 39), QColor(Qt::white));
    // The gloss lies over the edge: the border's row is darker than the plain pill's.
    EXPECT_LT(image.pixelColor(100, 40).lightness() + 20, plain.render().pixelColor(100, 40).lightness());
    EXPECT_EQ(image.pixelColor(100, 41), plain.render().pixelColor(100, 41));
}

TEST(DecoratedBox, ADropShadowDarkensTheParentBelowTheBox)
{
    GoldFixture plain({});
    GoldFixture shadowed({.shadow = true});
    EXPECT_EQ(plain.render().pixelColor(100, 86), QColor(Qt::white));
    EXPECT_LT(shadowed.render().pixelColor(100, 86).lightness(), 250);
}

// A pill with a drop shadow in a plain box that fits it tightly: the box paints nothing, so the
// shadow lies on the parent below it; once the box paints, the shadow is the box's and stays in it.
TEST(DecoratedBox, ABoxThatPaintsNothingLeavesTheShadowsInsideToItsParent)
{
    QWidget parent;
    parent.resize(200, 140);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    auto* box = new ui::DecoratedBox(&parent);
    box->setGeometry(40, 40, 120, 40);
    auto* pill = new GoldSurface({.shadow = true}, box);
    pill->setGeometry(box->rect());
    const auto render = [&] {
        QImage image(parent.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        parent.render(&image);
        return image;
    };
    EXPECT_LT(render().pixelColor(100, 86).lightness(), 250);

    ui::Decoration fill;
    fill.fill = QColor(Qt::white);
    box->setLayers({fill});
    EXPECT_EQ(render().pixelColor(100, 86), QColor(Qt::white));
    box->setLayers({});
    EXPECT_LT(render().pixelColor(100, 86).lightness(), 250);
}

// A blurred shadow of a box with odd sides, whose rows are padded in memory: the blur must fall
// off the same way on every side and reach nothing at the far edges.
TEST(DecoratedBox, ABlurredShadowFallsOffEvenlyOnEverySide)
{
    QImage image(101, 83, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ui::Decoration box;
    box.shadows = {{.color = Qt::black, .offset = {}, .blur = 12, .spread = 0}};
    {
        QPainter painter(&image);
        ui::paintDecorationShadows(painter, QRectF(32, 30, 37, 23), box);
    }
    const auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_NEAR(alpha(x, y), alpha(image.width() - 1 - x, y), 1) << x << "," << y;
            ASSERT_NEAR(alpha(x, y), alpha(x, image.height() - 1 - y), 1) << x << "," << y;
        }
    }
    const int middleRow = 41;
    const int middleColumn = 50;
    EXPECT_GT(alpha(middleColumn, middleRow), 200);
    EXPECT_GT(alpha(28, middleRow), 0) << "the shadow spreads past the box";
    EXPECT_EQ(alpha(0, middleRow), 0);
    EXPECT_EQ(alpha(middleColumn, 0), 0);
    for (int x = 1; x <= middleColumn; ++x)
        EXPECT_GE(alpha(x, middleRow), alpha(x - 1, middleRow)) << x;
    for (int y = 1; y <= middleRow; ++y)
        EXPECT_GE(alpha(middleColumn, y), alpha(middleColumn, y - 1)) << y;
}

// The shadow of a long box is the shadow of a short one drawn out: its corners and ends are the
// same, and every column and row between them is the short box's middle one. The short box is
// just long enough for its middle to be even, the long one is the voice list's frame.
TEST(DecoratedBox, ALongBoxCastsTheShortBoxShadowDrawnOut)
{
    ui::Decoration box;
    box.radii = ui::CornerRadii::all(14);
    box.shadows = {{.color = Qt::black, .offset = QPointF(0, 6), .blur = 18, .spread = 0}};
    constexpr int inset = 48;
    const auto shadowOf = [&](QSize size, QPointF fraction) {
        QImage image(size + QSize(2 * inset, 2 * inset), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ui::paintDecorationShadows(painter, QRectF(QPointF(inset, inset) + fraction, QSizeF(size)), box);
        return image;
    };
    struct Case {
        QSize longSize;
        QPointF fraction;
    };
    const QSize shortSize(100, 100);
    for (const Case& c :
         {Case{{560, 928}, {}}, Case{{560, 100}, {}}, Case{{100, 338}, {}}, Case{{333, 217}, {0.25, 0.5}}}) {
        const QImage reference = shadowOf(shortSize, c.fraction);
        const QImage drawnOut = shadowOf(c.longSize, c.fraction);
        const QSize extra = c.longSize - shortSize;
        const auto inShort = [](int at, int middle, int extraLength) {
            return at <= middle ? at : std::max(middle, at - extraLength);
        };
        // The middle of the short box's shadow, which lies 6 lower than the box.
        const QPoint middle = QPoint(inset, inset + 6) + QPoint(shortSize.width(), shortSize.height()) / 2;
        for (int y = 0; y < drawnOut.height(); ++y) {
            for (int x = 0; x < drawnOut.width(); ++x) {
                ASSERT_EQ(qAlpha(drawnOut.pixel(x, y)),
                          qAlpha(reference.pixel(inShort(x, middle.x(), extra.width()),
                                                 inShort(y, middle.y(), extra.height()))))
                    << c.longSize.width() << "x" << c.longSize.height() << " at " << x << "," << y;
            }
        }
    }
}

// The box and its shadows as they were painted before shapes and shadows were kept: the shadows
// of all layers blurred at the box's full size into one image and drawn on the parent, then each
// layer's body worked out and filled.
QImage paintedWhole(QSize parentSize, QRect box, const QList<ui::Decoration>& layers)
{
    QImage image(parentSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    double reachSum = 0;
    for (const ui::Decoration& layer : layers)
        reachSum = std::max(reachSum, ui::shadowReach(layer));
    const int reach = int(std::ceil(reachSum));
    QImage shadows(box.size() + QSize(2 * reach, 2 * reach), QImage::Format_ARGB32_Premultiplied);
    shadows.fill(Qt::transparent);
    {
        QPainter shadowPainter(&shadows);
        for (const ui::Decoration& layer : layers)
            ui::paintDecorationShadows(shadowPainter, QRectF(reach, reach, box.width(), box.height()), layer);
    }
    painter.drawImage(box.topLeft() - QPoint(reach, reach), shadows);
    painter.translate(box.topLeft());
    for (const ui::Decoration& layer : layers)
        ui::paintDecorationBody(painter, QRectF(QPointF(), QSizeF(box.size())), layer);
    return image;
}

// The surfaces of the history and the controls, at sizes short, long, tall and both: the box
// paints from its kept shapes and its drawn-out shadows exactly what painting it whole did, also
// after it changed size.
TEST(DecoratedBox, KeptShapesAndDrawnOutShadowsPaintTheSamePixelsAsPaintingWhole)
{
    ui::Decoration bubble;
    bubble.radii = {22, 22, 22, 6};
    bubble.gradient = ui::LinearGradientSpec::topToBottom(
        {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::bubbleShade)}});
    bubble.shadows = DesignTokens::paperBubbleShadows();
    ui::Decoration topLine;
    topLine.radii = bubble.radii;
    topLine.insetEdges.top = QColor(Qt::white);
    ui::Decoration recordingEdges;
    recordingEdges.radii = ui::CornerRadii::all(100);
    recordingEdges.insetEdges = {QColor::fromRgba(0x73FFFFFF), QColor::fromRgba(0x593C0000)};
    ui::Decoration replay;
    replay.radii = ui::CornerRadii::all(100);
    replay.fill = DesignTokens::color(Palette::paper);
    replay.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    replay.shadows = DesignTokens::replayButtonShadows();
    struct Case {
        const char* name;
        QList<ui::Decoration> layers;
    };
    const Case cases[] = {
        {"paper bubble", {bubble, topLine}},
        {"bordered gold with its drop and gloss",
         {DesignTokens::goldDecoration({.border = true, .shadow = true}), DesignTokens::goldGlossDecoration(false)}},
        {"gold ring", {DesignTokens::goldDecoration({.border = true, .highlight = true, .ring = true})}},
        {"recording", {DesignTokens::recordingDecoration(), recordingEdges}},
        {"replay button", {replay}},
    };
    const QSize sizes[] = {{40, 30}, {120, 44}, {640, 90}, {96, 520}, {748, 412}, {133, 67}};
    constexpr int margin = 120;
    for (const Case& c : cases) {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        auto* box = new ui::DecoratedBox(&parent);
        box->setLayers(c.layers);
        for (const QSize& size : sizes) {
            parent.resize(size + QSize(2 * margin, 2 * margin));
            box->setGeometry(QRect(QPoint(margin, margin), size));
            QImage rendered(parent.size(), QImage::Format_ARGB32_Premultiplied);
            rendered.fill(Qt::white);
            parent.render(&rendered);
            const QImage expected = paintedWhole(parent.size(), box->geometry(), c.layers);
            ASSERT_EQ(rendered, expected) << c.name << " at " << size.width() << "x" << size.height();
        }
    }
}

TEST(DecoratedBox, APillFitsItsRadiusToTheShorterSide)
{
    const QPainterPath pill = ui::roundedBoxPath(QRectF(0, 0, 94, 52), ui::CornerRadii::all(100));
    EXPECT_FALSE(pill.contains(QPointF(2, 2)));
    EXPECT_TRUE(pill.contains(QPointF(26, 2)));
    EXPECT_TRUE(pill.contains(QPointF(1, 26)));
}

class ThrowingBox : public ui::DecoratedBox {
protected:
    void paintContent(QPainter&) override { throw std::runtime_error("paint failed"); }
};

TEST(DecoratedBox, CenteredContentKeepsItsSizeInTheMiddleAndReplacesTheEarlierChild)
{
    QWidget parent;
    auto* badge = new ui::DecoratedBox(&parent);
    badge->setLayers({DesignTokens::disc(Palette::ink)});
    badge->setFixedSize(60, 60);
    auto* first = new QWidget;
    first->setFixedSize(20, 10);
    badge->setCenteredContent(first);
    auto* second = new QWidget;
    second->setFixedSize(22, 22);
    badge->setCenteredContent(second);
    parent.show();
    badge->layout()->activate();

    EXPECT_EQ(second->parentWidget(), badge);
    EXPECT_EQ(second->geometry(), QRect(19, 19, 22, 22));
    EXPECT_EQ(badge->layout()->count(), 1);
    EXPECT_EQ(badge->layout()->itemAt(0)->widget(), second);
}

TEST(DecoratedBox, AFailingPaintIsReportedOnceAndTheLayersStillShow)
{
    QStringList reports;
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { reports.append(context); });
    ThrowingBox box;
    ui::Decoration fill;
    fill.fill = QColor(Qt::red);
    box.setLayers({fill});
    box.resize(20, 20);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    box.render(&image);
    setDetachedErrorSink({});
    EXPECT_EQ(reports, QStringList{QStringLiteral("decorated_box.paint")});
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
}

} // namespace
} // namespace kelmora::test
