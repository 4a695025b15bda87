/*
 * Builds a button from a background box, a one-line label and an optional icon, and keeps them in
 * step with its props and hover state. Changes from apply, setIcon and the pointer events all end
 * in refreshLook, which recomputes look_ and pushes it to the children, the accessibility node and
 * the size limits. placeContent then lays the children out from look_, so it must run after look_
 * is current. Presses come from QAbstractButton's clicked signal.
 */
#include "app/components/actions/action_button.h"

#include "app/components/actions/focus_outline.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QGraphicsOpacityEffect>

#include <cmath>

namespace kelmora {

ActionButton::ActionButton(const ActionButtonProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , background_(new ui::DecoratedBox(this))
    , label_(new ui::TextView(this))
{
    // The children cover the button, so without this they would take the mouse events meant for
    // it.
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One line; held narrower than its label (a phone's width), the label shrinks to fit rather
    // than lose its end, and the button may be held that narrow.
    label_->setOptions({.softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("cta.press"), [this] {
                // A copy: the action may replace this button's props.
                if (const std::function<void()> press = props_.press)
                    press();
            }));
    apply(props);
}

ActionButton::~ActionButton()
{
    // The outline is deleted explicitly rather than left to a parent. The QPointer turns null if
    // something else destroyed it first, which makes this delete harmless.
    delete outline_;
}

void ActionButton::apply(const ActionButtonProps& props)
{
    props_ = props;
    setEnabled(props.enabled());
    // A button disabled under the pointer forgets the hover; once enabled again, it shows the
    // hover look only after the pointer re-enters, unless the props force it.
    if (!props.enabled())
        hovered_ = false;
    // A button reused for another action answers only to that action's key and name.
    const QString name = props.key.value_or(props.semanticsIdentifier.value_or(QString()));
    // Both names start empty, so the first apply names the button. If its user then renames it to
    // "save", the names differ and later applies leave "save" alone.
    if (objectName() == givenName_)
        setObjectName(name);
    givenName_ = name;
    const ui::KeyTag* key = ui::keyTagOf(this);
    // Compares optionals, so "no key wanted" equals "no tag present" and nothing is touched. The
    // tag is replaced only when the key really changes.
    if (props.key != (key ? std::optional<QString>(key->key()) : std::nullopt)) {
        delete key;
        if (props.key)
            ui::setKey(this, *props.key);
    }
    label_->setText(props.label);
    refreshLook();
}

void ActionButton::setIcon(QWidget* icon)
{
    // The icon held until now is destroyed, not handed back; passing null just removes it.
    delete icon_;
    icon_ = icon;
    if (icon) {
        // Qt hides a widget when it gets a new parent; refreshLook below decides whether the icon
        // is shown again.
        icon->setParent(this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::hideFromAccessibility(icon);
    }
    refreshLook();
}

void ActionButton::refreshLook()
{
    look_ = actionButtonLook(props_, hovered_);
    background_->setLayers(look_.background);
    // inSans is given the button itself, and is used only where the look asks for it; otherwise
    // the style goes to the label as it is.
    label_->setTextStyle(look_.labelInSans ? ui::inSans(this, look_.labelStyle) : look_.labelStyle);
    if (icon_)
        icon_->setVisible(look_.showsIcon);
    setCursor(props_.enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // The effect exists only below full opacity and is reused while it does. Setting null makes Qt
    // delete it, so an opaque button is painted directly.
    if (look_.opacity < 1) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(look_.opacity);
    } else if (graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }

    // Created at the first focus and kept afterwards, only shown or hidden. Without a parent
    // widget none is made, and a later refresh tries again.
    if (look_.showsFocusOutline && !outline_ && parentWidget())
        outline_ = new FocusOutline(this);
    if (outline_) {
        outline_->setRadius(actionButtonFocusRadius);
        outline_->setShown(look_.showsFocusOutline);
    }

    ui::SemanticsSpec semantics;
    semantics.identifier = props_.semanticsIdentifier;
    semantics.label = props_.semanticsLabel.value_or(props_.label);
    semantics.description = props_.semanticsDescription;
    if (look_.exposesValue)
        semantics.value = props_.semanticsValue;
    semantics.role = ui::SemanticsRole::button;
    // The label text is already in this node, so exposing the children would announce it twice.
    semantics.excludeChildren = true;
    semantics.enabled = props_.enabled();
    ui::setSemantics(this, semantics);

    // Fractions round up, so 36.5 becomes 37 and content is not clipped by a lost part of a pixel.
    if (props_.fixedSize)
        setFixedSize(int(std::ceil(props_.fixedSize->width())), int(std::ceil(props_.fixedSize->height())));
    else
        setMinimumSize(int(std::ceil(look_.minimumSize.width())), int(std::ceil(look_.minimumSize.height())));
    updateGeometry();
    // Needed even when the size stays the same: a new text, icon or padding moves the content
    // without causing a resize event.
    placeContent();
    update();
}

QSize ActionButton::contentSize() const
{
    const QSize text = label_->sizeHint();
    // A hidden icon takes neither width nor gap.
    if (!icon_ || !look_.showsIcon)
        return text;
    const QSize icon = icon_->sizeHint();
    return {icon.width() + int(std::ceil(props_.iconGap)) + text.width(), std::max(icon.height(), text.height())};
}

QSize ActionButton::sizeHint() const
{
    if (props_.fixedSize)
        return {int(std::ceil(props_.fixedSize->width())), int(std::ceil(props_.fixedSize->height()))};
    const QSize content = contentSize();
    const QMargins& padding = look_.padding;
    // The larger of minimum and padded content wins. With a minimum of 160 by 52, padding 32 and
    // 16, and a label of 120 by 20, the width is max(160, 184) = 184 and the height max(52, 52) =
    // 52.
    return {std::max(int(std::ceil(look_.minimumSize.width())), content.width() + padding.left() + padding.right()),
            std::max(int(std::ceil(look_.minimumSize.height())), content.height() + padding.top() + padding.bottom())};
}

QSize ActionButton::minimumSizeHint() const
{
    return {int(std::ceil(look_.minimumSize.width())), int(std::ceil(look_.minimumSize.height()))};
}

void ActionButton::placeContent()
{
    background_->setGeometry(rect());
    background_->lower();
    const QMargins& padding = look_.padding;
    const QRect inner = rect().marginsRemoved(padding);
    const QSize content = contentSize();
    // Content wider than the inner area is cut to it. At button width 160 with padding 32, the
    // inner area starts at 32 and is 96 wide; an icon of 20, a gap of 8 and a label of 120 want
    // 148, so width is 96 and x is 32. After the icon x is 60, and the label gets 32 + 96 - 60 =
    // 68.
    const int width = std::min(content.width(), std::max(0, inner.width()));
    int x = inner.left() + (inner.width() - width) / 2;
    const int textHeight = label_->sizeHint().height();
    if (icon_ && look_.showsIcon) {
        const QSize icon = icon_->sizeHint();
        icon_->setGeometry(x, (height() - icon.height()) / 2, icon.width(), icon.height());
        x += icon.width() + int(std::ceil(props_.iconGap));
    }
    // The label shrinks first.
    const int labelWidth = std::max(0, inner.left() + (inner.width() + width) / 2 - x);
    // Vertical centring uses the full height, not the padded area, so unequal top and bottom
    // padding does not shift the text.
    label_->setGeometry(x, (height() - textHeight) / 2, labelWidth, textHeight);
}

void ActionButton::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void ActionButton::enterEvent(QEnterEvent*)
{
    // Entering while disabled is not remembered, which matches apply clearing the hover.
    if (!props_.enabled())
        return;
    hovered_ = true;
    refreshLook();
}

void ActionButton::leaveEvent(QEvent*)
{
    if (!hovered_)
        return;
    hovered_ = false;
    refreshLook();
}

void ActionButton::paintEvent(QPaintEvent*)
{
    // The background and label are children; the button itself paints nothing.
}

} // namespace kelmora
