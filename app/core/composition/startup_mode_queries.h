#pragma once

#include "app/components/foundation/ui_environment.h"
#include "app/core/state/persistent_data_mode.h"
#include "base/json.h"

#include <QCoro/QCoroTask>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

// The host's answers on the diagnostics channel that decide how the process runs.

// "fixed" only for the exact answer "fixed"; any other answer, a channel error or no handler is
// the ordinary window. Other failures propagate.
QCoro::Task<ui::ProductWindowMode> resolveProductWindowMode(engine::Messenger& messenger);

// No answer is the default file; a text goes through parsePersistentDataMode; another kind of
// answer is a FormatError. Channel errors (a repeated switch) and a missing handler propagate.
QCoro::Task<PersistentDataMode> resolvePersistentDataMode(engine::Messenger& messenger);

// True only for the answer true; no answer, a channel error or no handler is false.
QCoro::Task<bool> resolveE2EAccessibilityMode(engine::Messenger& messenger);

// The launch-debug map of an automated visual capture: the answer when it is the text of a JSON
// object. No answer, a channel error, no handler or any other answer is none (and is logged
// unless it is no answer): a capture that cannot be set up never stops the start.
QCoro::Task<std::optional<json::Json>> resolveLaunchDebug(engine::Messenger& messenger);

} // namespace kelmora
