/*
 * Shows a consent card with a line of text, a checkbox and a link-like button. The constructor
 * builds the fixed parts once: labels, keys, element marks and layouts. What depends on the voice
 * or on the consent goes in through apply(), so the text line stays empty and the controls get no
 * actions until its first call. The card never flips the consent itself: a tap runs the caller's
 * callback, and the tick changes when the caller applies new props.
 */
#include "app/screens/setup/voice_selection/voice_basic_consent.h"

#include "app/components/foundation/decoration.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/glyphs/glyph.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kelmora {

namespace {

constexpr int minimumTapHeight = 44;
constexpr int boxSize = 20;

// The 20 px box of the checkbox: ink with a paper check mark, or paper with a grey border.
class ConsentBox : public QWidget {
public:
    explicit ConsentBox(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(boxSize, boxSize);
    }
    void setChecked(bool checked)
    {
        // apply() passes the state on every call, so an unchanged value must end here to avoid a
        // needless repaint.
        if (checked == checked_)
            return;
        checked_ = checked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("voice_consent.paint"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            ui::Decoration box;
            box.radii = ui::CornerRadii::all(6);
            box.fill = DesignTokens::color(checked_ ? Palette::ink : Palette::paper);
            box.border = ui::BorderSide{DesignTokens::color(checked_ ? Palette::ink : Palette::softInk), 2};
            // The check mark below is painted over this body. Its 12 px square starts at 4, which
            // leaves 4 px on each side of the 20 px box.
            ui::paintDecorationBody(painter, QRectF(rect()), box);
            if (checked_)
                paintGlyph(painter, QRectF(4, 4, 12, 12), Glyph::check, DesignTokens::color(Palette::paper), 3);
        });
    }

private:
    bool checked_ = false;
};

} // namespace

// Members are initialised in the order the class declares them, so checkbox_ and howTo_ must stay
// declared before the box and labels that take them as parent.
VoiceBasicConsent::VoiceBasicConsent(QWidget* parent)
    : QWidget(parent)
    , text_(new ui::TextView(this))
    , checkbox_(new VoicePressArea(this))
    , box_(new ConsentBox(checkbox_))
    , checkboxLabel_(new ui::TextView(checkbox_))
    , howTo_(new VoicePressArea(this))
    , howToLabel_(new ui::TextView(howTo_))
{
    setMaximumWidth(maximumWidth);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    ui::markElement(this,
                    {.id = QStringLiteral("voice-basic-consent"),
                     .role = QStringLiteral("consent_panel"),
                     .explicitSemanticChildren = true});
    ui::markElement(text_, {.id = QStringLiteral("voice-basic-consent-text"), .role = QStringLiteral("text")});

    // The id serves as key, element mark and semantics identifier. The mark does not expose it a
    // second time, since the semantics set in apply() already carry it.
    const QString checkId = QStringLiteral("voice-basic-consent-check");
    ui::setKey(checkbox_, checkId);
    ui::markElement(checkbox_, {.id = checkId, .role = QStringLiteral("checkbox"), .exposeSemanticsIdentifier = false});
    checkbox_->setMinimumHeight(minimumTapHeight);
    checkboxLabel_->setTextStyle(
        ui::inSans(this, TextStyles::voiceName().withColor(DesignTokens::color(Palette::ink))));
    checkboxLabel_->setText(texts->voiceBasicConsentCheckboxLabel());
    auto* checkRow = new QHBoxLayout(checkbox_);
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->setSpacing(10);
    checkRow->addWidget(box_, 0, Qt::AlignVCenter);
    checkRow->addWidget(checkboxLabel_, 0, Qt::AlignVCenter);
    // The box and the label let mouse events through, so a tap on either lands on the press area
    // around them.
    box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    checkboxLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QString howToId = QStringLiteral("voice-basic-consent-howto");
    ui::setKey(howTo_, howToId);
    ui::markElement(howTo_, {.id = howToId, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    howTo_->setMinimumHeight(minimumTapHeight);
    howToLabel_->setTextStyle(ui::inSans(this, TextStyles::voiceLink()));
    howToLabel_->setText(texts->voiceBetterDownloadLinkLabel());
    howToLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* linkRow = new QHBoxLayout(howTo_);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(howToLabel_, 0, Qt::AlignVCenter);
    // These semantics are set once, as the label does not depend on the props. apply() later
    // fetches this same tag to give it the press action, so the tag has to exist before then.
    ui::setSemantics(howTo_,
                     {.identifier = howToId,
                      .label = texts->voiceBetterDownloadLinkLabel(),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true});

    // The two controls go onto two runs when they do not fit side by side.
    auto* actions = new ui::WrapRow({.between = 20}, Qt::AlignLeft, this);
    // The order of adding is the reading order: the checkbox first, the link beside it or on the
    // next run.
    actions->add(checkbox_);
    actions->add(howTo_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 6);
    column->setSpacing(4);
    column->addWidget(text_);
    column->addWidget(actions);
}

void VoiceBasicConsent::apply(const VoiceBasicConsentProps& props)
{
    props_ = props;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const ui::TextStyle lineStyle = ui::inSans(this, TextStyles::voiceNote());
    ui::TextSpan line;
    // The name in the line's face: a span's own style names the face it is set in.
    line.children.append(ui::TextSpan::plain(
        props.voiceDisplayName, lineStyle.withWeight(QFont::Bold).withColor(DesignTokens::color(Palette::ink))));
    // This span has no style of its own and takes the view's, which is why the view gets lineStyle
    // as well.
    line.children.append(ui::TextSpan::plain(texts->voiceBasicConsentText()));
    text_->setTextStyle(lineStyle);
    text_->setSpan(line);

    // box_ is held as a plain QWidget because ConsentBox is local to this source. The constructor
    // puts nothing else there, so the static cast holds; it has to change together with that line.
    static_cast<ConsentBox*>(box_)->setChecked(props.consentGiven);
    // The same callback goes to the press area and to the semantics tag, so a pointer press and a
    // semantic press act alike. Setting only one would leave the other with an older callback.
    checkbox_->setAction(props.onToggle);
    ui::setSemantics(checkbox_,
                     {.identifier = QStringLiteral("voice-basic-consent-check"),
                      .label = texts->voiceBasicConsentCheckboxLabel(),
                      .value = props.consentGiven ? texts->commonCheckedState() : texts->commonUncheckedState(),
                      .role = ui::SemanticsRole::checkbox,
                      .excludeChildren = true,
                      .checked = props.consentGiven})
        ->setPressAction(props.onToggle);
    howTo_->setAction(props.onShowHowTo);
    // Only the action is replaced here; the label and role from the constructor stay.
    ui::semanticsTagOf(howTo_)->setPressAction(props.onShowHowTo);
}

void VoiceBasicConsent::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_consent.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ui::Decoration card;
        card.radii = ui::CornerRadii::all(12);
        card.fill = DesignTokens::color(Palette::paperBright);
        card.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
        // The card covers the widget's whole rectangle, and the child widgets are drawn on top of
        // it.
        ui::paintDecorationBody(painter, QRectF(rect()), card);
    });
}

} // namespace kelmora
