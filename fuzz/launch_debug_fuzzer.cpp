#include "app/screens/conversation/conversation_screen_seeds.h"
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"
#include "base/json.h"
#include "fuzz/fuzzed_file.h"
#include "host/application/command_line.h"
#include "host/e2e_setup_boundary/launch_debug_file.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Any bytes as the file of "--launch-debug=" give no map or the compact text of a JSON object,
// which decodes and encodes again to the same text; the library's readers of the map take any
// object without an exception.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelmora;
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("launch-debug.json"));
    writeFuzzedFile(path, QByteArrayView(data, qsizetype(size)));

    const std::optional<QString> text = host::readLaunchDebugFile(
        host::CommandLine({QStringLiteral("kelmora"), QStringLiteral("--launch-debug=") + path}));
    if (!text)
        return 0;
    const json::Json map = json::decode(text->toUtf8());
    if (!map.is_object() || QString::fromUtf8(json::encode(map)) != *text)
        __builtin_trap();
    (void)conversationScreenSeeds(map);
    (void)onboardingDebugPresentationRequest(map, false);
    (void)onboardingDebugPresentationRequest(map, true);
    (void)freezesQuietMicrophone(map);
    return 0;
}
