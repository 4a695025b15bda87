/*
 * These tests send language requests over the channel and check the answers against the scripted
 * user defaults. A saved tag takes the place of the system list as the preferred languages, and
 * the system list is the fallback when nothing is saved or the saved list can't be read. Malformed
 * or failed saves have to leave the stored value as it was.
 */
#include "host/ui_language/ui_language_bridge.h"
#include "tests/support/host_channels_fixture.h"

namespace kelmora::host {
namespace {

class UiLanguageBridgeTest : public HostChannelsTest {
protected:
    // The bridge is installed before a test sets any languages, so the answers also show that it
    // reads the defaults at each call and keeps no early copy.
    void SetUp() override { install(); }
    const QString channel = UiLanguageBridge::channelName;
};

TEST_F(UiLanguageBridgeTest, SystemLanguagesAreAnsweredInOrder)
{
    // Without system languages the answer is an empty list, not a null value.
    EXPECT_EQ(call(channel, QStringLiteral("systemLanguages")), engine::ChannelValue(engine::ChannelList{}));
    platform.userDefaults->setSystemLanguages(
        {QStringLiteral("de-AT"), QStringLiteral("zh-Hant-TW"), QStringLiteral("en")});
    EXPECT_EQ(call(channel, QStringLiteral("systemLanguages"), engine::ChannelValue("ignored")),
              engine::ChannelValue(engine::ChannelList{"de-AT", "zh-Hant-TW", "en"}));
}

TEST_F(UiLanguageBridgeTest, PreferredLanguagesAreTheSystemListUntilATagIsSavedAndThatTagAfterwards)
{
    EXPECT_EQ(call(channel, QStringLiteral("preferredLanguages")), engine::ChannelValue(engine::ChannelList{}));
    platform.userDefaults->setSystemLanguages({QStringLiteral("pl-PL"), QStringLiteral("en-GB")});
    EXPECT_EQ(call(channel, QStringLiteral("preferredLanguages")),
              engine::ChannelValue(engine::ChannelList{"pl-PL", "en-GB"}));

    EXPECT_EQ(call(channel, QStringLiteral("savePreferredLanguage"), engine::ChannelValue{{"tag", "pt-BR"}}),
              engine::ChannelValue());

    // A single tag is stored as a list of one, which replaces the preferred list as a whole. The
    // system languages stay visible through their own method.
    EXPECT_EQ(platform.userDefaults->savedApplicationLanguages(), QStringList{QStringLiteral("pt-BR")});
    EXPECT_EQ(call(channel, QStringLiteral("preferredLanguages")), engine::ChannelValue(engine::ChannelList{"pt-BR"}));
    EXPECT_EQ(call(channel, QStringLiteral("systemLanguages")),
              engine::ChannelValue(engine::ChannelList{"pl-PL", "en-GB"}));
}

TEST_F(UiLanguageBridgeTest, AnUnreadableSavedListAnswersTheSystemList)
{
    platform.userDefaults->setSystemLanguages({QStringLiteral("fr-CA")});
    // A saved list exists, so it is the read failure and not a missing value that leads to the
    // system list. The caller sees no error.
    platform.userDefaults->setApplicationLanguages(QStringList{QStringLiteral("de")});
    platform.userDefaults->setReadFailure(QStringLiteral("settings folder vanished"));
    EXPECT_EQ(call(channel, QStringLiteral("preferredLanguages")), engine::ChannelValue(engine::ChannelList{"fr-CA"}));
}

TEST_F(UiLanguageBridgeTest, AnyNonEmptyTagIsSavedUnchanged)
{
    // Only emptiness is checked: a single space is stored untrimmed and text that is no language
    // tag passes. The extra key is ignored.
    for (const char* tag : {" ", "not a tag", "zh-Hant"}) {
        EXPECT_EQ(
            call(channel, QStringLiteral("savePreferredLanguage"), engine::ChannelValue{{"tag", tag}, {"extra", 1}}),
            engine::ChannelValue());
        EXPECT_EQ(platform.userDefaults->savedApplicationLanguages(), QStringList{QString::fromUtf8(tag)});
    }
}

TEST_F(UiLanguageBridgeTest, AMalformedSaveAnswersInvalidLanguageAndStoresNothing)
{
    // None of these has non-empty text under "tag": the argument is missing or not a map, the key
    // is a different one, or its value is empty or of another type. They all get the same error.
    const engine::ChannelValue malformed[] = {
        engine::ChannelValue(),
        engine::ChannelValue("pl"),
        engine::ChannelValue(engine::ChannelList{"pl"}),
        engine::ChannelValue{{"language", "pl"}},
        engine::ChannelValue{{"tag", ""}},
        engine::ChannelValue{{"tag", 5}},
        engine::ChannelValue{{"tag", nullptr}},
        engine::ChannelValue{{"tag", engine::ChannelList{"pl"}}},
    };
    for (const auto& arguments : malformed)
        EXPECT_EQ(callError(channel, QStringLiteral("savePreferredLanguage"), arguments),
                  engine::ChannelError(QStringLiteral("invalid_language")))
            << arguments.toDebugString().toStdString();
    // No value at all is expected here, which is different from a saved empty list.
    EXPECT_EQ(platform.userDefaults->savedApplicationLanguages(), std::nullopt);
}

TEST_F(UiLanguageBridgeTest, ASaveThatCannotBeKeptIsReportedAndChangesNothing)
{
    // An earlier choice is stored first, so that the last check can tell an unchanged value from a
    // lost one.
    platform.userDefaults->setApplicationLanguages(QStringList{QStringLiteral("de")});
    platform.userDefaults->setSaveFailure(QStringLiteral("disk full"));

    EXPECT_EQ(callError(channel, QStringLiteral("savePreferredLanguage"), engine::ChannelValue{{"tag", "pl"}}),
              engine::ChannelError(QStringLiteral("ui_language_save_failed")));
    EXPECT_EQ(call(channel, QStringLiteral("preferredLanguages")), engine::ChannelValue(engine::ChannelList{"de"}));
}

TEST_F(UiLanguageBridgeTest, OtherMethodsAreNotImplemented)
{
    // A singular form and a capital letter are enough to miss, so method names have to match
    // exactly.
    EXPECT_TRUE(isUnhandled(channel, QStringLiteral("preferredLanguage")));
    EXPECT_TRUE(isUnhandled(channel, QStringLiteral("SystemLanguages")));
}

} // namespace
} // namespace kelmora::host
