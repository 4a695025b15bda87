/*
 * Reports what a learner could not see or use in a window by comparing the geometry of its shown
 * widgets. layoutFaultsIn collects those widgets once, tests the named ones and the texts against
 * the boxes around them, measures visible texts again in the view's own style, and then compares
 * the visible controls in pairs. Rectangles are in window coordinates, so widgets with different
 * parents can be compared. Content scrolled out of view passes that sweep; cutInScrollView is the
 * separate check that given elements stand whole in their viewport.
 */
#include "tests/app/screens/sweep/layout_checks.h"

#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace kelmora::test {

namespace {

// Absorbs the difference between fractional text sizes and whole-pixel widgets: a line of 100.8 in
// a box of 100 passes, one of 101.2 is a fault.
constexpr double tolerance = 1;
const QString popoverEntryName = QStringLiteral("anchored-popover-entry");

// Texts the design cuts at a line limit with an ellipsis on purpose.
const QStringList prescribedEllipses{
    QStringLiteral("conversation-topic-value"), // four lines, the rest behind "expand"
    QStringLiteral("chat-tutor-meta"), // the tutor's description: four lines, or two of the style
};

bool prescribesEllipsis(const QWidget* text)
{
    // Walks up because the id may sit on a box around the text. An unnamed widget gets a composed
    // name such as chat-tutor-meta > TextView "...", which equals no entry, so the match comes at
    // the ancestor that bears the id.
    for (const QWidget* walk = text; walk; walk = walk->parentWidget()) {
        const QString name = elementNameOf(walk);
        for (const QString& allowed : prescribedEllipses)
            if (name == allowed)
                return true;
        // The profile menu's values end in an ellipsis (one line).
        if (name.startsWith(QStringLiteral("learner-field-")) && name.endsWith(QStringLiteral("-value")))
            return true;
    }
    return false;
}

// The first kind of tag present gives the name. An empty result means unnamed, and isKeyed and
// elementNameOf rely on that.
QString ownName(const QWidget* widget)
{
    if (const QList<ui::ElementTag*> elements = ui::elementTagsOf(widget); !elements.isEmpty())
        return elements.first()->spec().id;
    if (const ui::KeyTag* key = ui::keyTagOf(widget))
        return key->key();
    if (const ui::SemanticsTag* semantics = ui::semanticsTagOf(widget); semantics && semantics->spec().identifier)
        return *semantics->spec().identifier;
    return {};
}

bool isKeyed(const QWidget* widget)
{
    return !ownName(widget).isEmpty();
}

// The window has to be the widget itself or one of its ancestors, as mapTo requires.
QRectF rectIn(const QWidget* window, const QWidget* widget)
{
    return QRectF(QPointF(widget->mapTo(window, QPoint())), QSizeF(widget->size()));
}

bool within(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() - tolerance && inner.top() >= outer.top() - tolerance
        && inner.right() <= outer.right() + tolerance && inner.bottom() <= outer.bottom() + tolerance;
}

bool isScrollViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The box that cuts the widget, or nullptr when it shows whole or can be scrolled to. Content in
// a scroll view only has to lie inside that content; the view itself must then show whole.
const QWidget* cuttingBoxOf(const QWidget* window, const QWidget* widget)
{
    QRectF box = rectIn(window, widget);
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRectF bounds = rectIn(window, ancestor);
        // Comes before the bounds test so that content scrolled away is no fault: an entry at y
        // 900 under a viewport 600 high passes. From here on it is the viewport's box that the
        // outer ancestors must hold.
        if (isScrollViewport(ancestor)) {
            box = bounds;
            continue;
        }
        if (!within(box, bounds))
            return ancestor;
        // The window has been tested as a box by now; whatever lies above it has no place in
        // window coordinates.
        if (ancestor == window)
            break;
    }
    return nullptr;
}

// The visible part in window coordinates (every ancestor clips).
QRectF visibleRectOf(const QWidget* window, const QWidget* widget)
{
    QRectF visible = rectIn(window, widget);
    // Viewports clip here like any other ancestor, unlike in cuttingBoxOf, so a widget scrolled
    // out of view ends with an empty rectangle.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor && !visible.isEmpty();
         ancestor = ancestor->parentWidget()) {
        visible &= rectIn(window, ancestor);
        if (ancestor == window)
            break;
    }
    return visible;
}

const QWidget* layerOf(const QWidget* widget)
{
    // nullptr stands for the window's base layer, so two widgets outside popovers compare as
    // equal.
    for (const QWidget* walk = widget; walk; walk = walk->parentWidget())
        if (walk->objectName() == popoverEntryName)
            return walk;
    return nullptr;
}

bool isInteractive(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    // A widget that is no Qt button or field still counts when its semantics carry a press action.
    const ui::SemanticsTag* semantics = ui::semanticsTagOf(widget);
    return semantics && bool(semantics->pressAction());
}

bool isAncestorOf(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* walk = widget->parentWidget(); walk; walk = walk->parentWidget())
        if (walk == ancestor)
            return true;
    return false;
}

QString sizeText(const QSizeF& size)
{
    return QStringLiteral("%1x%2").arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
}

// Text in these scripts may break between characters without a space, so a long run is not one
// unbreakable word. A single such character exempts the whole run, and Thai is included despite
// the function's name.
bool hasCjk(const QString& word)
{
    for (const QChar c : word) {
        switch (c.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Thai:
            return true;
        default:
            break;
        }
    }
    return false;
}

// A wrapping text breaks a word only when the word alone is wider than the box.
std::optional<QString> wordWiderThan(const ui::TextView* text, double width)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString& word : text->shownText().split(spaces, Qt::SkipEmptyParts)) {
        if (hasCjk(word))
            continue;
        ui::TextLayoutOptions oneLine;
        oneLine.softWrap = false;
        const double wordWidth = ui::TextLayoutEngine::measure(ui::TextSpan::plain(word), text->textStyle(), oneLine,
                                                               ui::TextLayoutEngine::unbounded, text->font())
                                     .size.width();
        if (wordWidth > width + tolerance)
            return word;
    }
    return std::nullopt;
}

// The shown text laid out as the view lays it out (runs measured in the view's style).
ui::TextMeasurement measureShown(const ui::TextView* text, double width)
{
    return ui::TextLayoutEngine::measure(ui::TextSpan::plain(text->shownText()), text->textStyle(), text->options(),
                                         width, text->font());
}

// Returns the first fault found, so the order decides which message appears. The height can be
// enough while a word is split, because its pieces may fit on the lines there are; the word check
// is therefore a step of its own.
std::optional<QString> textFault(const ui::TextView* text)
{
    const double width = text->width();
    const double height = text->height();
    const ui::TextLayoutOptions& options = text->options();
    // A text that scales down shrinks into its box, so its natural width is no measure of a fault.
    if (!options.softWrap && !options.scaleDownToFit) {
        const double natural = measureShown(text, ui::TextLayoutEngine::unbounded).size.width();
        if (natural > width + tolerance)
            return QStringLiteral("needs %1 wide, has %2").arg(natural, 0, 'f', 1).arg(width, 0, 'f', 1);
    }
    const ui::TextMeasurement atWidth = measureShown(text, width);
    if (atWidth.didExceedMaxLines && !prescribesEllipsis(text))
        return QStringLiteral("needs more than its %1 lines").arg(options.maxLines);
    if (const int needed = text->heightForWidth(int(width)); needed > height + tolerance)
        return QStringLiteral("needs %1 high, has %2").arg(needed).arg(height, 0, 'f', 1);
    if (options.softWrap)
        if (const std::optional<QString> word = wordWiderThan(text, width))
            return QStringLiteral("breaks the word \"%1\" (box %2 wide)").arg(*word).arg(width, 0, 'f', 1);
    return std::nullopt;
}

QList<const QWidget*> shownWidgetsUnder(const QWidget* window)
{
    QList<const QWidget*> shown;
    // isVisibleTo asks whether the widget would show if the window did, so the window need not be
    // on screen. findChildren also returns separate top-level windows, such as dialogs, which are
    // not laid out inside this one.
    for (const QWidget* widget : window->findChildren<const QWidget*>())
        if (widget->isVisibleTo(window) && !widget->size().isEmpty() && !widget->isWindow())
            shown.append(widget);
    return shown;
}

} // namespace

// Gives an empty string when there is no fault, otherwise one line per fault with the list it came
// from as prefix.
QString LayoutFaults::describe() const
{
    QStringList lines;
    for (const QString& fault : outside)
        lines.append(QStringLiteral("outside: ") + fault);
    for (const QString& fault : overlapping)
        lines.append(QStringLiteral("overlap: ") + fault);
    for (const QString& fault : cutTexts)
        lines.append(QStringLiteral("text: ") + fault);
    return lines.join(u'\n');
}

QString cutInScrollView(const QWidget* window, const QStringList& ids)
{
    // Starts null, and uniting with a null rectangle gives the other one, so the window's origin
    // does not slip into the union.
    QRectF shown;
    const QWidget* viewport = nullptr;
    for (const QString& id : ids) {
        // A missing or hidden id gives a message at once, so a mistyped id cannot pass as whole.
        const QWidget* element = ui::find(window, id);
        if (!element || !element->isVisibleTo(window))
            return QStringLiteral("%1 is not shown").arg(id);
        shown |= rectIn(window, element);
        // The nearest viewport of the first element that has one serves for all the ids.
        for (const QWidget* walk = element->parentWidget(); walk && !viewport; walk = walk->parentWidget())
            if (isScrollViewport(walk))
                viewport = walk;
    }
    if (!viewport)
        return QStringLiteral("%1 stand in no scroll view").arg(ids.join(QStringLiteral(", ")));
    const QRectF view = rectIn(window, viewport);
    // The union counts, not the single boxes: a title from y 100 to 140 and a button from 560 to
    // 610 reach 10 past a viewport that ends at 600.
    if (within(shown, view))
        return {};
    // The viewport is an inner widget of the scroll area, so the message takes the name from its
    // parent.
    return QStringLiteral("%1 (%2 at %3,%4) not whole in %5 (%6 at %7,%8)")
        .arg(ids.join(QStringLiteral(" + ")), sizeText(shown.size()))
        .arg(shown.x())
        .arg(shown.y())
        .arg(elementNameOf(viewport->parentWidget()), sizeText(view.size()))
        .arg(view.x())
        .arg(view.y());
}

QString elementNameOf(const QWidget* widget)
{
    const QString own = ownName(widget);
    if (!own.isEmpty())
        return own;
    // Drops the namespaces from the class name. An unnamed text inside welcome-start thus ends up
    // as welcome-start > TextView "Start talking".
    QString name = QString::fromLatin1(widget->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (const auto* text = qobject_cast<const ui::TextView*>(widget))
        name += QStringLiteral(" \"%1\"").arg(text->plainText().left(32));
    for (const QWidget* walk = widget->parentWidget(); walk; walk = walk->parentWidget()) {
        const QString ancestor = ownName(walk);
        if (!ancestor.isEmpty())
            return ancestor + QStringLiteral(" > ") + name;
    }
    return name;
}

LayoutFaults layoutFaultsIn(const QWidget* window)
{
    LayoutFaults faults;
    const QList<const QWidget*> shown = shownWidgetsUnder(window);
    QList<const QWidget*> controls;
    for (const QWidget* widget : shown) {
        const auto* text = qobject_cast<const ui::TextView*>(widget);
        // Unnamed widgets without text are not tested themselves, though they can still be the box
        // that cuts another.
        if (isKeyed(widget) || text) {
            if (const QWidget* cut = cuttingBoxOf(window, widget))
                faults.outside.append(
                    QStringLiteral("%1 (%2 at %3,%4) cut by %5 (%6)")
                        .arg(elementNameOf(widget), sizeText(widget->size()))
                        .arg(widget->mapTo(window, QPoint()).x())
                        .arg(widget->mapTo(window, QPoint()).y())
                        .arg(cut == window ? QStringLiteral("the window") : elementNameOf(cut), sizeText(cut->size())));
        }
        // Text scrolled wholly out of view is not measured, so a caller who wants it checked has
        // to scroll it in first.
        if (text && !visibleRectOf(window, widget).isEmpty())
            if (const std::optional<QString> fault = textFault(text))
                faults.cutTexts.append(elementNameOf(widget) + QStringLiteral(": ") + *fault);
        if (isInteractive(widget) && !visibleRectOf(window, widget).isEmpty())
            controls.append(widget);
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* first = controls[i];
            const QWidget* second = controls[j];
            // A popover entry may cover what lies beneath it, and a child lies on its parent by
            // nature, so such pairs are no faults.
            if (layerOf(first) != layerOf(second) || isAncestorOf(first, second) || isAncestorOf(second, first))
                continue;
            const QRectF firstRect = visibleRectOf(window, first);
            const QRectF secondRect = visibleRectOf(window, second);
            // A control standing wholly on a tap area (a row pressable as a whole) is nested in it.
            if (within(firstRect, secondRect) || within(secondRect, firstRect))
                continue;
            // Both sides must exceed the tolerance: controls that touch or share a strip of 40 by
            // 1 pass, a shared 40 by 2 is reported.
            const QRectF common = firstRect & secondRect;
            if (common.width() > tolerance && common.height() > tolerance)
                faults.overlapping.append(
                    QStringLiteral("%1 and %2 share %3")
                        .arg(elementNameOf(first), elementNameOf(second), sizeText(common.size())));
        }
    }
    return faults;
}

} // namespace kelmora::test
