#pragma once

#include "app/components/foundation/text_style.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace kelmora::ui {

// An embedded picture inside a line of text (a glyph in a hint), taking `size` on the line.
struct InlineSlot {
    QSizeF size;
    std::function<void(QPainter& painter, const QRectF& box)> paint;
};

// Styled text: this span's text, then its children, each inheriting the style it does not set.
// A span with a slot is an embedded view and has no text of its own.
struct TextSpan {
    QString text;
    std::optional<TextStyle> style{};
    std::optional<QString> semanticsLabel{};
    std::optional<InlineSlot> slot{};
    QList<TextSpan> children{};

    static TextSpan plain(QString text, std::optional<TextStyle> style = std::nullopt);
    static TextSpan embedded(InlineSlot slot);

    // The text as shown, a slot standing as U+FFFC.
    QString plainText() const;
    // The text as read to accessibility: a span's label in place of its text.
    QString accessibleText() const;
};

} // namespace kelmora::ui
