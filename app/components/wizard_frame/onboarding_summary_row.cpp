/*
 * Builds one summary row entirely in its constructor: a DecoratedBox card holding an ink disc with
 * a check, then a column with a title line and a detail line. Two helpers split the text work:
 * oneLine makes a text that can shrink to the width it gets, and lineBox fixes the height of the
 * line around it. The class keeps no pointers to its parts and has no way to update them, so
 * changed props need a new row. Whether props.quality is set decides the gap between the lines,
 * the detail line's height and the badge.
 */
#include "app/components/wizard_frame/onboarding_summary_row.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/voice/voice_quality_badge.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelmora {
namespace {

// Each of these two colours goes both into the drawn Decoration and into markPaintOwner, so
// sharing the constant keeps the declared paint equal to the real one.
constexpr QRgb rowFill = 0xFFFBF8F4;
constexpr QRgb rowBorder = 0xFFE6E0D9;

// The paper check on the row's ink mark; it never changes.
class SummaryCheck final : public QWidget {
public:
    explicit SummaryCheck(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(13, 13);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The path is laid out on a 24-unit grid and scaled by the width. At 13 pixels a unit is
        // about 0.54, so the 2.6-unit pen draws a stroke about 1.4 wide.
        const double u = width() / 24.0;
        QPainterPath path(QPointF(5 * u, 12.5 * u));
        path.lineTo(9.5 * u, 17 * u);
        path.lineTo(19 * u, 7.5 * u);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(
            path, QPen(DesignTokens::color(Palette::paper), 2.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
};

QWidget* lineBox(QWidget* parent, QWidget* content, double height, const QString& key)
{
    auto* box = new QWidget(parent);
    // The line's height, or the face's own where it is taller (CJK faces are).
    box->setFixedHeight(std::max(int(std::round(height)), content->sizeHint().height()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(content, 1, Qt::AlignVCenter);
    ui::setKey(box, key);
    return box;
}

ui::TextView* oneLine(QWidget* parent, const QString& text, ui::TextStyle style, const QString& id)
{
    auto* view = new ui::TextView(text, ui::inSans(parent, style), parent);
    // Works together with the Ignored policy below: the layout takes no width from the text, so a
    // long title cannot widen the card. The text gets whatever the line has and scales down to it.
    view->setOptions({.softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    view->setMinimumWidth(0);
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui::markElement(view, {.id = id, .role = QStringLiteral("text")});
    return view;
}

} // namespace

OnboardingSummaryRow::OnboardingSummaryRow(const OnboardingSummaryRowProps& props, QWidget* parent)
    : QWidget(parent)
{
    const QString& id = props.rowId;
    // The children carry semantics of their own only with a quality, because the badge then brings
    // its own semanticsId.
    ui::markElement(this,
                    {.id = id,
                     .role = QStringLiteral("card"),
                     .explicitSemanticChildren = props.quality.has_value(),
                     .paintNotApplicable = {ui::VisualPaintAspect::foreground}});
    ui::markPaintOwner(
        this, QStringLiteral("primary"),
        {{ui::VisualPaintAspect::surface, QColor(rowFill)}, {ui::VisualPaintAspect::border, QColor(rowBorder)}});

    auto* card = new ui::DecoratedBox(this);
    ui::Decoration look;
    look.radii = ui::CornerRadii::all(12);
    look.fill = QColor(rowFill);
    look.border = ui::BorderSide{QColor(rowBorder), 1};
    card->setLayers({look});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto* content = new QWidget(card);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* mark = new ui::DecoratedBox(content);
    mark->setLayers({DesignTokens::disc(Palette::ink)});
    mark->setFixedSize(22, 22);
    mark->setCenteredContent(new SummaryCheck(mark));
    ui::markElement(mark,
                    {.id = id + QStringLiteral("-mark"),
                     .role = QStringLiteral("icon_badge"),
                     .paintNotApplicable = {ui::VisualPaintAspect::border, ui::VisualPaintAspect::foreground}});
    // SummaryCheck draws the glyph, but its colour is declared here on the mark. A change to the
    // check's pen colour has to be repeated in this list.
    ui::markPaintOwner(mark, QStringLiteral("mark"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::ink)},
                        {ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::paper)}});
    row->addWidget(mark, 0, Qt::AlignVCenter);

    auto* texts = new QWidget(content);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui::setKey(texts, id + QStringLiteral("-content"));

    column->addWidget(lineBox(texts,
                              oneLine(texts, props.title, TextStyles::summaryRowTitle(), id + QStringLiteral("-title")),
                              titleLineHeight, id + QStringLiteral("-title-line")));
    // With the 12 padding above and below, a row without a quality is 19 + 17 + 24 = 60 high, and
    // one with it 19 + 2 + 21 + 24 = 66, unless a taller face or badge stretches a line.
    if (props.quality)
        column->addSpacing(2);

    const ui::TextStyle detailStyle = TextStyles::summaryRowDetail();
    auto* detailRow = new QWidget(texts);
    auto* detailLayout = new QHBoxLayout(detailRow);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(6);
    ui::TextView* detail = oneLine(detailRow, props.detail, detailStyle, id + QStringLiteral("-detail"));
    // Undoes the Ignored policy from oneLine. An ignored width counts as zero next to the stretch
    // below, which would then take the whole row; Preferred gives the detail its natural width, so
    // the badge sits right after it.
    detail->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    detailLayout->addWidget(detail, 0, Qt::AlignVCenter);
    if (props.quality) {
        const QString qualityId = id + QStringLiteral("-quality");
        detailLayout->addWidget(
            new VoiceQualityBadge(
                {.quality = *props.quality, .elementId = qualityId, .semanticsId = qualityId, .compact = true},
                detailRow),
            0, Qt::AlignVCenter);
    }
    detailLayout->addStretch(1);
    // Comes after the badge is added, since lineBox measures detailRow only once.
    column->addWidget(lineBox(texts, detailRow, props.quality ? detailLineHeightWithQuality : detailLineHeight,
                              id + QStringLiteral("-detail-line")));
    row->addWidget(texts, 1);
    card->setContent(content, QMargins(16, 12, 16, 12));
}

} // namespace kelmora
