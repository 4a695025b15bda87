#include "app/texts/app_localizations_locales.h"

namespace kelmora {

AppLocalizationsCs::AppLocalizationsCs()
    : AppLocalizations(QStringLiteral("cs"))
{
}

AppLocalizationsDa::AppLocalizationsDa()
    : AppLocalizations(QStringLiteral("da"))
{
}

AppLocalizationsDe::AppLocalizationsDe()
    : AppLocalizations(QStringLiteral("de"))
{
}

AppLocalizationsEl::AppLocalizationsEl()
    : AppLocalizations(QStringLiteral("el"))
{
}

AppLocalizationsEn::AppLocalizationsEn()
    : AppLocalizations(QStringLiteral("en"))
{
}

AppLocalizationsEs::AppLocalizationsEs()
    : AppLocalizations(QStringLiteral("es"))
{
}

AppLocalizationsFi::AppLocalizationsFi()
    : AppLocalizations(QStringLiteral("fi"))
{
}

AppLocalizationsFr::AppLocalizationsFr()
    : AppLocalizations(QStringLiteral("fr"))
{
}

AppLocalizationsHi::AppLocalizationsHi()
    : AppLocalizations(QStringLiteral("hi"))
{
}

AppLocalizationsHr::AppLocalizationsHr()
    : AppLocalizations(QStringLiteral("hr"))
{
}

AppLocalizationsHu::AppLocalizationsHu()
    : AppLocalizations(QStringLiteral("hu"))
{
}

AppLocalizationsId::AppLocalizationsId()
    : AppLocalizations(QStringLiteral("id"))
{
}

AppLocalizationsIt::AppLocalizationsIt()
    : AppLocalizations(QStringLiteral("it"))
{
}

AppLocalizationsJa::AppLocalizationsJa()
    : AppLocalizations(QStringLiteral("ja"))
{
}

AppLocalizationsKo::AppLocalizationsKo()
    : AppLocalizations(QStringLiteral("ko"))
{
}

AppLocalizationsMs::AppLocalizationsMs()
    : AppLocalizations(QStringLiteral("ms"))
{
}

AppLocalizationsNb::AppLocalizationsNb()
    : AppLocalizations(QStringLiteral("nb"))
{
}

AppLocalizationsNl::AppLocalizationsNl()
    : AppLocalizations(QStringLiteral("nl"))
{
}

AppLocalizationsPl::AppLocalizationsPl()
    : AppLocalizations(QStringLiteral("pl"))
{
}

AppLocalizationsPt::AppLocalizationsPt()
    : AppLocalizationsPt(QStringLiteral("pt"))
{
}

AppLocalizationsPt::AppLocalizationsPt(QString canonicalLocale)
    : AppLocalizations(std::move(canonicalLocale))
{
}

AppLocalizationsPtPt::AppLocalizationsPtPt()
    : AppLocalizationsPt(QStringLiteral("pt_PT"))
{
}

AppLocalizationsRo::AppLocalizationsRo()
    : AppLocalizations(QStringLiteral("ro"))
{
}

AppLocalizationsRu::AppLocalizationsRu()
    : AppLocalizations(QStringLiteral("ru"))
{
}

AppLocalizationsSk::AppLocalizationsSk()
    : AppLocalizations(QStringLiteral("sk"))
{
}

AppLocalizationsSv::AppLocalizationsSv()
    : AppLocalizations(QStringLiteral("sv"))
{
}

AppLocalizationsTh::AppLocalizationsTh()
    : AppLocalizations(QStringLiteral("th"))
{
}

AppLocalizationsTr::AppLocalizationsTr()
    : AppLocalizations(QStringLiteral("tr"))
{
}

AppLocalizationsUk::AppLocalizationsUk()
    : AppLocalizations(QStringLiteral("uk"))
{
}

AppLocalizationsVi::AppLocalizationsVi()
    : AppLocalizations(QStringLiteral("vi"))
{
}

AppLocalizationsZh::AppLocalizationsZh()
    : AppLocalizationsZh(QStringLiteral("zh"))
{
}

AppLocalizationsZh::AppLocalizationsZh(QString canonicalLocale)
    : AppLocalizations(std::move(canonicalLocale))
{
}

AppLocalizationsZhHant::AppLocalizationsZhHant()
    : AppLocalizationsZh(QStringLiteral("zh_Hant"))
{
}

} // namespace kelmora
