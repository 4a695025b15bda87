#include "app/components/foundation/text_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kelmora::ui {

namespace {

constexpr QChar slotStandIn(0x00A0);
// A line width that never wraps, for text without a width limit.
constexpr double unlimitedLineWidth = 1.0e6;

QTextCharFormat formatOf(const TextStyle& style, const QFont& base)
{
    QTextCharFormat format;
    format.setFont(style.font(base), QTextCharFormat::FontPropertiesAll);
    format.setForeground(style.color);
    return format;
}

struct Flattened {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Walks the tree depth first, so ranges and slots are appended in rising text position. A span's
// own style replaces the inherited one as a whole; fields are not merged.
template<class AddSlot>
void flatten(const TextSpan& span, const TextStyle& inherited, const QFont& base, Flattened& out, AddSlot&& addSlot)
{
    const TextStyle style = span.style.value_or(inherited);
    if (span.slot) {
        const QFont font = style.font(base);
        QTextCharFormat format = formatOf(style, base);
        // The stand-in's advance plus this spacing is the slot's width.
        const double spacing
            = span.slot->size.width() - QFontMetricsF(font).horizontalAdvance(slotStandIn) - style.letterSpacing;
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(style.letterSpacing + spacing);
        out.formats.append({int(out.text.size()), 1, format});
        addSlot(out.text.size(), *span.slot);
        out.text.append(slotStandIn);
    } else if (!span.text.isEmpty()) {
        out.formats.append({int(out.text.size()), int(span.text.size()), formatOf(style, base)});
        out.text.append(span.text);
    }
    for (const TextSpan& child : span.children)
        flatten(child, style, base, out, addSlot);
}

} // namespace

// font_ is made from style_, not from the moved-from parameter; this relies on style_ being
// declared before font_.
TextLayoutEngine::TextLayoutEngine(TextSpan content, TextStyle style, TextLayoutOptions options, QFont baseFont)
    : content_(std::move(content))
    , style_(std::move(style))
    , options_(options)
    , font_(style_.font(baseFont))
{
    Flattened flattened;
    flatten(content_, style_, baseFont, flattened, [this](qsizetype position, const InlineSlot& slot) {
        slots_.append({position, slot});
    });
    // Line separators of the text are paragraph breaks for the layout.
    text_ = flattened.text;
    // One character replaces one, so the format ranges and slot positions stay valid.
    text_.replace(QChar(u'\n'), QChar::LineSeparator);
    formats_ = flattened.formats;
}

// Starts a fresh layout without lines; placeLines() has to follow before anything is measured or
// drawn.
void TextLayoutEngine::build(const QString& text, const QList<QTextLayout::FormatRange>& formats, double width,
                             bool wrap)
{
    layout_ = std::make_unique<QTextLayout>(text, font_);
    QTextOption option;
    // Without a width limit the lines are a million pixels wide, and centring or right alignment
    // would push the text far out of view.
    option.setAlignment(std::isfinite(width) ? options_.alignment : Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout_->setTextOption(option);
    layout_->setFormats(formats);
    layout_->setCacheEnabled(true);
}

// Breaks the prepared text into at most lineLimit lines, records their tops and the widest natural
// width, and returns the number of lines placed.
int TextLayoutEngine::placeLines(double width, int lineLimit)
{
    const QFontMetricsF metrics(font_);
    const bool fixedHeight = style_.height > 0;
    lineHeight_ = style_.lineHeight(font_);
    const double fontExtent = metrics.ascent() + metrics.descent();
    // Spare height is shared in proportion to ascent and descent: with ascent 15, descent 5 and a
    // line height of 28, the baseline lies at 15 * 28 / 20 = 21, so 6 of the 8 spare pixels go
    // above and 2 below.
    const double baseline
        = fixedHeight && fontExtent > 0 ? metrics.ascent() * lineHeight_ / fontExtent : metrics.ascent();
    lineTops_.clear();
    naturalWidth_ = 0;
    double top = 0;
    layout_->beginLayout();
    while (int(lineTops_.size()) < lineLimit) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::isfinite(width) ? width : unlimitedLineWidth);
        if (fixedHeight) {
            // A run in another font can change the line's ascent; subtracting it keeps the
            // baseline at the same distance from the line's top.
            line.setPosition(QPointF(0, top + baseline - line.ascent()));
            lineTops_.append(top);
            top += lineHeight_;
        } else {
            line.setPosition(QPointF(0, top));
            lineTops_.append(top);
            top += line.height();
        }
        naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
    }
    layout_->endLayout();
    return int(lineTops_.size());
}

double TextLayoutEngine::lineTop(int index) const
{
    return lineTops_.value(index);
}

TextMeasurement TextLayoutEngine::layout(double maxWidth)
{
    measurement_ = {};
    const bool bounded = std::isfinite(maxWidth);
    // Shrinking replaces wrapping, the line limit and the ellipsis: lines break only at explicit
    // breaks. A natural width of 200 in a space of 150 gives a scale of 0.75, applied to the
    // height as well; narrower text is never enlarged.
    if (options_.scaleDownToFit && bounded) {
        build(text_, formats_, unbounded, false);
        placeLines(unbounded, std::numeric_limits<int>::max());
        if (naturalWidth_ > maxWidth && naturalWidth_ > 0)
            measurement_.scale = maxWidth / naturalWidth_;
        measurement_.lineCount = int(lineTops_.size());
        const double height = lineTops_.isEmpty() ? 0 : lineTops_.back() + lineHeight_;
        measurement_.size = QSizeF(naturalWidth_ * measurement_.scale, height * measurement_.scale);
        return measurement_;
    }
    const bool wrap = options_.softWrap && bounded;
    build(text_, formats_, maxWidth, wrap);
    const int lineCount = placeLines(maxWidth, std::numeric_limits<int>::max());
    const int limit = options_.maxLines > 0 ? std::min(options_.maxLines, lineCount) : lineCount;
    measurement_.didExceedMaxLines = options_.maxLines > 0 && lineCount > options_.maxLines;
    // The last shown line can be too wide when wrapping is off, so it needs an ellipsis even if
    // the line limit is kept.
    const bool lastLineTooWide = bounded && lineCount > 0 && layout_->lineAt(limit - 1).naturalTextWidth() > maxWidth;
    if (options_.overflow == TextOverflow::ellipsis && bounded && limit > 0
        && (measurement_.didExceedMaxLines || lastLineTooWide)) {
        const int start = layout_->lineAt(limit - 1).textStart();
        // All the text from the last shown line onwards is elided, not just that line, which may
        // fit by itself and would then get no ellipsis.
        QString rest = text_.mid(start);
        // Later paragraphs join this one line; a remaining separator would start another.
        rest.replace(QChar::LineSeparator, QChar(u' '));
        const QString elided = QFontMetricsF(font_).elidedText(rest, Qt::ElideRight, maxWidth);
        const QString shown = text_.left(start) + elided;
        QList<QTextLayout::FormatRange> formats;
        for (QTextLayout::FormatRange range : formats_) {
            // Ranges are in rising order, so none after this one can apply. One that crosses the
            // end is shortened: start 10 and length 20 in a text of 14 leaves length 4.
            if (range.start >= shown.size())
                break;
            range.length = std::min<int>(range.length, int(shown.size()) - range.start);
            formats.append(range);
        }
        build(shown, formats, maxWidth, wrap);
        placeLines(maxWidth, limit);
    } else if (limit < lineCount) {
        // Laying out again drops the surplus lines from both the drawing and the natural width.
        build(text_, formats_, maxWidth, wrap);
        placeLines(maxWidth, limit);
    }
    measurement_.lineCount = int(lineTops_.size());
    const double height = lineTops_.isEmpty() ? 0 : lineTops_.back() + lineHeight_;
    const double width = bounded ? std::min(naturalWidth_, maxWidth) : naturalWidth_;
    measurement_.size = QSizeF(width, height);
    return measurement_;
}

void TextLayoutEngine::paint(QPainter& painter, double boxWidth) const
{
    if (!layout_)
        return;
    painter.save();
    painter.setPen(style_.color);
    // Scaled text was laid out left-aligned without a width, so its alignment is worked out here
    // from the scaled size: 150 in a box of 200 is centred at 25. Moving before scaling keeps that
    // offset in box pixels.
    if (measurement_.scale < 1) {
        double left = 0;
        if (options_.alignment & Qt::AlignHCenter)
            left = (boxWidth - measurement_.size.width()) / 2;
        else if (options_.alignment & Qt::AlignRight)
            left = boxWidth - measurement_.size.width();
        painter.translate(left, 0);
        painter.scale(measurement_.scale, measurement_.scale);
    }
    layout_->draw(&painter, QPointF());
    for (const Slot& slot : slots_) {
        for (int index = 0; index < layout_->lineCount(); ++index) {
            const QTextLine line = layout_->lineAt(index);
            // A slot is painted on the line that holds its character; a position past the end of
            // the laid out text matches no line.
            if (slot.position < line.textStart() || slot.position >= line.textStart() + line.textLength())
                continue;
            const double x = line.cursorToX(int(slot.position));
            // Centres the slot in the line box: a height of 20 in a line of 28 starts 4 below the
            // line's top.
            const double y = lineTop(index) + (lineHeight_ - slot.slot.size.height()) / 2;
            if (slot.slot.paint)
                slot.slot.paint(painter, QRectF(QPointF(x, y), slot.slot.size));
        }
    }
    painter.restore();
}

TextMeasurement TextLayoutEngine::measure(const TextSpan& content, const TextStyle& style,
                                          const TextLayoutOptions& options, double maxWidth, const QFont& baseFont)
{
    // Runs the same code as a view that paints, so measured and painted sizes agree for equal
    // inputs.
    TextLayoutEngine engine(content, style, options, baseFont);
    return engine.layout(maxWidth);
}

} // namespace kelmora::ui
