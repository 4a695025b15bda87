#pragma once

#include "app/texts/app_localizations.h"

namespace kelmora {

// One class per supported locale. AppLocalizationsPtPt extends AppLocalizationsPt and
// AppLocalizationsZhHant extends AppLocalizationsZh: where the variant's source has no text of
// its own for a key, the base language's text applies.

class AppLocalizationsCs : public AppLocalizations {
public:
    AppLocalizationsCs();
};

class AppLocalizationsDa : public AppLocalizations {
public:
    AppLocalizationsDa();
};

class AppLocalizationsDe : public AppLocalizations {
public:
    AppLocalizationsDe();
};

class AppLocalizationsEl : public AppLocalizations {
public:
    AppLocalizationsEl();
};

class AppLocalizationsEn : public AppLocalizations {
public:
    AppLocalizationsEn();
};

class AppLocalizationsEs : public AppLocalizations {
public:
    AppLocalizationsEs();
};

class AppLocalizationsFi : public AppLocalizations {
public:
    AppLocalizationsFi();
};

class AppLocalizationsFr : public AppLocalizations {
public:
    AppLocalizationsFr();
};

class AppLocalizationsHi : public AppLocalizations {
public:
    AppLocalizationsHi();
};

class AppLocalizationsHr : public AppLocalizations {
public:
    AppLocalizationsHr();
};

class AppLocalizationsHu : public AppLocalizations {
public:
    AppLocalizationsHu();
};

class AppLocalizationsId : public AppLocalizations {
public:
    AppLocalizationsId();
};

class AppLocalizationsIt : public AppLocalizations {
public:
    AppLocalizationsIt();
};

class AppLocalizationsJa : public AppLocalizations {
public:
    AppLocalizationsJa();
};

class AppLocalizationsKo : public AppLocalizations {
public:
    AppLocalizationsKo();
};

class AppLocalizationsMs : public AppLocalizations {
public:
    AppLocalizationsMs();
};

class AppLocalizationsNb : public AppLocalizations {
public:
    AppLocalizationsNb();
};

class AppLocalizationsNl : public AppLocalizations {
public:
    AppLocalizationsNl();
};

class AppLocalizationsPl : public AppLocalizations {
public:
    AppLocalizationsPl();
};

class AppLocalizationsPt : public AppLocalizations {
public:
    AppLocalizationsPt();

protected:
    explicit AppLocalizationsPt(QString canonicalLocale);
};

class AppLocalizationsPtPt : public AppLocalizationsPt {
public:
    AppLocalizationsPtPt();
};

class AppLocalizationsRo : public AppLocalizations {
public:
    AppLocalizationsRo();
};

class AppLocalizationsRu : public AppLocalizations {
public:
    AppLocalizationsRu();
};

class AppLocalizationsSk : public AppLocalizations {
public:
    AppLocalizationsSk();
};

class AppLocalizationsSv : public AppLocalizations {
public:
    AppLocalizationsSv();
};

class AppLocalizationsTh : public AppLocalizations {
public:
    AppLocalizationsTh();
};

class AppLocalizationsTr : public AppLocalizations {
public:
    AppLocalizationsTr();
};

class AppLocalizationsUk : public AppLocalizations {
public:
    AppLocalizationsUk();
};

class AppLocalizationsVi : public AppLocalizations {
public:
    AppLocalizationsVi();
};

class AppLocalizationsZh : public AppLocalizations {
public:
    AppLocalizationsZh();

protected:
    explicit AppLocalizationsZh(QString canonicalLocale);
};

class AppLocalizationsZhHant : public AppLocalizationsZh {
public:
    AppLocalizationsZhHant();
};

} // namespace kelmora
