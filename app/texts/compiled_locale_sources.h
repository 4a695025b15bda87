#pragma once

#include "app/texts/locale_source.h"

#include <QString>
#include <QStringList>

namespace kelmora {

// The Qt resource folder holding app/texts/locales/*.arb.
inline constexpr char16_t compiledLocaleSourcesFolder[] = u":/texts/locales";

// The source of a locale ("en", "pt_PT") as compiled into the library, parsed on first use and
// kept for the process; nullptr while the locale has no source. Faults of a source are logged
// once; the validation test fails on them.
const LocaleSource* compiledLocaleSource(const QString& locale);

// The locales whose texts a locale shows, nearest first: itself, the base language of a variant
// (pt for pt_PT, zh for zh_Hant), then English.
QStringList textFallbackChain(const QString& locale);

} // namespace kelmora
