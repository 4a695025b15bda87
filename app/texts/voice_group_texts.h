#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/texts/app_localizations.h"

namespace kelmora {

// The heading of a group of voices by its locale tag ("en-US", "en-scotland"); a tag without a
// name of its own (compared exactly, with its case) is shown as it is.
QString voiceGroupHeadingText(const AppLocalizations& localizations, const QString& groupTag);

// The select value of a voice slot: the dialect's member name followed by "Female" or "Male"
// ("usFemale", "ukMale").
QString voiceVariantKey(EnglishDialect dialect, TutorVoiceGender gender);

} // namespace kelmora
