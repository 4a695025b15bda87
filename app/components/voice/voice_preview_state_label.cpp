#include "app/components/voice/voice_preview_state_label.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/sound_circle.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kelmora {

namespace {
constexpr double barWidth = 3;
constexpr double barGap = 2;
constexpr double barHeights[] = {6, 12, 8};
constexpr int indicatorHeight = 12;
} // namespace

VoicePreviewIndicator::VoicePreviewIndicator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(int(3 * barWidth + 2 * barGap), indicatorHeight);
    ui::hideFromAccessibility(this);
}

void VoicePreviewIndicator::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_preview_indicator.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::ink));
        double x = 0;
        for (double height : barHeights) {
            painter.drawRoundedRect(QRectF(x, indicatorHeight - height, barWidth, height), 2, 2);
            x += barWidth + barGap;
        }
    });
}

VoicePreviewStateLabel::VoicePreviewStateLabel(bool playing, QWidget* parent)
    : QWidget(parent)
    , playing_(!playing)
    , circle_(new SoundCircle({.glyph = Glyph::play, .glyphSize = 14, .diameter = 28}, this))
    , indicator_(new VoicePreviewIndicator(this))
    , label_(new ui::TextView(this))
{
    ui::setKey(circle_, QStringLiteral("voice-preview-circle"));
    ui::TextStyle style = TextStyles::replayLabel();
    style.color = DesignTokens::color(Palette::ink);
    label_->setTextStyle(ui::inSans(this, style));
    label_->setOptions({.softWrap = false, .maxLines = 1});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(circle_, 0, Qt::AlignVCenter);
    row->addWidget(indicator_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setPlaying(playing);
}

void VoicePreviewStateLabel::setPlaying(bool playing)
{
    if (playing == playing_)
        return;
    playing_ = playing;
    circle_->setVisible(!playing);
    indicator_->setVisible(playing);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    label_->setText(playing ? texts->voicePreviewPlaying() : texts->commonListen());
}

} // namespace kelmora
