/*
 * Stacks short text notes in a column of fixed width; the function that makes one note is
 * separate, so other parts can create notes of the same look.
 */
#include "app/screens/setup/voice_selection/voice_catalog_guidance_hints.h"

#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

ui::TextView* makeVoicePageNote(const QString& id, const QString& text, Qt::Alignment alignment, QWidget* parent)
{
    // The text style is resolved against the parent, which also owns the new view.
    auto* note = new ui::TextView(text, ui::inSans(parent, TextStyles::voiceNote()), parent);
    note->setOptions({.alignment = alignment});
    ui::markElement(note, {.id = id, .role = QStringLiteral("text")});
    return note;
}

VoiceCatalogGuidanceHints::VoiceCatalogGuidanceHints(double hintsWidth, int topGap, bool showListenNote,
                                                     QWidget* parent)
    : QWidget(parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(parent);
    // Widths are whole pixels, so 559.6 becomes 560.
    setFixedWidth(int(std::round(hintsWidth)));
    auto* column = new QVBoxLayout(this);
    // The gap above the notes lies inside this widget, so a host layout without spacing still
    // keeps them apart from what is above.
    column->setContentsMargins(0, topGap, 0, 0);
    column->setSpacing(16);
    scrollHint_
        = makeVoicePageNote(QStringLiteral("voice-list-scroll-hint"), texts->voiceScrollHint(), Qt::AlignHCenter, this);
    column->addWidget(scrollHint_);
    if (showListenNote) {
        // Without the listen note the member stays null, and callers of listenNote() have to
        // expect that.
        listenNote_
            = makeVoicePageNote(QStringLiteral("voice-listen-note"), texts->voiceListenNote(), Qt::AlignLeft, this);
        column->addWidget(listenNote_);
    }
}

} // namespace kelmora
