#include "base/json.h"
#include "fuzz/fuzzed_file.h"
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"
#include "host/e2e_setup_boundary/setup_e2e_profile.h"
#include "tests/support/virtual_clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

using namespace kelmora;
using namespace kelmora::test;

// A profile named by any text is the one whose raw value is that very text.
void readProfileName(const QString& name)
{
    const std::optional<host::SetupE2EProfile> profile = host::setupE2EProfileNamed(name);
    if (!profile)
        return;
    if (host::rawValueOf(*profile) != name)
        __builtin_trap();
    (void)host::speechChannelServerOf(*profile);
    (void)host::scriptedTranscriptOf(*profile);
}

// Taking the pending recovery out of any file leaves none of its keys behind: the file is gone,
// left as it was (not an object of texts), or an object of the other texts.
void readDebugState(const QByteArray& content)
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(host::SetupE2EDebugState::fileName);
    writeFuzzedFile(path, content);

    const host::SetupE2EDebugState state(path, std::make_shared<VirtualClock>());
    if (const auto recovery = state.takePendingRecovery(); recovery && recovery->profile.isNull())
        __builtin_trap();
    if (!QFile::exists(path))
        return;
    for (const QString& key : {host::SetupE2EDebugState::profileKey, host::SetupE2EDebugState::accessibilityKey,
                               host::SetupE2EDebugState::writtenAtKey}) {
        if (state.take(key))
            __builtin_trap();
    }
}

} // namespace

// The first byte chooses what the rest is: a profile's name on the command line, or the
// content of "e2e-debug-state.json".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0)
        readProfileName(QString::fromUtf8(rest));
    else
        readDebugState(rest);
    return 0;
}
