/*
 * Builds the head of the voice page for a role without a voice: a painted waveform icon, a heading
 * and a note, stacked in one column. The icon paints its circle itself and gives each bar to a
 * child widget placed once in the constructor. Texts are read at construction and not updated
 * here, so other texts need a new intro.
 */
#include "app/screens/setup/voice_selection/voice_unavailable_intro.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/setup/voice_selection/voice_catalog_guidance_hints.h"
#include "app/texts/app_localizations.h"
#include "app/texts/voice_group_texts.h"
#include "base/detached_task.h"
#include "base/enum_names.h"

#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace kelmora {

namespace {

constexpr int circleSize = 72;
constexpr QRgb warningSurface = 0xFFFBF1E9;
constexpr std::array<int, 5> barHeights{14, 26, 34, 20, 11};
constexpr int barWidth = 4;
constexpr int barGap = 4;

// One bar of the waveform, its own painted part so the circle's bars form one collection. The box
// is whole pixels; the bar keeps its place between them.
class WaveformBar : public QWidget {
public:
    // Splits a fractional rectangle into a whole-pixel widget box and the fraction left inside it.
    // The bar of height 11 starts at y = 30.5 and ends at 41.5: the widget covers 30 to 42 and
    // bar_ starts at 0.5 within it. Rounding the bar itself would move it off the circle's centre
    // line.
    WaveformBar(QRectF bar, QWidget* parent)
        : QWidget(parent)
        , bar_(bar.translated(-std::floor(bar.left()), -std::floor(bar.top())))
    {
        setGeometry(QRectF(bar.topLeft(), bar.size()).toAlignedRect());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::markPaintOwner(this, QStringLiteral("warning-waveform-bar"),
                           {{ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::warmAccent)}});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("voice_waveform.paint_bar"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesignTokens::color(Palette::warmAccent));
            painter.drawRoundedRect(bar_, 2, 2);
        });
    }

private:
    QRectF bar_;
};

} // namespace

UnavailableVoiceWaveform::UnavailableVoiceWaveform(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(circleSize, circleSize);
    ui::setKey(this, QStringLiteral("voice-unavailable-waveform"));
    // The part id must stay equal to the one WaveformBar marks itself with, since that string is
    // what ties the bars to this surface.
    ui::markPaintOwner(this, QStringLiteral("warning-waveform-surface"),
                       {{ui::VisualPaintAspect::surface, QColor::fromRgba(warningSurface)}})
        ->setCollectionPartIds({QStringLiteral("warning-waveform-bar")});
    // Five bars and four gaps give 5 * 4 + 4 * 4 = 36, so the first bar starts at (72 - 36) / 2 =
    // 18 and the others follow in steps of 8. Changing barHeights keeps the group centred, as long
    // as the total stays within the circle.
    const int total = int(barHeights.size()) * barWidth + int(barHeights.size() - 1) * barGap;
    double x = (circleSize - total) / 2.0;
    for (int barHeight : barHeights) {
        // The parent owns the bar, so no pointer is kept.
        new WaveformBar(QRectF(x, (circleSize - barHeight) / 2.0, barWidth, barHeight), this);
        x += barWidth + barGap;
    }
}

void UnavailableVoiceWaveform::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_waveform.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(warningSurface));
        painter.drawEllipse(rect());
    });
}

VoiceUnavailableIntro::VoiceUnavailableIntro(TutorVoiceGender gender, EnglishDialect dialect, bool hasFallback,
                                             QWidget* parent)
    : QWidget(parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    // One key combines dialect and gender, so the heading is chosen for the exact role.
    const QString slot = voiceVariantKey(dialect, gender);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 38, 0, 16);
    column->setSpacing(16);

    auto* icon = new UnavailableVoiceWaveform(this);
    ui::markElement(icon, {.id = QStringLiteral("voice-unavailable-icon"), .role = QStringLiteral("icon_badge")});
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* heading
        = new ui::TextView(texts->voiceMissingHeading(slot), ui::inSerif(this, TextStyles::compactStepTitle()), this);
    heading->setOptions({.alignment = Qt::AlignHCenter});
    ui::setKey(heading, QStringLiteral("voice-") + memberName(gender) + QStringLiteral("-missing"));
    ui::markElement(heading, {.id = QStringLiteral("voice-unavailable-heading"), .role = QStringLiteral("text")});
    column->addWidget(heading);

    // Only the text without alternatives is given the gender; hasFallback has to match what the
    // page lists below, or the note contradicts it.
    const QString body
        = hasFallback ? texts->voiceMissingWithFallbackBody() : texts->voiceMissingNoFallbackBody(memberName(gender));
    column->addWidget(makeVoicePageNote(QStringLiteral("voice-unavailable-description"), body, Qt::AlignHCenter, this));
}

} // namespace kelmora
