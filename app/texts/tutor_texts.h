#pragma once

#include "app/texts/app_localizations.h"

#include <memory>

class QObject;

namespace kelmora {

// The localised name, style label and perspective of a tutor persona, by the tutor's id slug.
// A tutor outside the twelve of the catalogue keeps its own name, has no style and gets the
// default perspective.
class TutorTexts {
public:
    explicit TutorTexts(std::shared_ptr<const AppLocalizations> localizations);
    static TutorTexts of(const QObject* context);

    QString name(const QString& tutorId, const QString& catalogueName) const;
    QString style(const QString& tutorId) const;
    QString perspective(const QString& tutorId) const;
    QString defaultPerspective() const;

private:
    std::shared_ptr<const AppLocalizations> localizations_;
};

} // namespace kelmora
