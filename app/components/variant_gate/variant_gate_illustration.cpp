#include "app/components/variant_gate/variant_gate_illustration.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace kelmora {

namespace {

constexpr QRgb badgeRed = 0xFFD33E25;
constexpr QRgb warningMark = 0xFFBB4717;
constexpr QRgb doneMark = 0xFF146720;
constexpr QRgb warningBar = 0xFFDC9880;
constexpr QRgb doneBar = 0xFF7C8799;

constexpr double checklistInset = 21;
constexpr double lineHeight = 12;
constexpr double lineGap = 5;
constexpr double slotWidth = 12;
constexpr double barGap = 6;
constexpr QSizeF barSize(18, 3);

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, color);
}

void paintChecklistLine(QPainter& painter, QPointF origin, bool warning)
{
    const QRectF slot(origin, QSizeF(slotWidth, lineHeight));
    if (warning) {
        const ui::TextStyle mark = TextStyles::checklistMark();
        QFont font = painter.font();
        font.setPixelSize(int(mark.fontSize));
        font.setWeight(mark.weight);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(warningMark));
        painter.drawText(slot, Qt::AlignCenter, QStringLiteral("!"));
    } else {
        paintGlyph(painter, slot, Glyph::check, QColor::fromRgba(doneMark), 2.6);
    }
    const QRectF bar(origin.x() + slotWidth + barGap, origin.y() + (lineHeight - barSize.height()) / 2, barSize.width(),
                     barSize.height());
    fillRounded(painter, bar, 2, QColor::fromRgba(warning ? warningBar : doneBar));
}

// The round red badge with its exclamation mark.
class GateBadge : public QWidget {
public:
    explicit GateBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(VariantGateIllustration::badgeSide, VariantGateIllustration::badgeSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const QColor paper = DesignTokens::color(Palette::paper);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paper);
        painter.drawEllipse(box);
        painter.setBrush(QColor::fromRgba(badgeRed));
        painter.drawEllipse(box.adjusted(3, 3, -3, -3));
        const double centre = box.width() / 2;
        fillRounded(painter, QRectF(centre - 1.5, 5, 3, 11), 2, paper);
        fillRounded(painter, QRectF(centre - 1.5, box.height() - 5 - 3, 3, 3), 1.5, paper);
    }
};

} // namespace

VariantGateIllustration::VariantGateIllustration(QWidget* parent)
    : QWidget(parent)
    , badge_(new GateBadge(parent))
{
    setFixedSize(side, side);
    ui::setKey(this, QStringLiteral("variant-gate-illustration"));
    ui::hideFromAccessibility(this);
    placeBadge();
}

void VariantGateIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::color(Palette::errorTint));
    painter.drawEllipse(QRectF(rect()));
    const double columnHeight = 3 * lineHeight + 2 * lineGap;
    double top = (height() - columnHeight) / 2;
    for (const bool warning : {false, false, true}) {
        paintChecklistLine(painter, QPointF(checklistInset, top), warning);
        top += lineHeight + lineGap;
    }
}

void VariantGateIllustration::moveEvent(QMoveEvent*)
{
    placeBadge();
}

void VariantGateIllustration::showEvent(QShowEvent*)
{
    if (badge_)
        badge_->show();
    placeBadge();
}

void VariantGateIllustration::hideEvent(QHideEvent*)
{
    if (badge_)
        badge_->hide();
}

void VariantGateIllustration::placeBadge()
{
    if (!badge_)
        return;
    const int offset = side + badgeOverhang - badgeSide;
    badge_->move(pos() + QPoint(offset, offset));
    badge_->raise();
}

} // namespace kelmora
