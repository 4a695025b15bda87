#pragma once

#include "app/components/foundation/text_span.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QTextLayout>

#include <limits>
#include <memory>

class QPainter;

namespace kelmora::ui {

enum class TextOverflow { clip, ellipsis, visible };

// How a text view lays its text out.
struct TextLayoutOptions {
    Qt::Alignment alignment = Qt::AlignLeft;
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    // 0: as many lines as the text needs.
    int maxLines = 0;
    // Shrinks the whole text evenly when its one line is wider than the space.
    bool scaleDownToFit = false;

    bool operator==(const TextLayoutOptions&) const = default;
};

struct TextMeasurement {
    QSizeF size;
    int lineCount = 0;
    bool didExceedMaxLines = false;
    // The factor applied by scale-to-fit (1 when none).
    double scale = 1;
};

// Plain text laid out in line boxes of exactly fontSize x height, baselines placed by
// proportional leading; letter spacing, a line limit with an ellipsis on the last line,
// scale-to-fit, styled runs and inline slots. Text is never interpreted as markup.
class TextLayoutEngine {
public:
    TextLayoutEngine(TextSpan content, TextStyle style, TextLayoutOptions options, QFont baseFont = QFont());

    // Lays out for a width (infinity: one line per paragraph as long as it needs).
    TextMeasurement layout(double maxWidth);
    // Paints the last layout into the box of the given width at the origin.
    void paint(QPainter& painter, double boxWidth) const;

    // The measuring twin: the size a text view with these inputs takes at that width.
    static TextMeasurement measure(const TextSpan& content, const TextStyle& style, const TextLayoutOptions& options,
                                   double maxWidth, const QFont& baseFont = QFont());

    static constexpr double unbounded = std::numeric_limits<double>::infinity();

private:
    struct Slot {
        qsizetype position;
        InlineSlot slot;
    };

    void build(const QString& text, const QList<QTextLayout::FormatRange>& formats, double width, bool wrap);
    int placeLines(double width, int lineLimit);
    double lineTop(int index) const;

    TextSpan content_;
    TextStyle style_;
    TextLayoutOptions options_;
    QFont font_;
    QString text_;
    QList<QTextLayout::FormatRange> formats_{};
    QList<Slot> slots_{};
    std::unique_ptr<QTextLayout> layout_;
    QList<double> lineTops_{};
    double lineHeight_ = 0;
    double naturalWidth_ = 0;
    TextMeasurement measurement_;
};

} // namespace kelmora::ui
