#pragma once

#include "base/shared_completion.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace kelmora {

// Runs the voice step's re-synchronisations one after another in the order asked. A failed run
// never stops the next one: its failure goes to the onError of the run queued right after it.
class VoiceSyncQueue {
public:
    using Run = std::function<QCoro::Task<void>()>;
    using OnError = std::function<void(std::exception_ptr failure)>;

    // Completes (or fails) with the run; the run starts once every earlier one has ended.
    SharedCompletion<void> enqueue(Run run, OnError onError);

private:
    SharedCompletion<void> tail_ = completed();
    static SharedCompletion<void> completed();
};

} // namespace kelmora
