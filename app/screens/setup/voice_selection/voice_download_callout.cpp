/*
 * Shows a card whose header opens and closes a list of illustrated steps, and draws the small
 * glyphs for it. apply() stores the props, and refresh() then brings the parts in line with them.
 * The steps, the settings button and the note below it are each made when first needed and
 * afterwards only shown or hidden. A press on the header goes to the caller's toggle if there is
 * one; otherwise the card keeps its own open state until the caller's value changes.
 */
#include "app/screens/setup/voice_selection/voice_download_callout.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decoration.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {

constexpr int headerMinimumHeight = 52;
// Inset of the header and of the steps column. Indents written as 44 - margin count from the
// card's edge: the column already gives 14, so the layout adds 30.
constexpr int margin = 14;

// A bundled picture scaled to the width it gets, keeping its proportions.
class StepImage : public QWidget {
public:
    StepImage(const QString& path, QWidget* parent)
        : QWidget(parent)
        , pixmap_(path)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A picture that failed to load takes no height, and the division by its width below is
        // never reached.
        if (pixmap_.isNull())
            return 0;
        // Pictures shrink but never grow. One of 400 x 300 is 150 high at width 200 and stays 300
        // high at width 800.
        const double scale = std::min(1.0, double(width) / pixmap_.width());
        return int(std::round(pixmap_.height() * scale));
    }
    QSize sizeHint() const override { return pixmap_.isNull() ? QSize() : pixmap_.size(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (pixmap_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Must be the same scale as in heightForWidth(), or the picture would not match the height
        // the layout gave it.
        const double scale = std::min(1.0, double(width()) / pixmap_.width());
        painter.drawPixmap(QRectF(0, 0, pixmap_.width() * scale, pixmap_.height() * scale), pixmap_,
                           QRectF(pixmap_.rect()));
    }

private:
    QPixmap pixmap_;
};

// The plus in its 28 px badge.
class PlusBadge : public QWidget {
public:
    explicit PlusBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
        auto* plus = new VoiceGlyph(true, 16, this);
        // 6 + 16 + 6 = 28 centres the glyph in the badge.
        plus->move(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::stateFill));
        painter.drawEllipse(rect());
    }
};

// Builds one numbered step. An empty image path gives a step of text only. The number also forms
// the element id, so it has to be unique within the card.
QWidget* makeStep(int number, const QString& caption, const QString& imagePath, QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    auto* step = new QWidget(parent);
    const QString id = QStringLiteral("voice-download-step-%1").arg(number);
    ui::markElement(step, {.id = id, .role = QStringLiteral("instruction_step")});
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* text = new ui::TextView(
        texts->voiceDownloadStepNumbered(caption, number),
        ui::inSans(parent, TextStyles::voiceNote().withColor(DesignTokens::color(Palette::ink))), step);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(44 - margin, 0, 0, 0);
    textRow->addWidget(text);
    column->addLayout(textRow);
    if (!imagePath.isEmpty()) {
        // Step 2 has its 6 px below the picture, while another step with a picture has them above
        // it.
        column->addSpacing(number == 2 ? 0 : 6);
        auto* image = new StepImage(imagePath, step);
        ui::markElement(image, {.id = id + QStringLiteral("-image"), .role = QStringLiteral("image")});
        auto* imageRow = new QHBoxLayout;
        imageRow->setContentsMargins(60 - margin, 0, 0, 0);
        imageRow->addWidget(image);
        column->addLayout(imageRow);
        if (number == 2)
            column->addSpacing(6);
    }
    return step;
}

} // namespace

VoiceGlyph::VoiceGlyph(bool plus, int size, QWidget* parent)
    : QWidget(parent)
    , plus_(plus)
{
    setFixedSize(size, size);
    // A press on the glyph goes through to the widget under it, so the header still receives it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceGlyph::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    update();
}

void VoiceGlyph::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_glyph.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn in the 24-unit box, so the stroke widths are in units too.
        const double u = width() / 24.0;
        // At 14 px one unit is about 0.58 px, so the chevron's stroke of 2 units comes out near
        // 1.2 px.
        painter.scale(u, u);
        painter.setPen(
            QPen(DesignTokens::color(Palette::ink), plus_ ? 2.4 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (plus_) {
            painter.drawLine(QPointF(12, 5), QPointF(12, 19));
            painter.drawLine(QPointF(5, 12), QPointF(19, 12));
            return;
        }
        // y grows downwards, so a middle point at 15 between two at 9 points down.
        const QPointF down[] = {{6, 9}, {12, 15}, {18, 9}};
        const QPointF up[] = {{6, 15}, {12, 9}, {18, 15}};
        painter.drawPolyline(expanded_ ? up : down, 3);
    });
}

VoiceDownloadCallout::VoiceDownloadCallout(QWidget* parent)
    : QWidget(parent)
    , header_(new VoicePressArea(this))
    , chevron_(new VoiceGlyph(false, 14, header_))
    , title_(new ui::TextView(header_))
    , hint_(new ui::TextView(header_))
    , column_(new QVBoxLayout(this))
{
    header_->setMinimumHeight(headerMinimumHeight);
    title_->setTextStyle(ui::inSans(this, TextStyles::voiceName()));
    hint_->setTextStyle(ui::inSans(this, TextStyles::voiceDetail()));
    // The title, the hint and the badge below let the mouse through, so the whole header acts as
    // one press area.
    for (QWidget* part : {static_cast<QWidget*>(title_), static_cast<QWidget*>(hint_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badge = new PlusBadge(header_);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(hint_);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(margin, 12, margin, 12);
    row->setSpacing(0);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    // Set once: toggleItself() reads the props at the moment of the press, so later props need no
    // new action here.
    header_->setAction([this] { toggleItself(); });

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(header_);
}

bool VoiceDownloadCallout::isExpanded() const
{
    // The card's own state, once set by a press, wins over the props until apply() clears it.
    return override_.value_or(props_.expanded);
}

void VoiceDownloadCallout::apply(const VoiceDownloadCalloutProps& props)
{
    // Compared before props_ is replaced. Only a changed value from the caller clears the card's
    // own state; a refresh with the same value leaves it as the user set it.
    if (applied_ && props.expanded != props_.expanded)
        override_.reset();
    // The mark carries both the id and the measured size, so a change of either means making it
    // anew.
    const bool idChanged = !applied_ || props.id != props_.id || props.measuredSize != props_.measuredSize;
    props_ = props;
    if (idChanged) {
        // Old marks are removed first, so the card does not answer to its previous id as well.
        qDeleteAll(ui::elementTagsOf(this));
        ui::markElement(
            this, {.id = props.id, .role = QStringLiteral("instruction_card"), .measurementSize = props.measuredSize});
        setObjectName(props.id);
    }
    applied_ = true;
    refresh();
}

void VoiceDownloadCallout::toggleItself()
{
    if (props_.toggle) {
        // The callback may lead back into apply(), which replaces props_ and with it the function
        // being run. The local copy keeps it alive until it returns.
        const std::function<void()> toggle = props_.toggle;
        toggle();
        return;
    }
    override_ = !isExpanded();
    refresh();
}

// Brings the whole card in line with props_ and the open state. It can run any number of times,
// because each part is created only while its pointer is null. The order matters: the settings
// button needs steps_, and the note is placed after the button.
void VoiceDownloadCallout::refresh()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool expanded = isExpanded();
    const QString title
        = expanded ? texts->voiceDownloadCalloutTitleExpanded() : texts->voiceDownloadCalloutTitleCollapsed();
    title_->setText(title);
    hint_->setText(expanded ? texts->voiceDownloadCalloutHintExpanded() : texts->voiceDownloadCalloutHintCollapsed());
    chevron_->setExpanded(expanded);
    // Written on each refresh, since the label follows the open state and the identifier follows
    // the id.
    ui::setSemantics(header_,
                     {.identifier = props_.id + QStringLiteral("-toggle"),
                      .label = title,
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true})
        ->setPressAction([this] { toggleItself(); });
    // The key is built from the id, which may have changed, so the former one is removed before
    // the new one is set.
    delete ui::keyTagOf(header_);
    ui::setKey(header_, props_.id + QStringLiteral("-toggle"));

    // A card that was never opened creates no steps and loads no pictures. Once made, the steps
    // stay and are hidden on closing.
    if (expanded && !steps_)
        buildSteps();
    if (steps_)
        steps_->setVisible(expanded);
    // This requires the open state, so steps_ exists whenever the button is to be made.
    const bool showSettings = expanded && bool(props_.openSettings);
    if (showSettings && !settings_) {
        // The holder carries the 16 px gap above the button, so hiding the holder takes the gap
        // away too.
        auto* holder = new QWidget(steps_);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 16, 0, 0);
        settings_ = new ActionButton({.label = texts->voiceOpenSystemSettingsAction(),
                                      .key = QStringLiteral("open-voice-settings"),
                                      .fixedSize = QSizeF(232, 40),
                                      .textStyle = ui::inSans(this, TextStyles::compactActionLabel()),
                                      .padding = QMargins(12, 0, 12, 0)},
                                     holder);
        ui::markElement(settings_, {.id = QStringLiteral("open-voice-settings"), .role = QStringLiteral("button")});
        row->addWidget(settings_, 0, Qt::AlignHCenter);
        steps_->layout()->addWidget(holder);
    }
    if (settings_) {
        settings_->parentWidget()->setVisible(showSettings);
        if (showSettings) {
            // The button's props are copied and only the press is replaced, which keeps its label,
            // key and size. This is repeated on each refresh so that the button runs the latest
            // callback.
            ActionButtonProps buttonProps = settings_->props();
            buttonProps.press = props_.openSettings;
            settings_->apply(buttonProps);
        }
    }
    // The note depends on the button being shown, so the button's holder is already in the column
    // and the note lands beneath it.
    const bool showUnavailable = showSettings && props_.settingsUnavailable;
    if (showUnavailable && !unavailable_) {
        unavailable_ = new ui::TextView(
            texts->voiceInstallerUnavailableNote(),
            ui::inSans(this, TextStyles::voiceNote().withColor(DesignTokens::color(Palette::ink))), steps_);
        unavailable_->setOptions({.alignment = Qt::AlignHCenter});
        ui::markElement(unavailable_,
                        {.id = QStringLiteral("open-voice-settings-unavailable"), .role = QStringLiteral("text")});
        // Spacing can be added only through a box layout; buildSteps() gives steps_ a QVBoxLayout,
        // so the cast succeeds.
        auto* holder = qobject_cast<QBoxLayout*>(steps_->layout());
        holder->addSpacing(10);
        holder->addWidget(unavailable_);
    }
    if (unavailable_)
        unavailable_->setVisible(showUnavailable);
    // Opening or closing changes the height the card wants, so the layout around it is told to ask
    // again.
    updateGeometry();
}

ui::TextView* VoiceDownloadCallout::settingsUnavailableNote() const
{
    // isVisibleTo() looks at the chain up to this card: a note inside hidden steps counts as
    // hidden, while a card that is itself not on screen does not matter.
    return unavailable_ && unavailable_->isVisibleTo(this) ? unavailable_ : nullptr;
}

// Called once, while steps_ is still null. The column ends with the quality names, and refresh()
// later appends the settings button and its note below them.
void VoiceDownloadCallout::buildSteps()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    steps_ = new QWidget(this);
    auto* column = new QVBoxLayout(steps_);
    column->setContentsMargins(margin, 0, margin, margin);
    column->setSpacing(0);
    column->addWidget(makeStep(1, texts->voiceDownloadStep1Caption(), {}, steps_));
    column->addWidget(makeStep(2, texts->voiceDownloadStep2Caption(),
                               QStringLiteral(":/assets/voice_help/open-voice-details-compact.png"), steps_));
    column->addWidget(makeStep(3, texts->voiceDownloadStep3Caption(),
                               QStringLiteral(":/assets/voice_help/download-voice-compact.png"), steps_));
    column->addWidget(makeStep(4, texts->voiceDownloadStep4Caption(), {}, steps_));
    column->addSpacing(4);
    auto* names = new ui::TextView(texts->voiceQualityNamesNote(), ui::inSans(this, TextStyles::voiceDetail()), steps_);
    ui::markElement(names, {.id = QStringLiteral("voice-settings-quality-names"), .role = QStringLiteral("text")});
    auto* namesRow = new QHBoxLayout;
    // With the column's own 14 this starts the text 40 px from the card's edge.
    namesRow->setContentsMargins(26, 0, 0, 0);
    namesRow->addWidget(names);
    column->addLayout(namesRow);
    column_->addWidget(steps_);
}

void VoiceDownloadCallout::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_callout.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ui::Decoration card;
        card.radii = ui::CornerRadii::all(12);
        // QColor made from a plain number ignores the top byte and is opaque, so a translucent
        // colour cannot be written in this form.
        card.gradient = ui::LinearGradientSpec{{-1, -1}, {1, 1}, {{0, QColor(0xFFF7ECD3)}, {1, QColor(0xFFFBF5E8)}}};
        card.border = ui::BorderSide{QColor(0xFFE4CF9F), 1.5};
        ui::paintDecorationBody(painter, QRectF(rect()), card);
    });
}

} // namespace kelmora
