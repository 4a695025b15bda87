#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}

// Under the voice list: the scroll hint and, when asked, the listen note.
class VoiceCatalogGuidanceHints : public QWidget {
    Q_OBJECT

public:
    VoiceCatalogGuidanceHints(double hintsWidth, int topGap, bool showListenNote, QWidget* parent = nullptr);
    ui::TextView* scrollHint() const noexcept { return scrollHint_; }
    ui::TextView* listenNote() const noexcept { return listenNote_; }

private:
    ui::TextView* scrollHint_;
    ui::TextView* listenNote_ = nullptr;
};

// A centred note of the voice page, marked as a text element.
ui::TextView* makeVoicePageNote(const QString& id, const QString& text, Qt::Alignment alignment, QWidget* parent);

} // namespace kelmora
