#pragma once

#include "app/texts/locale_source.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kelmora::test {

// One locale's sources as the app reads them: its own, then its base language's (pt for pt_PT,
// zh for zh_Hant); English, which every locale falls back to, comes separately.
struct LocaleUnderCheck {
    QString locale;
    std::vector<const LocaleSource*> sources;
};

// The faults of one locale's translations, each naming file, key and reason: unknown keys,
// arguments, select cases and plural forms that differ from English, plurals with a form the
// locale does not use or without one it does (only gateHeading may leave a form out), and the forms the
// catalogues fix per locale (the tables of stated_locale_forms.h: quotation marks, units,
// untranslated names, punctuation, texts shared with other keys, the keys a variant leaves to its base).
// A text the locale does not have yet is no fault; a rule that compares keys applies once the
// locale has all of them.
QStringList translationFaults(const LocaleUnderCheck& locale, const LocaleSource& english);

// The plural forms for the categories of the locale's language that its messages carry, "other"
// last: cs, pl, ru, sk, uk one, few, many; es, fr one, many; hr, ro one, few; id, ja, ko, ms, th,
// vi, zh, zh_Hant other alone; every other locale one. Exact "zero" and "one" forms come on top.
QStringList statedPluralForms(const QString& locale);

// The keys for which the locale shows the English text.
QStringList keysFallingBackToEnglish(const LocaleUnderCheck& locale);

} // namespace kelmora::test
