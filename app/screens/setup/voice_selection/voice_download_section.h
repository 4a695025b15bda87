#pragma once

#include "app/speech/voices/known_better_voices.h"

#include <QWidget>

#include <functional>

namespace kelmora {

// The download cloud of a suggestion row, stroked grey on a 24-unit box.
class CloudDownloadGlyph : public QWidget {
    Q_OBJECT

public:
    explicit CloudDownloadGlyph(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A better voice this machine lacks, with the qualities still to install and its package, under
// a dashed outline. Not selectable.
class VoiceDownloadOption : public QWidget {
    Q_OBJECT

public:
    explicit VoiceDownloadOption(const VoiceDownloadRow& row, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pen of the dashed outline: 1.5 wide, dashes 4 long every 8 (Qt counts dashes in pen widths).
QPen voiceDownloadOutlinePen();

// The bottom of the voice list: "Available to install with your software manager", the note with
// its "Show me how" link, and the suggestion rows grouped by locale.
class VoiceDownloadSection : public QWidget {
    Q_OBJECT

public:
    VoiceDownloadSection(const VoiceDownloadGroup& group, std::function<void()> showHowTo, QWidget* parent = nullptr);
    void setShowHowTo(std::function<void()> showHowTo);

private:
    class VoicePressArea* howTo_;
};

} // namespace kelmora
