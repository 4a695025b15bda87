/*
 * Maps each English level to its label, button width, element id and legend line. Each switch
 * names three levels and breaks for advanced, so the return after it serves advanced and any value
 * outside the enum. The full legend is composed from these pieces, with the English labels put
 * into the lines.
 */
#include "app/components/profile/profile_level_texts.h"

#include "app/texts/app_localizations.h"
#include "app/texts/shared_english_texts.h"
#include "base/enum_names.h"

#include <QStringList>

namespace kelmora {

QString profileLevelEnglishLabel(EnglishLevel level)
{
    // There is no default case, so a compiler that checks enum switches can warn about a level
    // added later, which would otherwise read as advanced.
    switch (level) {
    case EnglishLevel::beginner:
        return sharedText(SharedText::englishLevelBeginner);
    case EnglishLevel::elementary:
        return sharedText(SharedText::englishLevelElementary);
    case EnglishLevel::intermediate:
        return sharedText(SharedText::englishLevelIntermediate);
    case EnglishLevel::advanced:
        break;
    }
    return sharedText(SharedText::englishLevelAdvanced);
}

double profileLevelChoiceWidth(EnglishLevel level)
{
    switch (level) {
    case EnglishLevel::beginner:
        return 109;
    case EnglishLevel::elementary:
        return 126;
    case EnglishLevel::intermediate:
        return 135;
    case EnglishLevel::advanced:
        break;
    }
    return 116;
}

QString profileLevelId(EnglishLevel level)
{
    // Renaming an enum member changes the id, since the name is its second half.
    return QStringLiteral("profile-level-") + memberName(level);
}

QString profileLevelLegendLine(const AppLocalizations& texts, EnglishLevel level, const QString& name)
{
    switch (level) {
    case EnglishLevel::beginner:
        return texts.profileLevelLegendBeginner(name);
    case EnglishLevel::elementary:
        return texts.profileLevelLegendElementary(name);
    case EnglishLevel::intermediate:
        return texts.profileLevelLegendIntermediate(name);
    case EnglishLevel::advanced:
        break;
    }
    return texts.profileLevelLegendAdvanced(name);
}

QString profileLevelLegendLabel(const AppLocalizations& texts)
{
    QStringList lines{texts.profileLevelLegendIntro()};
    // The order of profileLevels is the reading order.
    for (EnglishLevel level : profileLevels)
        lines.append(profileLevelLegendLine(texts, level, profileLevelEnglishLabel(level)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kelmora
