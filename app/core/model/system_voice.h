#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>
#include <QStringView>

namespace kelmora {

// The name without one trailing "(Enhanced)" or "(Premium)" (any case, with the white space
// around it); a name that would become empty stays whole.
QString voiceDisplayName(QStringView name);

// One system voice as the host reports it.
struct SystemVoice {
    QString id{}; // the host's voice identifier
    QString name{};
    QString locale{}; // such as "en-US"
    TutorVoiceGender gender = TutorVoiceGender::female;
    VoiceQuality quality = VoiceQuality::basic;

    QString displayName() const { return voiceDisplayName(name); }
};

} // namespace kelmora
