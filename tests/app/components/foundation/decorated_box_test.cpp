#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/surfaces/r12_gold_surface.h"
#include "base/detached_task.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kelmora {
namespace {

// A white parent with one gold pill at (40, 40) of 120 x 40.
struct GoldFixture {
    explicit GoldFixture(const GoldSurfaceFlags& flags)
        : pill(new R12GoldSurface(flags, &parent))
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
    R12GoldSurface* pill;
};

TEST(DecoratedBox, ARingIsPaintedOutsideTheBoxByTheParent)
{
    GoldFixture fixture({.border = true, .ring = true});
    const QImage image = fixture.render();
    EXPECT_EQ(fixture.pill->geometry(), QRect(40, 40, 120, 40));
    // The row just above the box is the ring; the box's own top row is the ramp, not the edge.
    EXPECT_EQ(image.pixelColor(100, 39), R12Tokens::color(R12Palette::goldBorder));
    EXPECT_NE(image.pixelColor(100, 40), R12Tokens::color(R12Palette::goldBorder));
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
} // namespace kelmora
