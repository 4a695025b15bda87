/*
 * Builds locale values whose codes already have their preferred form, so that comparing two of
 * them is plain member equality. The constructor is where codes change: it maps the language
 * through one table, drops an empty script or country, and then maps a country that is left
 * through a second table. The two named factories go through that constructor, and toString()
 * reads the stored result. Script codes are not mapped, and no code is checked for being well
 * formed.
 */
#include "base/locale.h"

#include <QHash>

namespace kelmora {

namespace {

// Deprecated language subtags of the IANA Language Subtag Registry with their preferred values.
QString canonicalLanguage(const QString& code)
{
    // Built on the first call and shared by later ones. A single lookup is enough because no
    // preferred value in this table is also a key; a new pair that breaks this rule would leave
    // its code half replaced. Several old codes may share one value: ktr, kzj, kzt and tdu all
    // become dtp. Keys are lower case and matched exactly, so "iw" becomes "he" while "IW" stays.
    static const QHash<QString, QString> preferred{
        {QStringLiteral("in"), QStringLiteral("id")},   {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},   {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},   {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")},  {QStringLiteral("aue"), QStringLiteral("ktz")},
        {QStringLiteral("ayx"), QStringLiteral("nun")}, {QStringLiteral("bgm"), QStringLiteral("bcg")},
        {QStringLiteral("bjd"), QStringLiteral("drl")}, {QStringLiteral("ccq"), QStringLiteral("rki")},
        {QStringLiteral("cjr"), QStringLiteral("mom")}, {QStringLiteral("cka"), QStringLiteral("cmr")},
        {QStringLiteral("cmk"), QStringLiteral("xch")}, {QStringLiteral("coy"), QStringLiteral("pij")},
        {QStringLiteral("cqu"), QStringLiteral("quh")}, {QStringLiteral("drh"), QStringLiteral("khk")},
        {QStringLiteral("drw"), QStringLiteral("prs")}, {QStringLiteral("gav"), QStringLiteral("dev")},
        {QStringLiteral("gfx"), QStringLiteral("vaj")}, {QStringLiteral("ggn"), QStringLiteral("gvr")},
        {QStringLiteral("gti"), QStringLiteral("nyc")}, {QStringLiteral("guv"), QStringLiteral("duz")},
        {QStringLiteral("hrr"), QStringLiteral("jal")}, {QStringLiteral("ibi"), QStringLiteral("opa")},
        {QStringLiteral("ilw"), QStringLiteral("gal")}, {QStringLiteral("jeg"), QStringLiteral("oyb")},
        {QStringLiteral("kgc"), QStringLiteral("tdf")}, {QStringLiteral("kgh"), QStringLiteral("kml")},
        {QStringLiteral("koj"), QStringLiteral("kwv")}, {QStringLiteral("krm"), QStringLiteral("bmf")},
        {QStringLiteral("ktr"), QStringLiteral("dtp")}, {QStringLiteral("kvs"), QStringLiteral("gdj")},
        {QStringLiteral("kwq"), QStringLiteral("yam")}, {QStringLiteral("kxe"), QStringLiteral("tvd")},
        {QStringLiteral("kzj"), QStringLiteral("dtp")}, {QStringLiteral("kzt"), QStringLiteral("dtp")},
        {QStringLiteral("lii"), QStringLiteral("raq")}, {QStringLiteral("lmm"), QStringLiteral("rmx")},
        {QStringLiteral("meg"), QStringLiteral("cir")}, {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("mwj"), QStringLiteral("vaj")}, {QStringLiteral("myt"), QStringLiteral("mry")},
        {QStringLiteral("nad"), QStringLiteral("xny")}, {QStringLiteral("ncp"), QStringLiteral("kdz")},
        {QStringLiteral("nnx"), QStringLiteral("ngv")}, {QStringLiteral("nts"), QStringLiteral("pij")},
        {QStringLiteral("oun"), QStringLiteral("vaj")}, {QStringLiteral("pcr"), QStringLiteral("adx")},
        {QStringLiteral("pmc"), QStringLiteral("huw")}, {QStringLiteral("pmu"), QStringLiteral("phr")},
        {QStringLiteral("ppa"), QStringLiteral("bfy")}, {QStringLiteral("ppr"), QStringLiteral("lcq")},
        {QStringLiteral("pry"), QStringLiteral("prt")}, {QStringLiteral("puz"), QStringLiteral("pub")},
        {QStringLiteral("sca"), QStringLiteral("hle")}, {QStringLiteral("skk"), QStringLiteral("oyb")},
        {QStringLiteral("tdu"), QStringLiteral("dtp")}, {QStringLiteral("thc"), QStringLiteral("tpo")},
        {QStringLiteral("thx"), QStringLiteral("oyb")}, {QStringLiteral("tie"), QStringLiteral("ras")},
        {QStringLiteral("tkk"), QStringLiteral("twm")}, {QStringLiteral("tlw"), QStringLiteral("weo")},
        {QStringLiteral("tmp"), QStringLiteral("tyj")}, {QStringLiteral("tne"), QStringLiteral("kak")},
        {QStringLiteral("tnf"), QStringLiteral("prs")}, {QStringLiteral("tsf"), QStringLiteral("taj")},
        {QStringLiteral("uok"), QStringLiteral("ema")}, {QStringLiteral("xba"), QStringLiteral("cax")},
        {QStringLiteral("xia"), QStringLiteral("acn")}, {QStringLiteral("xkh"), QStringLiteral("waw")},
        {QStringLiteral("xsj"), QStringLiteral("suj")}, {QStringLiteral("ybd"), QStringLiteral("rki")},
        {QStringLiteral("yma"), QStringLiteral("lrr")}, {QStringLiteral("ymt"), QStringLiteral("mtm")},
        {QStringLiteral("yos"), QStringLiteral("zom")}, {QStringLiteral("yuu"), QStringLiteral("yug")},
    };
    // The second argument is the fallback: a code without an entry, an empty one included, comes
    // back as it was.
    return preferred.value(code, code);
}

// Deprecated region subtags with their preferred values.
QString canonicalRegion(const QString& code)
{
    // Here too no value is also a key, so one lookup reaches the final code. The keys are upper
    // case: "DD" becomes "DE", while "dd" stays.
    static const QHash<QString, QString> preferred{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return preferred.value(code, code);
}

// An empty subtag is no subtag.
std::optional<QString> present(const std::optional<QString>& code)
{
    // Folding an empty code into nullopt makes both ways of leaving a code out compare equal, and
    // keeps toString() from adding a "_" with nothing after it.
    if (code && !code->isEmpty())
        return code;
    return std::nullopt;
}

} // namespace

Locale::Locale(const QString& languageCode, const std::optional<QString>& scriptCode,
               const std::optional<QString>& countryCode)
    : languageCode_(canonicalLanguage(languageCode))
    , scriptCode_(present(scriptCode))
    , countryCode_(present(countryCode))
{
    // Tested after present() has dropped an empty code, since an absent optional must not be
    // dereferenced.
    if (countryCode_)
        countryCode_ = canonicalRegion(*countryCode_);
}

// Keeps the two optional codes apart: the constructor's second parameter is the script, so passing
// "pt" and "BR" straight to it would store BR as a script.
Locale Locale::withCountry(const QString& languageCode, const QString& countryCode)
{
    return Locale(languageCode, std::nullopt, countryCode);
}

Locale Locale::withScript(const QString& languageCode, const QString& scriptCode)
{
    return Locale(languageCode, scriptCode, std::nullopt);
}

// Uses the canonical codes, so withCountry("iw", "IL") gives "he_IL". The text does not tell a
// script from a country: withScript("pt", "BR") and withCountry("pt", "BR") both give "pt_BR", yet
// the two locales are unequal.
QString Locale::toString() const
{
    QString text = languageCode_;
    if (scriptCode_)
        text += u'_' + *scriptCode_;
    if (countryCode_)
        text += u'_' + *countryCode_;
    return text;
}

} // namespace kelmora
