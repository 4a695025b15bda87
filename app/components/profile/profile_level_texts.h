#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>

namespace kelmora {

class AppLocalizations;

// The level's English name, the same in every UI language.
QString profileLevelEnglishLabel(EnglishLevel level);
// The fixed width of the level's button: 109, 126, 135, 116.
double profileLevelChoiceWidth(EnglishLevel level);
// "profile-level-" and the member name.
QString profileLevelId(EnglishLevel level);
// The level's legend line with `name` for the level.
QString profileLevelLegendLine(const AppLocalizations& texts, EnglishLevel level, const QString& name);
// The legend read to accessibility: the intro and the four level lines, joined by line feeds.
QString profileLevelLegendLabel(const AppLocalizations& texts);

inline constexpr EnglishLevel profileLevels[]
    = {EnglishLevel::beginner, EnglishLevel::elementary, EnglishLevel::intermediate, EnglishLevel::advanced};

} // namespace kelmora
