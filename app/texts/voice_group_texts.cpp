#include "app/texts/voice_group_texts.h"

#include "base/enum_names.h"

#include <QHash>

namespace kelmora {

QString voiceGroupHeadingText(const AppLocalizations& localizations, const QString& groupTag)
{
    static const QHash<QString, QString> selectValues{
        {QStringLiteral("en-US"), QStringLiteral("enUS")},
        {QStringLiteral("en-GB"), QStringLiteral("enGB")},
        {QStringLiteral("en-AU"), QStringLiteral("enAU")},
        {QStringLiteral("en-IE"), QStringLiteral("enIE")},
        {QStringLiteral("en-IN"), QStringLiteral("enIN")},
        {QStringLiteral("en-ZA"), QStringLiteral("enZA")},
        {QStringLiteral("en-scotland"), QStringLiteral("enScotland")},
    };
    return localizations.voiceGroupHeading(selectValues.value(groupTag, groupTag));
}

QString voiceVariantKey(EnglishDialect dialect, TutorVoiceGender gender)
{
    return memberName(dialect)
        + (gender == TutorVoiceGender::female ? QStringLiteral("Female") : QStringLiteral("Male"));
}

} // namespace kelmora
