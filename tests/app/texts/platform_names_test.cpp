#include "app/texts/compiled_locale_sources.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kelmora;

namespace {

// Names of another desktop platform that a learner here would never find: the computer, its
// system, its settings app and its vendor's services, written in Latin letters in every locale.
// "Mac" is caught with the endings the locales inflect it with (Macu, Macen, Maciin, Mac’te,
// Mac-ul …), and next to letters of other scripts, but not inside words such as "Machen".
const QRegularExpression& otherPlatformName()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![A-Za-z])(Mac(?:u|e|em|en|eden|is[a-z]*|iin|-[a-z]+|[’'][a-z]+)?|macOS|OS X|)"
                       R"(System Settings|System Preferences|Apple|Siri|iCloud)(?![A-Za-z]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QStringList otherPlatformNamesIn(const QString& text)
{
    QStringList found;
    for (auto matches = otherPlatformName().globalMatch(text); matches.hasNext();)
        found.append(matches.next().captured(1));
    return found;
}

TEST(PlatformNames, TheCheckFindsTheOtherPlatformInItsInflectionsOnly)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"The list shows the voices installed on this Mac.", {"Mac"}},
        {"Allow access in macOS System Settings.", {"macOS", "System Settings"}},
        {"Na tym Macu nie ma głosu.", {"Macu"}},
        {"Tähän Maciin ei ole asennettu ääntä. Macissasi ei ole", {"Maciin", "Macissasi"}},
        {"Bu Mac’te ses yok; pe Mac-ul tău; A Maceden", {"Mac’te", "Mac-ul", "Maceden"}},
        {"このMacには声がありません", {"Mac"}},
        {"Mach dir keine Sorgen, Machine learning, macro, iMac-free", {}},
        {"Install a voice with your software manager.", {}},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(otherPlatformNamesIn(QString::fromUtf8(text)), names) << text;
}

TEST(PlatformNames, NoTextOfAnyLocaleNamesAnotherPlatform)
{
    const QDir folder(QString::fromUtf16(compiledLocaleSourcesFolder));
    const QStringList files = folder.entryList({QStringLiteral("*.arb")}, QDir::Files);
    ASSERT_EQ(files.size(), 31);
    QStringList faults;
    for (const QString& file : files) {
        QFile source(folder.filePath(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        const auto document = nlohmann::ordered_json::parse(source.readAll().toStdString());
        for (const auto& [key, value] : document.items()) {
            if (key.starts_with('@') || !value.is_string())
                continue;
            const QStringList names = otherPlatformNamesIn(QString::fromStdString(value.get<std::string>()));
            if (!names.isEmpty())
                faults.append(file + QStringLiteral(": ") + QString::fromStdString(key) + QStringLiteral(": ")
                              + names.join(QStringLiteral(", ")));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
