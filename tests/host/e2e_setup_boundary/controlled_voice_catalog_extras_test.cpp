/*
 * Checks how a gate file that holds a JSON voice list changes the voices of a wrapped system
 * catalogue. A bare list adds its valid entries after the system voices, an object with a "voices"
 * list replaces them, and the other contents tried here leave them as they are. Two tests write
 * the file and ask ControlledVoiceCatalogExtras directly. The last goes through the installed
 * host, where a rewrite of the file must also send a change event.
 */
#include "host/e2e_setup_boundary/controlled_voice_catalog_extras.h"
#include "host/system_voice_catalog/system_voice_catalog_bridge.h"
#include "tests/host/e2e_setup_boundary/e2e_boundary_fixture.h"
#include "tests/support/wait_until.h"

namespace kelmora::host {
namespace {

using namespace kelmora::test;

using platform::InstalledVoice;
using platform::InstalledVoiceGender;
using platform::InstalledVoiceQuality;

const InstalledVoice systemVoice{.identifier = "system",
                                 .name = "System",
                                 .language = "en-US",
                                 .gender = InstalledVoiceGender::male,
                                 .quality = InstalledVoiceQuality::standard};

struct VoiceListCase {
    const char* content; // nullptr: no file
    // The voices expected, in order; an empty list means that even the system voice is gone.
    std::vector<const char*> identifiers;
};

class ControlledVoiceListTest : public ::testing::TestWithParam<VoiceListCase> { };

TEST_P(ControlledVoiceListTest, AddsOrReplacesTheSystemVoicesAndDropsMalformedEntries)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("gate");
    // The file object lives only in this block, so its buffered bytes are on disk before the
    // catalogue reads the path.
    if (GetParam().content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    auto system = std::make_shared<platform::ScriptedVoiceCatalog>();
    system->setVoices({systemVoice});
    const ControlledVoiceCatalogExtras extras(path, system);
    std::vector<QString> identifiers;
    for (const InstalledVoice& voice : extras.speechVoices())
        identifiers.push_back(voice.identifier);
    std::vector<QString> expected(GetParam().identifiers.begin(), GetParam().identifiers.end());
    EXPECT_EQ(identifiers, expected);
}

// An entry that is no object, here the 5, voids the whole list, while a malformed object drops
// only itself. In the list of five, b falls for its French locale, c for the capital in "Female"
// and d for its empty id, which leaves system, a, e. An empty list under "voices" is valid and
// leaves no voice at all.
INSTANTIATE_TEST_SUITE_P(
    Files, ControlledVoiceListTest,
    ::testing::Values(
        VoiceListCase{nullptr, {"system"}}, VoiceListCase{"not json", {"system"}}, VoiceListCase{"[]", {"system"}},
        VoiceListCase{R"({"voices": []})", {}}, VoiceListCase{R"({"other": []})", {"system"}},
        VoiceListCase{R"([{"id": "a", "name": "A", "locale": "en-GB", "gender": "male"}, 5])", {"system"}},
        VoiceListCase{R"([{"id": "a", "name": "A", "locale": "en_GB", "gender": "female", "quality": "Premium"},
                          {"id": "b", "name": "B", "locale": "fr-FR", "gender": "male"},
                          {"id": "c", "name": "C", "locale": "en-US", "gender": "Female"},
                          {"id": "", "name": "D", "locale": "en-US", "gender": "male"},
                          {"id": "e", "name": "E", "locale": "en-AU", "gender": "male", "quality": "enhanced"}])",
                      {"system", "a", "e"}},
        VoiceListCase{R"({"voices": [{"id": "r", "name": "R", "locale": "en-IE", "gender": "male"}]})", {"r"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ControlledVoiceListEntries, NormaliseLocaleAndQualityLikeSystemVoices)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("gate");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"voices": [{"id": "a", "name": "A", "locale": "en_GB", "gender": "female", "quality": "Premium"},
                              {"id": "p", "name": "P", "locale": "en-US", "gender": "male", "quality": "premium"}]})");
    // Closed by hand because the file object outlives the read below, and unflushed bytes would
    // not be seen.
    file.close();
    const ControlledVoiceCatalogExtras extras(path, std::make_shared<platform::ScriptedVoiceCatalog>());
    const QList<InstalledVoice> voices = extras.speechVoices();
    ASSERT_EQ(voices.size(), 2);
    // The underscore of en_GB becomes a hyphen, but "Premium" with a capital is not taken for
    // premium and counts as standard.
    EXPECT_EQ(voices[0],
              (InstalledVoice{.identifier = "a",
                              .name = "A",
                              .language = "en-GB",
                              .gender = InstalledVoiceGender::female,
                              .quality = InstalledVoiceQuality::standard}));
    EXPECT_EQ(voices[1].quality, InstalledVoiceQuality::premium);
    EXPECT_EQ(extras.voiceWithIdentifier("p"), voices[1]);
}

class VoiceCatalogProfileTest : public E2EBoundaryTest { };

TEST_F(VoiceCatalogProfileTest, TheCatalogueReadsTheGateAsItsVoiceListAndReportsItsChanges)
{
    const QString gate = file(QStringLiteral("voices.json"));
    // An empty bare list adds nothing, so the system voice stays until the rewrite below replaces
    // it.
    writeFile(gate, "[]");
    platform.voiceCatalog->setVoices({systemVoice});
    installProfile(QStringLiteral("voice-catalog-controlled"), {QStringLiteral("--e2e-stt-gate=") + gate});
    const auto changes = listen(SystemVoiceCatalogBridge::changesChannelName);
    writeFile(gate, R"({"voices": [{"id": "r", "name": "R", "locale": "en-IE", "gender": "male"}]})");
    // Events are pumped in each round, since the change need not be reported by the time the write
    // returns.
    ASSERT_TRUE(waitUntil([&] {
        runPendingEvents();
        return !changes->events.empty();
    }));
    const engine::ChannelValue voices
        = call(SystemVoiceCatalogBridge::channelName, QStringLiteral("refreshInstalledVoices"),
               engine::ChannelValue("manualRefresh"));
    ASSERT_EQ(voices.toList().size(), 1);
    EXPECT_EQ(voices.toList()[0].value("id"), "r");
}

} // namespace
} // namespace kelmora::host
