/*
 * Covers its area with a centred heading, a body text and two buttons that lead the learner to the
 * dictation settings or check them again. The constructor builds the fixed parts, starts a fade-in
 * and hands the props to apply(), which fills in all that depends on them. Later props go through
 * apply() alone, so an update does not repeat the fade.
 */
#include "app/screens/conversation/dictation_settings_panel.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

namespace kelmora {

namespace {

constexpr int contentWidth = 520;

// Heading and body differ in size, weight and colour but share one line height.
ui::TextStyle textStyle(double size, QFont::Weight weight, QRgb color)
{
    ui::TextStyle style;
    style.fontSize = size;
    style.weight = weight;
    style.height = 1.45;
    style.color = DesignTokens::color(color);
    return style;
}

// Any dialect other than the US one gives "uk"; the code is passed into the localized texts.
QString dialectCode(EnglishDialect dialect)
{
    return dialect == EnglishDialect::us ? QStringLiteral("us") : QStringLiteral("uk");
}

// Gives the widget its key and its Qt object name from the same id, so that both lookups agree.
void identify(QWidget* widget, const QString& id)
{
    ui::setKey(widget, id);
    widget->setObjectName(id);
}

} // namespace

// The buttons start with empty props and get their labels and handlers from apply() at the end of
// the constructor.
DictationSettingsPanel::DictationSettingsPanel(const DictationSettingsPanelProps& props, QWidget* parent)
    : QWidget(parent)
    , heading_(new ui::TextView(this))
    , body_(new ui::TextView(this))
    , open_(new ActionButton({}, this))
    , recheck_(new ActionButton({}, this))
{
    heading_->setTextStyle(ui::inSans(this, textStyle(20, QFont::Bold, Palette::ink)));
    heading_->setOptions({.alignment = Qt::AlignHCenter});
    body_->setTextStyle(ui::inSans(this, textStyle(14, QFont::Normal, Palette::mutedInk)));
    body_->setOptions({.alignment = Qt::AlignHCenter});
    identify(heading_, QStringLiteral("stt-configuration-heading"));
    identify(body_, QStringLiteral("stt-configuration-body"));
    ui::setSemantics(heading_, {.identifier = QStringLiteral("stt-configuration-heading")});
    ui::setSemantics(body_, {.identifier = QStringLiteral("stt-configuration-body")});

    // Holds the column at a fixed width while the stretches around it keep it in the middle.
    // Adding the texts and buttons to its layout moves them from the panel to this widget as their
    // parent.
    auto* content = new QWidget(this);
    content->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading_);
    column->addSpacing(12);
    column->addWidget(body_);
    column->addSpacing(16);
    column->addWidget(open_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(recheck_, 0, Qt::AlignHCenter);
    auto* centre = new QVBoxLayout(this);
    centre->addStretch(1);
    centre->addWidget(content, 0, Qt::AlignHCenter);
    centre->addStretch(1);

    // The panel owns the effect once it is set; setting a null effect after the fade deletes it.
    auto* fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", this);
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Once faded in, the panel paints without the effect, which would redraw it on every paint.
    connect(animation, &QAbstractAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Runs before control returns to the event loop, so the first paint already has the texts.
    apply(props);
}

// The handlers are replaced along with the texts, so a press runs the callback from the latest
// props.
void DictationSettingsPanel::apply(const DictationSettingsPanelProps& props)
{
    const AppLocalizations& texts = *AppLocalizations::of(this);
    // Dictation that is switched off gets the wording for turning it on. Every other code gets the
    // wording for adding the dialect, the only one that takes the dialect code.
    const bool turnOn = props.failureCode == dictationOffCode;
    const QString dialect = dialectCode(props.dialect);
    heading_->setText(turnOn ? texts.onboardingDictationEnableTitle() : texts.onboardingDictationAddTitle(dialect));
    body_->setText(turnOn ? texts.onboardingDictationEnableBody() : texts.onboardingDictationAddBody(dialect));
    open_->apply({.label = texts.onboardingDictationSettingsAction(),
                  .press = props.openSettings,
                  .variant = ActionButtonVariant::primary,
                  .semanticsIdentifier = QStringLiteral("open-dictation-settings"),
                  .key = QStringLiteral("open-dictation-settings")});
    recheck_->apply({.label = texts.commonRecheck(),
                     .press = props.recheck,
                     .variant = ActionButtonVariant::secondary,
                     .semanticsIdentifier = QStringLiteral("recheck-dictation-settings"),
                     .key = QStringLiteral("recheck-dictation-settings")});
}

// A plain child widget does not fill its own background, so without this the screen behind would
// show between the texts.
void DictationSettingsPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::color(Palette::paper));
}

} // namespace kelmora
