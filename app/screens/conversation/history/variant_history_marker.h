#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class AppLocalizations;

// "From now on: <dialect>": the text after the last "→" of the marker, trimmed (the whole
// marker when it has none).
QString variantNoteText(const AppLocalizations& texts, const QString& markerText);

// The chip between two hairlines where the learner switched dialect; its id is
// "variant-switch-note-" and the turn id.
class VariantHistoryMarker : public QWidget {
    Q_OBJECT

public:
    VariantHistoryMarker(const QString& markerText, const QString& markerId, QWidget* parent = nullptr);
    ui::TextView* label() const noexcept { return label_; }

private:
    ui::TextView* label_;
};

} // namespace kelmora
