#include "app/texts/shared_english_texts.h"
#include "app/texts/shared_english_texts_loader.h"
#include "base/file_error.h"
#include "base/json.h"
#include "base/text.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

template<typename ErrorType>
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ErrorType& error) {
        return error.message();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

struct ParseFailureCase {
    const char* name;
    const char* source;
    const char* message;
};

class ParseFailureTest : public ::testing::TestWithParam<ParseFailureCase> { };

TEST_P(ParseFailureTest, NamesTheFirstBadEntry)
{
    const ParseFailureCase& c = GetParam();
    EXPECT_EQ(messageOf<FormatError>([&] { SharedEnglishTexts::parse(utf8(c.source)); }), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFailureTest,
    ::testing::Values(
        ParseFailureCase{"TopLevelList", R"(["a"])", "shared English texts must be a JSON object"},
        ParseFailureCase{"NoMetadata", R"({"a": "A"})", "shared English text a has no description"},
        ParseFailureCase{"MetadataNotObject", R"({"a": "A", "@a": "about a"})",
                         "shared English text a has no description"},
        ParseFailureCase{"BlankDescription", R"({"a": "A", "@a": {"description": " \t "}})",
                         "shared English text a has no description"},
        ParseFailureCase{"NumericDescription", R"({"a": "A", "@a": {"description": 7}})",
                         "shared English text a has no description"},
        ParseFailureCase{
            "UndeclaredPlaceholder",
            R"({"s": "{american} or {british}", "@s": {"description": "d", "placeholders": {"american": {}}}})",
            "shared English text s: parameters {american, british} differ from placeholders {american}"},
        ParseFailureCase{"ExtraPlaceholder",
                         R"({"s": "plain", "@s": {"description": "d", "placeholders": {"form": {}}}})",
                         "shared English text s: parameters {} differ from placeholders {form}"},
        ParseFailureCase{"FirstBadEntryDecides", R"({"ok": "fine", "@ok": {"description": "d"}, "x": "X", "y": "Y"})",
                         "shared English text x has no description"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedEnglishTextsParseTest, MalformedJsonIsTheReadersOwnFormatError)
{
    EXPECT_THROW(SharedEnglishTexts::parse(utf8(R"({"a": )")), json::ParseError);
    EXPECT_THROW(SharedEnglishTexts::parse(QByteArray("{\"a\": \"\xC3\x28\"}")), json::ParseError);
}

TEST(SharedEnglishTextsParseTest, IgnoresMarkersAndNonTextEntries)
{
    const SharedEnglishTexts texts = SharedEnglishTexts::parse(utf8(R"({
        "@@locale": "en",
        "count": 3,
        "@@x": {"anything": true},
        "correctionFormShown": "Try: {form}",
        "@correctionFormShown": {"description": "shown", "placeholders": {"form": {"type": "String"}}}
    })"));
    EXPECT_EQ(texts.text(SharedText::correctionFormShown, {{QStringLiteral("form"), QStringLiteral("I went.")}}),
              QStringLiteral("Try: I went."));
}

const SharedEnglishTexts lookupTexts = SharedEnglishTexts::parse(utf8(R"({
    "dialectDifferenceSpeechSay": "{american} / {british} / {american}",
    "@dialectDifferenceSpeechSay": {"description": "d", "placeholders": {"british": {}, "american": {}}},
    "correctionFormSpoken": "Say {form}. { form } {} {a-b} {{form}}",
    "@correctionFormSpoken": {"description": "d", "placeholders": {"form": {}}},
    "tutorGreeting.yaoshen.3": "Third",
    "@tutorGreeting.yaoshen.3": {"description": "d"},
    "tutorGreeting.yaoshen.4": "Hello {x}",
    "@tutorGreeting.yaoshen.4": {"description": "d", "placeholders": {"x": {}}}
})"));

TEST(SharedEnglishTextsLookupTest, FillsEveryOccurrenceOnce)
{
    EXPECT_EQ(lookupTexts.text(SharedText::dialectDifferenceSpeechSay,
                               {{QStringLiteral("british"), QStringLiteral("{american}")},
                                {QStringLiteral("american"), QStringLiteral("fall")}}),
              QStringLiteral("fall / {american} / fall"));
    EXPECT_EQ(lookupTexts.text(SharedText::correctionFormSpoken, {{QStringLiteral("form"), QStringLiteral("x")}}),
              QStringLiteral("Say x. { form } {} {a-b} {x}"));
    EXPECT_EQ(lookupTexts.tutorGreeting(u"yaoshen", 3), QStringLiteral("Third"));
}

TEST(SharedEnglishTextsLookupTest, FailuresNameTheKey)
{
    EXPECT_EQ(messageOf<StateError>([] { lookupTexts.text(SharedText::voicePreviewSample); }),
              QStringLiteral("Unknown shared English text: voicePreviewSample"));
    EXPECT_EQ(messageOf<StateError>([] { lookupTexts.tutorGreeting(u"yaoshen", 11); }),
              QStringLiteral("Unknown shared English text: tutorGreeting.yaoshen.11"));
    EXPECT_EQ(messageOf<ArgumentError>([] { lookupTexts.text(SharedText::correctionFormSpoken); }),
              QStringLiteral("Shared English text correctionFormSpoken takes {form}, got ()"));
    EXPECT_EQ(
        messageOf<ArgumentError>([] {
            lookupTexts.text(
                SharedText::dialectDifferenceSpeechSay,
                {{QStringLiteral("american"), QStringLiteral("a")}, {QStringLiteral("uk"), QStringLiteral("b")}});
        }),
        QStringLiteral("Shared English text dialectDifferenceSpeechSay takes {american, british}, got (american, uk)"));
    EXPECT_EQ(messageOf<ArgumentError>([] { lookupTexts.tutorGreeting(u"yaoshen", 4); }),
              QStringLiteral("Shared English text tutorGreeting.yaoshen.4 takes {x}, got ()"));
}

const std::vector<std::string> tutorIds{
    "tobias-ter-hoeven", "britta-rosenkvist-hale", "barnaby-wrexley", "tamsara",
    "aurel-tessing",     "greta-vondale",          "yaoshen",         "harriet-pellow",
    "edwin-teague",      "nora-bellwright",        "jory-fenner",     "mabel-of-quarrendale"};

// The placeholders each text of the asset must take.
QStringList parametersOf(SharedText key)
{
    switch (key) {
    case SharedText::correctionFormShown:
    case SharedText::correctionFormSpoken:
        return {QStringLiteral("form")};
    case SharedText::dialectChangeMarker:
        return {QStringLiteral("previous"), QStringLiteral("current")};
    case SharedText::dialectDifferenceSpeechSay:
    case SharedText::dialectDifferenceSpeechWrite:
        return {QStringLiteral("american"), QStringLiteral("british")};
    case SharedText::profileQuestionName:
        return {QStringLiteral("tutor")};
    case SharedText::trainingOpeningMessage:
        return {QStringLiteral("sentence")};
    default:
        return {};
    }
}

TEST(SharedEnglishTextsAssetTest, HoldsEveryTextWithItsPlaceholders)
{
    loadAppSharedEnglishTexts();
    for (SharedText key : enumMembers<SharedText>()) {
        TextParameters parameters;
        for (const QString& name : parametersOf(key))
            parameters.insertOrAssign(name, QStringLiteral("<%1>").arg(name));
        const QString filled = sharedText(key, parameters);
        EXPECT_FALSE(text::isBlank(filled)) << textForm(key).toStdString();
        for (const QString& name : parametersOf(key))
            EXPECT_TRUE(filled.contains(QStringLiteral("<%1>").arg(name))) << textForm(key).toStdString();
    }
    EXPECT_EQ(textForm(SharedText::voicePreviewSample), QStringLiteral("SharedText.voicePreviewSample"));
}

TEST(SharedEnglishTextsAssetTest, HoldsElevenDistinctGreetingsPerTutor)
{
    loadAppSharedEnglishTexts();
    for (const std::string& id : tutorIds) {
        QStringList greetings;
        for (int index = 0; index <= 10; ++index)
            greetings.append(sharedEnglishTexts().tutorGreeting(QString::fromStdString(id), index));
        greetings.removeDuplicates();
        EXPECT_EQ(greetings.size(), 11) << id;
    }
}

TEST(SharedEnglishTextsAssetTest, TheMarkerNamesTheNewDialectAfterItsLastArrow)
{
    loadAppSharedEnglishTexts();
    const QString marker = sharedText(SharedText::dialectChangeMarker,
                                      {{QStringLiteral("previous"), sharedText(SharedText::dialectNameAmerican)},
                                       {QStringLiteral("current"), sharedText(SharedText::dialectNameBritish)}});
    EXPECT_EQ(text::trim(marker.sliced(marker.lastIndexOf(u'→') + 1)), sharedText(SharedText::dialectNameBritish));
}

class SharedEnglishTextsLoaderTest : public ::testing::Test {
protected:
    void writeAsset(const QByteArray& content)
    {
        ASSERT_TRUE(QDir(bundle_.path()).mkpath(QStringLiteral("assets/texts")));
        QFile file(bundle_.filePath(QStringLiteral("assets/texts/shared_english_texts.arb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir bundle_;
};

TEST_F(SharedEnglishTextsLoaderTest, AMissingAssetFailsTheLoad)
{
    try {
        runCoroutine(loadSharedEnglishTexts(QDir(bundle_.path())));
        ADD_FAILURE() << "the load succeeded";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("file_open_failed"));
        EXPECT_TRUE(error.path().endsWith(QStringLiteral("assets/texts/shared_english_texts.arb")));
    }
}

TEST_F(SharedEnglishTextsLoaderTest, ABadAssetFailsTheLoadWithItsFormatError)
{
    writeAsset(R"({"x": "X"})");
    EXPECT_THROW(runCoroutine(loadSharedEnglishTexts(QDir(bundle_.path()))), FormatError);
}

// Run in a fresh process, where nothing has loaded the texts yet. The child ends with _Exit: it
// reports by its status alone, and what the interrupted program still holds is nobody's leak.
TEST(SharedEnglishTextsDeathTest, ReadingBeforeLoadingIsAStateError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto expectNotLoaded = [](const std::function<void()>& read) {
        const QString message = messageOf<StateError>(read);
        std::_Exit(message
                           == QStringLiteral("Shared English texts have not been loaded (call loadSharedEnglishTexts "
                                             "before starting the root view).")
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(expectNotLoaded([] { sharedEnglishTexts(); }), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(expectNotLoaded([] { sharedText(SharedText::dialectNameAmerican); }), ::testing::ExitedWithCode(0), "");
}

TEST_F(SharedEnglishTextsLoaderTest, LoadingReplacesTheInstalledTexts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeAsset(R"({"dialectNameAmerican": "US English", "@dialectNameAmerican": {"description": "d"}})");
    const QString path = bundle_.path();
    EXPECT_EXIT(
        {
            runCoroutine(loadSharedEnglishTexts(QDir(path)));
            std::_Exit(sharedText(SharedText::dialectNameAmerican) == QStringLiteral("US English") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kelmora::test
