#include "app/texts/tutor_texts.h"

#include <QHash>

namespace kelmora {

namespace {

struct PersonaMembers {
    QString (AppLocalizations::*name)() const;
    QString (AppLocalizations::*style)() const;
    QString (AppLocalizations::*perspective)() const;
};

#define KELMORA_PERSONA(id, key)                                                                                       \
    {                                                                                                                  \
        QStringLiteral(id),                                                                                            \
        {                                                                                                              \
            &AppLocalizations::tutorName##key, &AppLocalizations::tutorStyle##key,                                     \
                &AppLocalizations::tutorPerspective##key                                                               \
        }                                                                                                              \
    }

const PersonaMembers* personaOf(const QString& tutorId)
{
    static const QHash<QString, PersonaMembers> personas{
        KELMORA_PERSONA("tobias-ter-hoeven", TobiasTerHoeven),
        KELMORA_PERSONA("britta-rosenkvist-hale", BrittaRosenkvistHale),
        KELMORA_PERSONA("barnaby-wrexley", BarnabyWrexley),
        KELMORA_PERSONA("tamsara", Tamsara),
        KELMORA_PERSONA("aurel-tessing", AurelTessing),
        KELMORA_PERSONA("greta-vondale", GretaVondale),
        KELMORA_PERSONA("yaoshen", Yaoshen),
        KELMORA_PERSONA("harriet-pellow", HarrietPellow),
        KELMORA_PERSONA("edwin-teague", EdwinTeague),
        KELMORA_PERSONA("nora-bellwright", NoraBellwright),
        KELMORA_PERSONA("jory-fenner", JoryFenner),
        KELMORA_PERSONA("mabel-of-quarrendale", MabelOfQuarrendale),
    };
    const auto found = personas.constFind(tutorId);
    return found == personas.constEnd() ? nullptr : &*found;
}

#undef KELMORA_PERSONA

} // namespace

TutorTexts::TutorTexts(std::shared_ptr<const AppLocalizations> localizations)
    : localizations_(std::move(localizations))
{
}

TutorTexts TutorTexts::of(const QObject* context)
{
    return TutorTexts(AppLocalizations::of(context));
}

QString TutorTexts::name(const QString& tutorId, const QString& catalogueName) const
{
    const PersonaMembers* persona = personaOf(tutorId);
    return persona ? (localizations_.get()->*persona->name)() : catalogueName;
}

QString TutorTexts::style(const QString& tutorId) const
{
    const PersonaMembers* persona = personaOf(tutorId);
    return persona ? (localizations_.get()->*persona->style)() : QString();
}

QString TutorTexts::perspective(const QString& tutorId) const
{
    const PersonaMembers* persona = personaOf(tutorId);
    return persona ? (localizations_.get()->*persona->perspective)() : defaultPerspective();
}

QString TutorTexts::defaultPerspective() const
{
    return localizations_->tutorPerspectiveDefault();
}

} // namespace kelmora
