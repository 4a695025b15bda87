#pragma once

#include "app/texts/app_localizations.h"

namespace kelmora {

// The heading of a group of voices by its locale tag ("en-US", "en-scotland"); a tag without a
// name of its own (compared exactly, with its case) is shown as it is.
QString voiceGroupHeadingText(const AppLocalizations& localizations, const QString& groupTag);

// The select value of a voice slot: the EnglishDialect member name followed by "Female" for the
// female TutorVoiceGender and "Male" for any other ("usFemale", "ukMale").
QString voiceVariantKey(const QString& dialect, const QString& gender);

} // namespace kelmora
