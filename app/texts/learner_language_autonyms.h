#pragma once

#include "base/locale.h"

#include <QList>
#include <QString>

namespace kelmora {

// One UI language as the language menus list it: its code (the canonical locale of its texts,
// "pt_PT", "zh_Hant"), its name in its own language and the tag it is typeset with.
struct LearnerLanguageAutonym {
    QString code;
    QString autonym;
    QString typesetTag;

    // The code split at "_" and the tag at "-": a second part of four characters is the script,
    // any other the country ("zh_Hant" is zh with script Hant, "pt-BR" pt with country BR).
    Locale locale() const;
    Locale typesetLocale() const;
    // The code in lower case with "-" for "_" ("pt-pt", "zh-hant"), for element ids.
    QString slug() const;
};

// The 31 UI languages in the order of the menus.
class LearnerLanguageAutonyms {
public:
    static const QList<LearnerLanguageAutonym>& all();
    // The entry whose code is the tag; throws StateError("No element") for any other tag.
    static const LearnerLanguageAutonym& of(const QString& tag);
};

} // namespace kelmora
