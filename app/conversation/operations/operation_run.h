#pragma once

#include "app/conversation/client/llm_operation_boundary.h"
#include "app/conversation/operations/model_operation_services.h"

namespace kelmora {

// One run of a client operation through a boundary on the services' clock: the standard policy
// and the services' attempt recorder unless the run names others.
template<typename T>
QCoro::Task<LlmOperationState<T>> runModelOperation(const ModelOperationServices& services, LlmRun<T> run)
{
    LlmOperationBoundary boundary(services.clock);
    auto running = boundary.run(std::move(run));
    co_return co_await std::move(running);
}

// A failed run's error when it is a LanguageModelException, else one of `fallbackCode`.
LanguageModelException languageModelFailureOf(std::exception_ptr error, const QString& fallbackCode);

} // namespace kelmora
