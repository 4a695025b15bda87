/*
 * Builds the content of the voice pill and paints its waveform glyph. The constructor lays the
 * glyph and the name out once in a row; apply() then sets the name and creates, updates or deletes
 * the badge at the row's end as the quality comes and goes.
 */
#include "app/screens/conversation/header/conversation_voice_pill_label.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/voice/voice_quality_badge.h"

#include <QBoxLayout>
#include <QPainter>

#include <array>

namespace kelmora {

namespace {
constexpr std::array<int, 5> barHeights{7, 11, 13, 11, 7};
constexpr int barWidth = 2;
constexpr int barGap = 2;
} // namespace

ConversationVoiceWaveformGlyph::ConversationVoiceWaveformGlyph(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    ui::setKey(this, QStringLiteral("conversation-voice-waveform"));
    ui::markPaintOwner(this, QStringLiteral("waveform-glyph"),
                       {{ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::ink)}});
}

void ConversationVoiceWaveformGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::color(Palette::ink));
    // Five bars of 2 and four gaps of 2 make 18, so in the fixed 18 px width x starts at 0 and the
    // bars stand at 0, 4, 8, 12 and 16. A bar 7 high starts at y = 3 in the 13 px height.
    const int total = int(barHeights.size()) * barWidth + int(barHeights.size() - 1) * barGap;
    double x = (width() - total) / 2.0;
    for (const int height : barHeights) {
        painter.drawRoundedRect(QRectF(x, (this->height() - height) / 2.0, barWidth, height), 2, 2);
        x += barWidth + barGap;
    }
}

ConversationVoicePillLabel::ConversationVoicePillLabel(QWidget* parent)
    : QWidget(parent)
    , name_(new ui::TextView(this))
{
    ui::TextStyle style;
    style.fontSize = 12.5;
    style.weight = QFont::DemiBold;
    style.height = 1.2;
    style.color = DesignTokens::color(Palette::ink);
    name_->setTextStyle(ui::inSans(parent ? parent : this, style));
    name_->setOptions({.softWrap = false, .maxLines = 1});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    row->addWidget(new ConversationVoiceWaveformGlyph(this), 0, Qt::AlignVCenter);
    row->addWidget(name_, 0, Qt::AlignVCenter);
}

void ConversationVoicePillLabel::apply(const QString& name, std::optional<VoiceQuality> quality)
{
    name_->setText(name);
    if (!quality) {
        // Deleting the widget also takes it out of the row. The pointer must be cleared with it,
        // because badge() hands it out and the next apply() tests it.
        delete badge_;
        badge_ = nullptr;
        return;
    }
    const VoiceQualityBadgeProps badge{.quality = *quality,
                                       .elementId = QStringLiteral("voice-change-entry-quality"),
                                       .semanticsId = QStringLiteral("voice-change-entry-quality")};
    if (badge_) {
        badge_->apply(badge);
        return;
    }
    badge_ = new VoiceQualityBadge(badge, this);
    // The cast relies on the constructor having installed a QHBoxLayout; QLayout's own addWidget()
    // takes no stretch or alignment.
    static_cast<QHBoxLayout*>(layout())->addWidget(badge_, 0, Qt::AlignVCenter);
}

} // namespace kelmora
