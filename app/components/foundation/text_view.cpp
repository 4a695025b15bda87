/*
 * Paints styled text in a widget and answers the layout system's size questions from the same
 * text, style and options. Setters store what they are given and go through contentChanged(),
 * which derives the shown text from the given one and drops every cached layout; sizeHint() and
 * heightForWidth() then measure again on demand, and painting builds an engine for the current
 * width. A new setter that affects layout must take that path too, or old sizes and lines stay in
 * use. The semantics label is the exception, as it changes only the accessible name.
 */
#include "app/components/foundation/text_view.h"

#include "app/components/foundation/keep_all_korean.h"
#include "app/texts/learner_typography.h"
#include "base/detached_task.h"

#include <QAccessibleEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelmora::ui {

namespace {

// Cached heights leave in the order they arrived; a hit does not renew an entry.
constexpr qsizetype keptHeights = 4;

TextSpan inTypographyOf(const QWidget* context, TextSpan span)
{
    // A span without a style of its own stays without one; only its children are still visited.
    if (span.style)
        span.style = inTypographyOf(context, *span.style);
    for (TextSpan& child : span.children)
        child = inTypographyOf(context, std::move(child));
    return span;
}

} // namespace

TextView::TextView(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts do not ask for heightForWidth(), and wrapped text would not get
    // the height of its lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TextView::TextView(const QString& text, const TextStyle& style, QWidget* parent)
    : TextView(parent)
{
    // Assigned directly because setText() follows; setTextStyle() would reset the layout a second
    // time.
    style_ = style;
    setText(text);
}

void TextView::setText(const QString& text)
{
    // A span with children, a slot or its own style is replaced even when its text is equal, since
    // plain text would look different.
    const bool samePlainText = given_.children.isEmpty() && !given_.slot && !given_.style && given_.text == text;
    if (samePlainText)
        return;
    given_ = TextSpan::plain(text);
    contentChanged();
}

void TextView::setSpan(const TextSpan& span)
{
    given_ = span;
    contentChanged();
}

void TextView::setTextStyle(const TextStyle& style)
{
    if (style == style_)
        return;
    style_ = style;
    contentChanged();
}

void TextView::setOptions(const TextLayoutOptions& options)
{
    if (options == options_)
        return;
    options_ = options;
    contentChanged();
}

void TextView::setLocale(std::optional<Locale> locale)
{
    locale_ = std::move(locale);
    contentChanged();
}

void TextView::setSemanticsLabel(std::optional<QString> label)
{
    if (label == semanticsLabel_)
        return;
    semanticsLabel_ = std::move(label);
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString TextView::plainText() const
{
    return given_.plainText();
}

QString TextView::shownText() const
{
    return shown_.plainText();
}

QString TextView::accessibleText() const
{
    return semanticsLabel_.value_or(given_.accessibleText());
}

bool TextView::isKorean() const
{
    if (locale_)
        return locale_->languageCode() == u"ko";
    return isKoreanContext(this);
}

void TextView::contentChanged()
{
    // Joining works on a copy, so given_ remains the text for plainText() and accessibility.
    shown_ = isKorean() ? keepAllKoreanSpan(given_) : given_;
    engine_.reset();
    engineWidth_ = -1;
    naturalSize_.reset();
    heightsForWidths_.clear();
    updateGeometry();
    update();
}

TextLayoutEngine& TextView::engineFor(double width) const
{
    // One engine is kept, for one width: repainting at that width reuses it, and a resize builds
    // another.
    if (!engine_ || engineWidth_ != width) {
        engine_ = std::make_unique<TextLayoutEngine>(shown_, style_, options_, font());
        engine_->layout(width);
        engineWidth_ = width;
    }
    return *engine_;
}

QSize TextView::sizeHint() const
{
    if (!naturalSize_) {
        const QSizeF natural
            = TextLayoutEngine::measure(shown_, style_, options_, TextLayoutEngine::unbounded, font()).size;
        // Rounded up, so a line of 120.2 gets 121; at 120 its last word could wrap.
        naturalSize_ = QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
    }
    // Held narrower than its one line, the text wraps: its hint is the height of its lines there.
    if (naturalSize_->width() > maximumWidth())
        return {maximumWidth(), heightForWidth(maximumWidth())};
    return *naturalSize_;
}

QSize TextView::minimumSizeHint() const
{
    // The zero width lets layouts shrink the text freely, while the height follows the width it
    // has now.
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

bool TextView::hasHeightForWidth() const
{
    return true;
}

int TextView::heightForWidth(int width) const
{
    // Layouts may offer more than the text is ever given.
    width = std::min(width, maximumWidth());
    for (const auto& [known, height] : std::as_const(heightsForWidths_)) {
        if (known == width)
            return height;
    }
    // Where every line fits unwrapped, the lines are those of the natural layout.
    if (naturalSize_ && width >= naturalSize_->width())
        return naturalSize_->height();
    const double height = TextLayoutEngine::measure(shown_, style_, options_, width, font()).size.height();
    // With 300, 280, 260 and 240 stored, asking for 220 drops 300.
    if (heightsForWidths_.size() == keptHeights)
        heightsForWidths_.removeFirst();
    heightsForWidths_.append({width, int(std::ceil(height))});
    return heightsForWidths_.last().second;
}

void TextView::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("text_view.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (options_.overflow != TextOverflow::visible)
            painter.setClipRect(rect());
        engineFor(width()).paint(painter, width());
    });
}

void TextView::changeEvent(QEvent* event)
{
    // Measuring uses font(), so sizes taken with the old font no longer hold.
    if (event->type() == QEvent::FontChange)
        contentChanged();
    QWidget::changeEvent(event);
}

bool TextView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == Typography::changeEventType()) {
        // The converted values replace the stored ones: textStyle() returns them, and the next
        // change starts from them.
        style_ = inTypographyOf(this, style_);
        given_ = inTypographyOf(this, given_);
        contentChanged();
    }
    return QWidget::event(event);
}

} // namespace kelmora::ui
