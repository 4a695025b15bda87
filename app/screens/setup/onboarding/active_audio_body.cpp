/*
 * Shows a running audio check as a column of rows, with the level meter and the stop control
 * always present and the timer, status and other texts as the props ask. On apply, sameRows
 * decides between two paths: rebuild throws the content widget away and creates the rows anew,
 * while refreshRows writes new values into the existing views. Rebuild ends in refreshRows, so the
 * changing values are set in one place for both paths. Both read props_, which must be stored
 * before either runs.
 */
#include "app/screens/setup/onboarding/active_audio_body.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/microphone_control.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {
namespace {

// Makes one centred text row; the key also serves as the element's id.
ui::TextView* textRow(QWidget* parent, const QString& text, ui::TextStyle style, const QString& key)
{
    auto* view = new ui::TextView(text, ui::inSans(parent, style), parent);
    view->setOptions({.alignment = Qt::AlignHCenter});
    ui::setKey(view, key);
    ui::markElement(view, {.id = key, .role = QStringLiteral("text")});
    return view;
}

// Used when the meter is created and at each refresh, so both give it the same dimensions and
// keys.
AudioLevelMeterProps meterProps(const ActiveAudioBodyProps& props)
{
    return {.levels = props.reading.levels(),
            .barWidth = 5,
            .maximumHeight = props.elapsed ? 36.0 : 40.0,
            .keyPrefix = props.meterBarIdPrefix,
            .key = props.meterKey};
}

} // namespace

ActiveAudioBody::ActiveAudioBody(ActiveAudioBodyProps props, QWidget* parent)
    : QWidget(parent)
    , props_(std::move(props))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The stretch stays last, and rebuild inserts the content at index 0 before it, which keeps
    // the rows at the top.
    outer->addStretch(1);
    rebuild();
}

// Elapsed time, status and glyph count only by presence, because refreshRows can change their
// values in place: going from 3 to 4 seconds keeps the widgets, going from no time to 0 seconds
// rebuilds them. The other texts are compared by value, since only rebuild writes them. A new row
// whose text is set only in rebuild must be compared here too.
bool ActiveAudioBody::sameRows(const ActiveAudioBodyProps& other) const
{
    return other.kicker == props_.kicker && other.elapsed.has_value() == props_.elapsed.has_value()
        && other.title == props_.title && other.status.has_value() == props_.status.has_value()
        && other.statusGlyph.has_value() == props_.statusGlyph.has_value() && other.instruction == props_.instruction
        && other.phrase == props_.phrase && other.hint == props_.hint && other.pageKey == props_.pageKey;
}

void ActiveAudioBody::apply(ActiveAudioBodyProps props)
{
    // Has to run before the move, which overwrites the props it compares with.
    const bool rebuildNeeded = !sameRows(props);
    props_ = std::move(props);
    if (rebuildNeeded)
        rebuild();
    else
        refreshRows();
}

void ActiveAudioBody::rebuild()
{
    delete content_;
    // The page key sits on this widget and not on the content, so deleting the content does not
    // remove its tag.
    delete ui::keyTagOf(this);
    ui::setKey(this, props_.pageKey);
    content_ = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, content_);
    // These views died with the old content and their rows may not come back. The null pointers
    // tell refreshRows to skip them; meter_ and stop_ need no reset because both are created below
    // in every rebuild.
    timer_ = nullptr;
    status_ = nullptr;
    statusGlyph_ = nullptr;

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);

    column->addWidget(textRow(content_, props_.kicker, TextStyles::checkKicker(), props_.kickerKey));
    column->addSpacing(16);
    // The instruction appears only together with a phrase; given alone, it makes no row.
    if (props_.phrase) {
        column->addWidget(textRow(content_, props_.instruction.value_or(QString()), TextStyles::checkInstruction(),
                                  props_.instructionKey));
        column->addSpacing(16);
        ui::TextStyle phrase = TextStyles::checkPhrase();
        phrase.families
            = {QStringLiteral("Instrument Serif"), QStringLiteral("Onest"), QStringLiteral(".AppleSystemUIFont")};
        auto* phraseView = new ui::TextView(*props_.phrase, phrase, content_);
        phraseView->setOptions({.alignment = Qt::AlignHCenter});
        ui::setKey(phraseView, QStringLiteral("stt-phrase"));
        ui::markElement(phraseView, {.id = QStringLiteral("stt-phrase"), .role = QStringLiteral("text")});
        column->addWidget(phraseView);
        column->addSpacing(16);
    }
    meter_ = new AudioLevelMeter(meterProps(props_), content_);
    column->addWidget(meter_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    if (props_.elapsed) {
        // Created empty; refreshRows writes the seconds at the end of rebuild.
        timer_ = new ui::TextView(QString(), ui::inSerif(this, TextStyles::elapsedTime()), content_);
        timer_->setOptions({.alignment = Qt::AlignHCenter});
        ui::setKey(timer_, QStringLiteral("stt-timer"));
        ui::markElement(timer_, {.id = QStringLiteral("stt-timer"), .role = QStringLiteral("text")});
        column->addWidget(timer_);
    }
    if (props_.title) {
        column->addWidget(textRow(content_, *props_.title, TextStyles::checkCaption(), props_.titleKey));
        column->addSpacing(16);
    }
    if (props_.status) {
        auto* statusRow = new QWidget(content_);
        auto* row = new QHBoxLayout(statusRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // A glyph is shown only inside a status row. Without a status, statusGlyph_ stays null
        // even when the props carry a glyph.
        if (props_.statusGlyph) {
            statusGlyph_ = new CheckGlyphView(*props_.statusGlyph, statusRow);
            row->addWidget(statusGlyph_, 0, Qt::AlignVCenter);
        }
        // Gets both its style and its text in refreshRows, because the style depends on the glyph.
        status_ = new ui::TextView(statusRow);
        row->addWidget(status_, 0, Qt::AlignVCenter);
        const QString key = props_.statusKey.value_or(QStringLiteral("live-audio-status"));
        ui::setKey(statusRow, key);
        ui::markElement(statusRow, {.id = key, .role = QStringLiteral("text")});
        column->addWidget(statusRow, 0, Qt::AlignHCenter);
    }
    if (props_.hint) {
        column->addSpacing(8);
        column->addWidget(textRow(content_, *props_.hint, TextStyles::checkHint(),
                                  props_.hintKey.value_or(QStringLiteral("microphone-quiet-hint"))));
    }
    column->addSpacing(22);
    stop_ = new MicrophoneControl({}, content_);
    // The same fallback stands in refreshRows; the two must agree, or the element's id and the
    // control's semantics identifier would differ.
    const QString stopId = props_.stopKey.isEmpty() ? QStringLiteral("finish-audio-test") : props_.stopKey;
    ui::markElement(stop_, {.id = stopId, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    column->addWidget(stop_, 0, Qt::AlignHCenter);
    refreshRows();
}

void ActiveAudioBody::refreshRows()
{
    meter_->apply(meterProps(props_));
    // The cast cuts off towards zero, so 1999 ms is shown as 1 second.
    if (timer_ && props_.elapsed) {
        const auto texts = AppLocalizations::of(this);
        timer_->setText(
            texts->onboardingElapsedSeconds(std::chrono::duration_cast<std::chrono::seconds>(*props_.elapsed).count()));
    }
    if (status_) {
        // An absent glyph never equals micStatusOk, so a status without a glyph takes the warm
        // accent too.
        const bool ok = props_.statusGlyph == CheckGlyph::micStatusOk;
        status_->setTextStyle(
            ui::inSans(this,
                       ok ? TextStyles::checkVerdict()
                          : TextStyles::checkVerdict().withColor(DesignTokens::color(Palette::warmAccent))));
        status_->setText(props_.status.value_or(QString()));
    }
    if (statusGlyph_ && props_.statusGlyph)
        statusGlyph_->apply(*props_.statusGlyph);
    const auto texts = AppLocalizations::of(this);
    const QString stopId = props_.stopKey.isEmpty() ? QStringLiteral("finish-audio-test") : props_.stopKey;
    // Busy swaps the label and withdraws the handler, so a second press cannot call stop again.
    stop_->apply({.state = MicrophoneState::recording,
                  .placement = MicrophonePlacement::wizard,
                  .label = props_.busy ? texts->onboardingStoppingLabel() : props_.stopLabel,
                  .press = props_.busy ? std::function<void()>() : props_.stop,
                  .semanticsIdentifier = stopId,
                  .key = props_.stopKey,
                  .glyphSize = 20});
    // The recording look stays enabled without a handler; while stopping it takes no press.
    if (props_.busy)
        stop_->setEnabled(false);
}

} // namespace kelmora
