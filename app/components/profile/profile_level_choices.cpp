/*
 * Shows the levels as a wrapping, centred group of buttons and, as a separate widget, a legend
 * card with a line for each level. ProfileLevelChoices hands the same props to its buttons; each
 * takes its size, semantics and colours from them and reports a press through onSelected. A press
 * does not change the selection here: that happens when the owner applies new props. The buttons
 * must have their props before they are placed, because placing reads their widths. The legend is
 * filled once, in its constructor.
 */
#include "app/components/profile/profile_level_choices.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/placeholder_pieces.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {

// Fixes the buttons' height and is also the row height in place() and sizeHint(), so the three
// stay in step.
constexpr int buttonHeight = 50;
constexpr int choiceGap = 8;
constexpr double outlineWidth = 1.5;
constexpr QRgb hoveredOutline = 0xFF877F74;
constexpr int legendMaximumWidth = 900;
constexpr int legendPadding = 16;

} // namespace

// Puts the level's name, bold and in ink, where the placeholder stood. Text on both sides gives
// three children; an empty piece is left out, so a line that starts with the placeholder gives
// two.
ui::TextSpan profileLevelLegendSpan(const QString& lineWithPlaceholder, EnglishLevel level,
                                    const ui::TextStyle& lineStyle)
{
    const ui::PlaceholderPieces pieces = ui::splitAtPlaceholder(lineWithPlaceholder);
    ui::TextSpan line;
    if (!pieces.before.isEmpty())
        line.children.append(ui::TextSpan::plain(pieces.before));
    // The line's face too: a span's own style names the face it is set in.
    ui::TextStyle bold = lineStyle;
    bold.color = DesignTokens::color(Palette::ink);
    bold.weight = QFont::Bold;
    line.children.append(ui::TextSpan::plain(profileLevelEnglishLabel(level), bold));
    if (pieces.after && !pieces.after->isEmpty())
        line.children.append(ui::TextSpan::plain(*pieces.after));
    return line;
}

// Selected and hovered share one fill and differ in the outline. Hover is tested first, so a
// selected button under the pointer shows the hovered outline.
ProfileLevelLook profileLevelLook(bool selected, bool hoveredWhileEnabled, const QColor& selectedBackground)
{
    return {.fill = selected || hoveredWhileEnabled ? selectedBackground : DesignTokens::color(Palette::paper),
            .outline = hoveredWhileEnabled ? QColor::fromRgba(hoveredOutline)
                : selected                 ? DesignTokens::color(Palette::selectedBorder)
                                           : DesignTokens::color(Palette::controlBorder)};
}

ProfileLevelButton::ProfileLevelButton(EnglishLevel level, QWidget* parent)
    : QAbstractButton(parent)
    , level_(level)
    , label_(new ui::TextView(this))
{
    // The same id serves as key, element id and, in apply(), semantics identifier.
    const QString id = profileLevelId(level);
    ui::setKey(this, id);
    ui::markElement(this, {.id = id, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    ui::TextStyle style = TextStyles::actionLabel();
    style.color = DesignTokens::color(Palette::ink);
    label_->setTextStyle(ui::inSans(this, style));
    label_->setOptions({.alignment = Qt::AlignHCenter, .softWrap = false, .maxLines = 1, .scaleDownToFit = true});
    label_->setText(profileLevelEnglishLabel(level));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("profile_level.press"), [this] {
                // Only reports the level; the look stays until apply() brings props with another
                // selected level.
                if (props_.enabled && props_.onSelected)
                    props_.onSelected(level_);
            }));
}

void ProfileLevelButton::apply(const ProfileLevelChoicesProps& props)
{
    // The whole struct is kept because hover, press and paint come later and read from it.
    props_ = props;
    // A button disabled under the pointer would otherwise look hovered again as soon as it is
    // enabled.
    if (!props.enabled)
        hovered_ = false;
    setEnabled(props.enabled);
    setCursor(props.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const double width = props.choiceWidth ? props.choiceWidth(level_) : profileLevelChoiceWidth(level_);
    // Widths are rounded to whole pixels, 87.5 to 88 for example. Fixing the size also resizes the
    // button at once, so place() reads the new width straight afterwards.
    setFixedSize(int(std::round(width)), buttonHeight);
    ui::SemanticsSpec node;
    node.identifier = profileLevelId(level_);
    node.label = profileLevelEnglishLabel(level_);
    node.role = ui::SemanticsRole::button;
    node.enabled = props.enabled;
    node.excludeChildren = true;
    ui::setSemantics(this, node);
    refreshLook();
}

void ProfileLevelButton::refreshLook()
{
    // Keeps the outcome in look_, so that painting only reads it; whatever changes hover or props
    // has to come through here.
    look_ = profileLevelLook(props_.selected == level_, hovered_ && props_.enabled, props_.selectedBackground);
    update();
}

void ProfileLevelButton::enterEvent(QEnterEvent*)
{
    if (!props_.enabled)
        return;
    hovered_ = true;
    refreshLook();
}

void ProfileLevelButton::leaveEvent(QEvent*)
{
    hovered_ = false;
    refreshLook();
}

void ProfileLevelButton::resizeEvent(QResizeEvent*)
{
    // Centred; a name wider than the button shrinks inside it.
    const QSize text = label_->sizeHint();
    // Keeps 8 free at each side. In a button 100 wide, a text of 60 sits at x 20, while one of 120
    // is held to 84 at x 8 and scales down.
    const int textWidth = std::min(text.width(), width() - 16);
    label_->setGeometry((width() - textWidth) / 2, (height() - text.height()) / 2, textWidth, text.height());
}

void ProfileLevelButton::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("profile_level.paint"), [&] {
        QPainter painter(this);
        ui::Decoration box;
        box.radii = ui::CornerRadii::all(Radius::pill);
        box.fill = look_.fill;
        box.border = ui::BorderSide{look_.outline, outlineWidth};
        // Draws only the pill; the label is a child widget and is painted on top of it afterwards.
        ui::paintDecorationBody(painter, QRectF(rect()), box);
    });
}

ProfileLevelChoices::ProfileLevelChoices(const ProfileLevelChoicesProps& props, QWidget* parent)
    : QWidget(parent)
{
    for (EnglishLevel level : profileLevels)
        buttons_.append(new ProfileLevelButton(level, this));
    ui::markElement(this, {.id = QStringLiteral("profile-level-options"), .role = QStringLiteral("list")});
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width: a narrower widget needs more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    apply(props);
}

void ProfileLevelChoices::apply(const ProfileLevelChoicesProps& props)
{
    for (ProfileLevelButton* button : buttons_)
        button->apply(props);
    // New props can change the buttons' widths, and with them the size hint and the rows. The
    // placing is done directly because an unchanged widget size brings no resize event.
    updateGeometry();
    place(width(), true);
}

// Measures and moves with the same arithmetic, so the height promised by heightForWidth() is the
// one the rows take. With move false the buttons stay where they are.
int ProfileLevelChoices::place(int width, bool move) const
{
    // Runs of buttons that fit the width, each run centred.
    int top = 0;
    qsizetype start = 0;
    while (start < buttons_.size()) {
        // A row takes its first button whatever the width, so each turn moves start forward and
        // the loop ends even at width 0.
        int runWidth = buttons_[start]->width();
        qsizetype end = start + 1;
        // Three buttons of 100 in a width of 250: 100 + 8 + 100 = 208 fits, 316 does not. The
        // first row starts at x (250 - 208) / 2 = 21, the third button stands alone at x 75.
        while (end < buttons_.size() && runWidth + choiceGap + buttons_[end]->width() <= width)
            runWidth += choiceGap + buttons_[end++]->width();
        if (move) {
            int x = (width - runWidth) / 2;
            for (qsizetype i = start; i < end; ++i) {
                buttons_[i]->move(x, top);
                x += buttons_[i]->width() + choiceGap;
            }
        }
        // The gap is added only when another row follows: those two rows give 50 + 8 + 50 = 108.
        top += buttonHeight + (end < buttons_.size() ? choiceGap : 0);
        start = end;
    }
    return top;
}

bool ProfileLevelChoices::hasHeightForWidth() const
{
    return true;
}

int ProfileLevelChoices::heightForWidth(int width) const
{
    return place(width, false);
}

QSize ProfileLevelChoices::sizeHint() const
{
    // The preferred size is one single row, 316 by 50 for three buttons of 100; wrapping starts
    // when the layout grants less.
    int width = 0;
    for (const ProfileLevelButton* button : buttons_)
        width += button->width();
    width += choiceGap * int(buttons_.size() - 1);
    return {width, buttonHeight};
}

void ProfileLevelChoices::resizeEvent(QResizeEvent*)
{
    place(width(), true);
}

ProfileLevelLegend::ProfileLevelLegend(QWidget* parent)
    : QWidget(parent)
    , box_(new ui::DecoratedBox(this))
    , text_(new QWidget)
{
    // Texts and fonts are looked up through the parent and used only here, so a change of language
    // needs a new legend.
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(text_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* intro = new ui::TextView(texts->profileLevelLegendIntro(), ui::inSans(parent, TextStyles::legend()));
    column->addWidget(intro);
    // The column's spacing already puts 4 between its lines; 4 more make 8 below the intro.
    column->addSpacing(8 - 4);
    for (EnglishLevel level : profileLevels) {
        auto* line = new ui::TextView;
        const ui::TextStyle lineStyle = ui::inSans(parent, TextStyles::legend());
        line->setTextStyle(lineStyle);
        // The line is requested with the placeholder character in place of the level's name, so
        // that the span builder can find the spot and set the bold name there.
        line->setSpan(profileLevelLegendSpan(profileLevelLegendLine(*texts, level, QString(ui::placeholderCharacter)),
                                             level, lineStyle));
        column->addWidget(line);
    }
    ui::setKey(text_, QStringLiteral("profile-level-legend"));
    ui::SemanticsSpec node;
    node.label = profileLevelLegendLabel(*texts);
    node.role = ui::SemanticsRole::text;
    // The legend speaks as one text node with its own label; leaving the children out keeps the
    // lines from being read a second time.
    node.excludeChildren = true;
    ui::setSemantics(text_, node);

    ui::Decoration card;
    card.radii = ui::CornerRadii::all(Radius::card);
    card.fill = DesignTokens::color(Palette::hoverTint);
    box_->setLayers({card});
    box_->setContent(text_, QMargins(legendPadding, legendPadding, legendPadding, legendPadding));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool ProfileLevelLegend::hasHeightForWidth() const
{
    return true;
}

int ProfileLevelLegend::heightForWidth(int width) const
{
    // Uses the same cap as resizeEvent(); measured at another width, the text would wrap
    // differently and the height would not match.
    return box_->heightForWidth(std::min(width, legendMaximumWidth));
}

QSize ProfileLevelLegend::sizeHint() const
{
    const QSize box = box_->sizeHint();
    return {std::min(box.width(), legendMaximumWidth), box.height()};
}

void ProfileLevelLegend::resizeEvent(QResizeEvent*)
{
    // As wide as offered up to the maximum, and centred in the rest.
    const int boxWidth = std::min(width(), legendMaximumWidth);
    // In a width of 1000 the box is 900 wide at x 50; at 600 it fills the widget from x 0.
    box_->setGeometry((width() - boxWidth) / 2, 0, boxWidth, height());
}

} // namespace kelmora
