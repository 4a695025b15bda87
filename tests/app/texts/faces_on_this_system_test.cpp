#include "app/texts/app_localizations_lookup.h"
#include "app/texts/faces_on_this_system.h"
#include "app/texts/learner_language_autonyms.h"
#include "app/texts/learner_typography.h"
#include "tests/support/glyph_faces.h"
#include "tests/support/qt_printers.h"

#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace kelmora;
using namespace kelmora::test;
using namespace Qt::StringLiterals;

namespace {

QFont sized(double pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    return font;
}

// The face of each glyph run with its style and weight, and the glyphs drawn.
QStringList runsSetting(const QString& text, const QFont& font)
{
    QStringList runs;
    for (const QGlyphRun& run : glyphRunsSetting(text, font)) {
        QStringList glyphs;
        for (quint32 glyph : run.glyphIndexes())
            glyphs.append(QString::number(glyph));
        runs.append(QStringLiteral("%1 %2 %3: %4")
                        .arg(run.rawFont().familyName(), run.rawFont().styleName())
                        .arg(run.rawFont().weight())
                        .arg(glyphs.join(u' ')));
    }
    return runs;
}

TEST(FacesOnThisSystem, ReplacesTheOtherPlatformsFacesAndKeepsTheRest)
{
    struct Case {
        QStringList families;
        QStringList here;
    };
    const Case cases[] = {
        {{u"Instrument Sans"_s, u"Onest"_s, u".AppleSystemUIFont"_s},
         {u"Instrument Sans"_s, u"Onest"_s, u"Noto Sans"_s}},
        {{u"SF Pro Text"_s, u"Helvetica Neue"_s}, {u"Noto Sans"_s}},
        {{u"Hiragino Sans"_s, u"Hiragino Kaku Gothic ProN"_s, u"Noto Sans CJK JP"_s}, {u"Noto Sans CJK JP"_s}},
        {{u"Thonburi"_s}, {u"Thonburi"_s}},
        {{u"Instrument Serif"_s}, {u"Instrument Serif"_s}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(facesOnThisSystem(c.families), c.here) << c.families.join(u", ").toStdString();
}

// Whatever face the typography names, in any UI language, size and style, is here, but for the
// Thai and Hindi faces that are left to Qt's fallback.
TEST(FacesOnThisSystem, EveryFaceTheTypographyNamesIsInstalled)
{
    const QStringList leftToTheFallback{u"Thonburi"_s, u"Kohinoor Devanagari"_s};
    for (const Locale& locale : supportedTextLocales()) {
        const Typography typography(locale);
        for (const QFont& style : {sized(14, QFont::Normal), sized(24, QFont::Bold)}) {
            for (const QFont& font : {typography.sans(style), typography.serif(style),
                                      Typography::english(style, false), Typography::english(style, true)}) {
                for (const QString& family : facesOnThisSystem(font.families()))
                    EXPECT_TRUE(QFontDatabase::hasFamily(family) || leftToTheFallback.contains(family))
                        << family.toStdString() << " for " << locale.toString().toStdString();
            }
        }
    }
}

// The faces Qt reached by falling back from the other platform's names are the ones now named:
// every language's name on the first screen is set in the same faces, glyph run by glyph run.
TEST(FacesOnThisSystem, SetsEveryLanguageNameInTheFacesTheFallbackReached)
{
    for (const LearnerLanguageAutonym& entry : LearnerLanguageAutonyms::all()) {
        for (const QFont& style : {sized(14, QFont::DemiBold), sized(22, QFont::Normal)}) {
            const QFont named = Typography(entry.typesetLocale()).sans(style);
            QFont here = named;
            here.setFamilies(facesOnThisSystem(named.families()));
            EXPECT_EQ(runsSetting(entry.autonym, here), runsSetting(entry.autonym, named)) << entry.code.toStdString();
        }
    }
}

} // namespace
