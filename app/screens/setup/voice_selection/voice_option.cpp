/*
 * Shows one voice as a selectable row with a radio circle, name, quality badge and a separate
 * listen button. apply compares the new props with the stored ones and redoes only the parts that
 * depend on what changed, then place sets all geometry by hand and paintEvent draws box, hover
 * tint and radio from the stored props. Two press areas share the row: one fills it and selects,
 * the other lies on top and previews. The badge does not exist until the first apply.
 */
#include "app/screens/setup/voice_selection/voice_option.h"

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/voice/voice_preview_state_label.h"
#include "app/components/voice/voice_quality_badge.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "base/detached_task.h"

#include <QPainter>

namespace kelmora {

namespace {

constexpr double radius = 12;
constexpr double borderWidth = 1.5;
constexpr int radioSize = 22;
constexpr int leftPadding = 16;
constexpr int rightPadding = 8;
constexpr int gap = 12;
constexpr int badgeGap = 8;
constexpr int badgeRunGap = 3;

// Used both for painting and for the colours recorded with markPaintOwner, so the two agree.
QColor surfaceOf(bool selected)
{
    return DesignTokens::color(selected ? Palette::stateFill : Palette::paper);
}

QColor borderOf(bool selected)
{
    return DesignTokens::color(selected ? Palette::selectedBorder : Palette::hairline);
}

} // namespace

VoiceOption::VoiceOption(QWidget* parent)
    : QWidget(parent)
    , row_(new VoicePressArea(this))
    , name_(new ui::TextView(this))
    , listen_(new VoicePressArea(this))
    , listenLabel_(new VoicePreviewStateLabel(false, listen_))
{
    setFixedHeight(rowHeight);
    name_->setOptions({.softWrap = false, .overflow = ui::TextOverflow::ellipsis, .maxLines = 1});
    name_->setTextStyle(ui::inSans(this, TextStyles::voiceName()));
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::hideFromAccessibility(name_);
    listenLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hover tint is painted by this widget, not by the button, so a change of hover has to
    // repaint the row.
    connect(listen_, &VoicePressArea::hoverChanged, this, [this] { update(); });
}

void VoiceOption::apply(const VoiceOptionProps& props)
{
    // Until the first apply there is nothing to compare with, so all three flags start true and
    // everything is built.
    const bool idChanged = !applied_ || props.optionId != props_.optionId;
    const bool voiceChanged = !applied_ || props.voice.id != props_.voice.id || props.voice.name != props_.voice.name
        || props.voice.quality != props_.voice.quality;
    const bool lookChanged = !applied_ || props.selected != props_.selected || props.previewing != props_.previewing;
    // Stored before place and update, because paintEvent reads props_; the flags above had to be
    // taken from the old value first.
    props_ = props;

    // Functions cannot be compared, so both actions are handed over on every call.
    row_->setAction(props.onSelect);
    listen_->setAction(props.onPreview);
    if (idChanged) {
        const ui::VisualElementSpec spec{
            .id = props.optionId, .role = QStringLiteral("radio_option"), .exposeSemanticsIdentifier = false};
        if (element_) {
            element_->update(spec);
        } else {
            element_ = ui::markElement(this, spec);
        }
        setObjectName(props.optionId);
        // The old tags go first; otherwise the name would carry the former id beside the new one.
        qDeleteAll(ui::elementTagsOf(name_));
        ui::markElement(name_, {.id = props.optionId + QStringLiteral("-name"), .role = QStringLiteral("text")});
        name_->setObjectName(props.optionId + QStringLiteral("-name"));
    }
    // The badge's ids are built from both the option id and the voice id, so a change of either
    // renews it.
    if (voiceChanged || idChanged) {
        delete ui::keyTagOf(row_);
        ui::setKey(row_, QStringLiteral("select-voice-") + props.voice.id);
        delete ui::keyTagOf(listen_);
        ui::setKey(listen_, QStringLiteral("preview-voice-") + props.voice.id);
        name_->setText(props.voice.displayName());
        const VoiceQualityBadgeProps badge{.quality = props.voice.quality,
                                           .elementId = props.optionId + QStringLiteral("-quality"),
                                           .semanticsId
                                           = QStringLiteral("voice-row-") + props.voice.id + QStringLiteral("-quality"),
                                           .compact = true};
        // Made with its first props: a badge changing its quality rebuilds its surface.
        if (badge_) {
            badge_->apply(badge);
        } else {
            badge_ = new VoiceQualityBadge(badge, this);
            badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Qt does not show a child by itself when it is added to a parent that is already
            // visible.
            badge_->show();
        }
    }
    if (lookChanged || voiceChanged || idChanged) {
        qDeleteAll(ui::paintOwnerTagsOf(this));
        ui::markPaintOwner(this, QStringLiteral("container"),
                           {{ui::VisualPaintAspect::surface, surfaceOf(props.selected)},
                            {ui::VisualPaintAspect::border, borderOf(props.selected)}});
        listenLabel_->setPlaying(props.previewing);
        // The listen label may change its width with its state, which moves the button and the
        // room left for the name.
        place();
        update();
    }

    // The area the keyboard focuses is the row's node; the name it reads is not read twice.
    ui::SemanticsSpec node;
    node.identifier = QStringLiteral("voice-row-") + props.voice.id;
    node.label = props.voice.displayName();
    node.role = ui::SemanticsRole::button;
    node.excludeChildren = true;
    node.selected = props.selected;
    // Set on every apply, outside the flags: the label texts of the props are not among the values
    // compared above.
    ui::setSemantics(row_, node);

    ui::SemanticsSpec listenNode;
    listenNode.identifier = QStringLiteral("preview-voice-") + props.voice.id;
    listenNode.label = props.previewing ? props.startingLabel : props.listenLabel;
    listenNode.role = ui::SemanticsRole::button;
    listenNode.excludeChildren = true;
    ui::setSemantics(listen_, listenNode);
    applied_ = true;
}

void VoiceOption::resizeEvent(QResizeEvent*)
{
    place();
}

void VoiceOption::place()
{
    row_->setGeometry(rect());
    // A resize can arrive before the first apply, when there is no badge to measure yet.
    if (!badge_)
        return;
    // The extra 16 by 12 is padding around the label, which sits at (8, 6), half of it on each
    // side.
    const QSize listenSize = listenLabel_->sizeHint() + QSize(16, 12);
    listen_->setGeometry(width() - rightPadding - listenSize.width(), (height() - listenSize.height()) / 2,
                         listenSize.width(), listenSize.height());
    listenLabel_->setGeometry(8, 6, listenLabel_->sizeHint().width(), listenLabel_->sizeHint().height());
    const int textLeft = leftPadding + radioSize + gap;
    // What lies between the radio and the listen button. In a row 400 wide with a button of 106,
    // the button starts at 286, text at 50, and 286 - 12 - 50 leaves 224. In a very narrow row it
    // stays at 0.
    const int textWidth = std::max(0, listen_->x() - gap - textLeft);
    const QSize badge = badge_->sizeHint();
    const QSize nameSize = name_->sizeHint();
    const int nameWidth = std::min(nameSize.width(), textWidth);
    // With 224 to fill and a badge of 60, a name of 150 needs 218 and keeps the badge beside it; a
    // name of 160 needs 228 and sends it below. A name wider than the room is cut to it and ends
    // in an ellipsis.
    if (nameSize.width() + badgeGap + badge.width() <= textWidth) {
        name_->setGeometry(textLeft, (height() - nameSize.height()) / 2, nameWidth, nameSize.height());
        badge_->setGeometry(textLeft + nameWidth + badgeGap, (height() - badge.height()) / 2, badge.width(),
                            badge.height());
    } else {
        // The badge wraps under the name, the two centred in the row.
        const int top = (height() - nameSize.height() - badgeRunGap - badge.height()) / 2;
        name_->setGeometry(textLeft, top, nameWidth, nameSize.height());
        badge_->setGeometry(textLeft, top + nameSize.height() + badgeRunGap, badge.width(), badge.height());
    }
    // The selecting area spans the whole row, so the button has to be on top to get its own
    // presses.
    listen_->raise();
}

void VoiceOption::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_option.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ui::Decoration box;
        box.radii = ui::CornerRadii::all(radius);
        box.fill = surfaceOf(props_.selected);
        box.border = ui::BorderSide{borderOf(props_.selected), borderWidth};
        ui::paintDecorationBody(painter, QRectF(rect()), box);

        if (listen_->hovered()) {
            ui::Decoration ink;
            ink.radii = ui::CornerRadii::all(6);
            ink.fill = DesignTokens::color(Palette::hoverTint);
            ui::paintDecorationBody(painter, QRectF(listen_->geometry()), ink);
        }

        // Drawn one pixel in on each side, since the pen of width 2 adds a pixel outside the path:
        // a circle of 20 comes out 22 across, equal to radioSize.
        const QRectF radio(leftPadding + 1, (height() - radioSize) / 2.0 + 1, radioSize - 2, radioSize - 2);
        const QColor ring = DesignTokens::color(props_.selected ? Palette::ink : Palette::outlineGrey);
        painter.setPen(QPen(ring, 2));
        // Selected, the circle is filled in the ring's own colour and becomes a solid disc;
        // otherwise the row's surface shows through.
        painter.setBrush(props_.selected ? QBrush(DesignTokens::color(Palette::ink)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(radio);
    });
}

} // namespace kelmora
