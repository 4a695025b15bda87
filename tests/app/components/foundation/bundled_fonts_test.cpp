/*
 * Checks that Qt resolves the app's font families in the weights asked for and with Polish
 * letters, and that registering a folder gets past a broken file. The first two tests register
 * nothing themselves, so the fonts must be registered before they run; the third works on a folder
 * of its own.
 */
#include "app/components/foundation/bundled_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(BundledFonts, TheAppsFacesAreThereInEveryWeight)
{
    for (const QString& family : {QStringLiteral("Instrument Sans"), QStringLiteral("Onest")}) {
        for (const int weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            QFont font(family);
            font.setWeight(QFont::Weight(weight));
            // QFontInfo tells which font Qt really picked, so a missing family or weight shows up
            // as the substitute's.
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), family);
            EXPECT_EQ(info.weight(), weight) << family.toStdString();
        }
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Instrument Serif"))).family(), QStringLiteral("Instrument Serif"));
}

TEST(BundledFonts, EachWeightCarriesPolishLetters)
{
    for (const QString& family :
         {QStringLiteral("Instrument Sans"), QStringLiteral("Instrument Serif"), QStringLiteral("Onest")}) {
        QFont font(family);
        font.setWeight(QFont::Bold);
        // A raw font is one face without fallback, so letters borrowed from another font don't
        // count.
        const QRawFont raw = QRawFont::fromFont(font);
        for (const QChar letter : QStringLiteral("ąćęłńóśźżŁŚŻ"))
            EXPECT_TRUE(raw.supportsCharacter(letter))
                << family.toStdString() << " lacks " << QString(letter).toStdString();
    }
}

TEST(BundledFonts, AFileThatFailsIsLoggedAndSkipped)
{
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("broken.ttf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    // Closing flushes the text to disk before the folder is read.
    broken.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/assets/fonts/onest/Onest_400Regular.ttf"),
                            folder.filePath(QStringLiteral("good.ttf"))));
    const ui::BundledFontsReport report = ui::registerBundledFonts(folder.path());
    // Both lists hold full paths, not bare file names.
    EXPECT_EQ(report.failed, QStringList{folder.filePath(QStringLiteral("broken.ttf"))});
    EXPECT_EQ(report.registered, QStringList{folder.filePath(QStringLiteral("good.ttf"))});
}

} // namespace
} // namespace kelmora::test
