#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

namespace kelmora {

// Five warm bars in a warning circle: the role has no voice.
class UnavailableVoiceWaveform : public QWidget {
    Q_OBJECT

public:
    explicit UnavailableVoiceWaveform(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The head of the voice page when the role has no installed voice: the waveform, "No female
// voice for English US on your Mac" and what to do, with or without alternatives below.
class VoiceUnavailableIntro : public QWidget {
    Q_OBJECT

public:
    VoiceUnavailableIntro(TutorVoiceGender gender, EnglishDialect dialect, bool hasFallback, QWidget* parent = nullptr);
};

} // namespace kelmora
