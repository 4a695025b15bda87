/*
 * Builds the part of a voice list that suggests voices still to be installed: a heading, a note
 * with a pressable link, then one dashed row per suggestion. The section's constructor makes the
 * whole tree once from the group it is given, and what can change later is the link's action,
 * through setShowHowTo, which the constructor also uses. Each row lays itself out from its own
 * data and paints just the outline, with the pen from voiceDownloadOutlinePen. Both paint handlers
 * run their drawing inside runGuarded.
 */
#include "app/screens/setup/voice_selection/voice_download_section.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/endpoint_arc.h"
#include "app/components/voice/voice_quality_badge.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/texts/app_localizations.h"
#include "app/texts/voice_group_texts.h"
#include "base/detached_task.h"
#include "base/enum_names.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kelmora {

namespace {

// Shared by the pen and the inset of the rounded rectangle, so a change of width keeps the stroke
// within the row.
constexpr double outlineWidth = 1.5;
constexpr double dashLength = 4;

ui::TextView* makeCaption(const QString& text, QWidget* parent)
{
    return new ui::TextView(text, ui::inSans(parent, TextStyles::voiceCaption()), parent);
}

} // namespace

CloudDownloadGlyph::CloudDownloadGlyph(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    // Presses on the glyph go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CloudDownloadGlyph::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("cloud_glyph.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape is drawn in 24-unit coordinates and scaled to the widget. At size 16 the
        // factor is 2/3, so the pen of width 2 comes out about 1.33 pixels wide.
        const double u = width() / 24.0;
        painter.scale(u, u);
        painter.setPen(QPen(DesignTokens::color(Palette::softInk), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The outline starts at the lower left and runs over the top to the lower right. It is
        // left open at the bottom, where the arrow's shaft comes down from 11 to 20.
        QPainterPath cloud(QPointF(7, 17));
        ui::arcToPoint(cloud, QPointF(6.4, 8.04), 4.5);
        ui::arcToPoint(cloud, QPointF(18, 7.5), 6);
        ui::arcToPoint(cloud, QPointF(18.5, 15.47), 4);
        painter.drawPath(cloud);
        painter.drawLine(QPointF(12, 11), QPointF(12, 20));
        const QPointF head[] = {{9, 17}, {12, 20}, {15, 17}};
        painter.drawPolyline(head, 3);
    });
}

QPen voiceDownloadOutlinePen()
{
    QPen pen(DesignTokens::color(Palette::outlineGrey), outlineWidth);
    // Dividing by the pen width turns pixels into Qt's dash units: 4 / 1.5 is about 2.67 pen
    // widths, which paints as 4 pixels on and 4 off. Changing outlineWidth therefore leaves the
    // dash length as it is.
    pen.setDashPattern({dashLength / outlineWidth, dashLength / outlineWidth});
    return pen;
}

VoiceDownloadOption::VoiceDownloadOption(const VoiceDownloadRow& row, QWidget* parent)
    : QWidget(parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    const QString id = row.id();
    // The row's id is the stem for the ids of its badges and package text.
    ui::markElement(this, {.id = id, .role = QStringLiteral("list_item"), .explicitSemanticChildren = true});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 18, 10);
    layout->setSpacing(0);
    auto* slot = new QWidget(this);
    // The 16-pixel glyph sits at (1, 1) in this 18-pixel slot, which centres it with a pixel to
    // spare on each side.
    slot->setFixedSize(18, 18);
    (new CloudDownloadGlyph(16, slot))->move(1, 1);
    layout->addWidget(slot, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    auto* name = new ui::TextView(row.voice.name, ui::inSans(this, TextStyles::voiceName()), this);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    // One badge per missing quality, each with its gap in front, so a row without any gets no
    // stray space. The badges of a row share one elementId; the quality's name at the end of
    // semanticsId tells them apart.
    for (VoiceQuality quality : row.missingQualities) {
        layout->addSpacing(8);
        layout->addWidget(new VoiceQualityBadge({.quality = quality,
                                                 .elementId = id + QStringLiteral("-quality"),
                                                 .semanticsId = id + QStringLiteral("-quality-") + memberName(quality),
                                                 .compact = true},
                                                this),
                          0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, keeping name and badges at the left and pushing package
    // and label to the right edge.
    layout->addStretch();
    // The package name is what the learner searches for in the software manager.
    auto* package = new ui::TextView(row.voice.package, ui::inSans(this, TextStyles::voiceDetail()), this);
    ui::markElement(package, {.id = id + QStringLiteral("-package"), .role = QStringLiteral("text")});
    layout->addWidget(package, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(
        new ui::TextView(texts->voiceNotInstalledLabel(), ui::inSans(this, TextStyles::voiceDetail()), this), 0,
        Qt::AlignVCenter);
}

void VoiceDownloadOption::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("voice_download_option.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(voiceDownloadOutlinePen());
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so half of it, 0.75, is taken off each side; otherwise
        // the widget's edge would clip the outer half.
        const double inset = outlineWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
    });
}

VoiceDownloadSection::VoiceDownloadSection(const VoiceDownloadGroup& group, std::function<void()> showHowTo,
                                           QWidget* parent)
    : QWidget(parent)
    , howTo_(new VoicePressArea(this))
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = makeCaption(texts->voiceDownloadGroupHeading(), this);
    ui::markElement(heading, {.id = QStringLiteral("voice-group-heading-download"), .role = QStringLiteral("text")});
    // No spacing follows, so the note row comes directly under the heading.
    column->addWidget(heading);

    auto* noteRow = new QWidget(this);
    ui::markElement(noteRow,
                    {.id = QStringLiteral("voice-download-group-note"),
                     .role = QStringLiteral("text"),
                     .explicitSemanticChildren = true});
    auto* noteLayout = new QHBoxLayout(noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(12);
    auto* note
        = new ui::TextView(texts->voiceDownloadGroupNote(), ui::inSans(this, TextStyles::voiceDetail()), noteRow);
    note->setMaximumWidth(400);
    noteLayout->addWidget(note, 0, Qt::AlignVCenter);
    const QString howToId = QStringLiteral("voice-download-group-howto");
    // Made as a child of the section in the initialiser list, the press area moves into the note
    // row, whose layout places it.
    howTo_->setParent(noteRow);
    // The link's text is lower than this; the extra height enlarges the area that can be pressed.
    howTo_->setMinimumHeight(44);
    ui::setKey(howTo_, howToId);
    ui::markElement(howTo_, {.id = howToId, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    auto* link = new ui::TextView(texts->voiceDownloadHowToAction(), ui::inSans(this, TextStyles::voiceLink()), howTo_);
    // The text covers part of the press area, so it must let the pointer through for the press to
    // reach howTo_.
    link->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* linkLayout = new QHBoxLayout(howTo_);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->addWidget(link, 0, Qt::AlignVCenter);
    noteLayout->addWidget(howTo_, 0, Qt::AlignVCenter);
    noteLayout->addStretch();
    column->addWidget(noteRow);
    column->addSpacing(8);
    // Needs howTo_ alone, which exists since the initialiser list; moving the function is fine as
    // the constructor has no further use for it.
    setShowHowTo(std::move(showHowTo));

    // Primary rows follow the note with no caption of their own. Each row brings 8 pixels after
    // it, so the last one leaves that space at the bottom too.
    for (const VoiceDownloadRow& row : group.primary) {
        column->addWidget(new VoiceDownloadOption(row, this));
        column->addSpacing(8);
    }
    // Each further group is a pair: first gives the caption's text, second the rows below it.
    for (const VoiceDownloadLocaleGroup& other : group.groups) {
        column->addWidget(makeCaption(voiceGroupHeadingText(*texts, other.first), this));
        column->addSpacing(8);
        for (const VoiceDownloadRow& row : other.second) {
            column->addWidget(new VoiceDownloadOption(row, this));
            column->addSpacing(8);
        }
    }
}

void VoiceDownloadSection::setShowHowTo(std::function<void()> showHowTo)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // The action goes to two places, the press area and its semantics node. It is copied here and
    // moved below; the other way round, the press area would receive a moved-from function.
    howTo_->setAction(showHowTo);
    ui::setSemantics(howTo_,
                     {.identifier = QStringLiteral("voice-download-group-howto"),
                      .label = texts->voiceDownloadHowToAction(),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true})
        ->setPressAction(std::move(showHowTo));
}

} // namespace kelmora
