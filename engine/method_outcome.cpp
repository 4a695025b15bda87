#include "engine/method_outcome.h"

#include <ostream>

namespace kelmora::engine {

void PrintTo(const MethodOutcome& outcome, std::ostream* out)
{
    switch (outcome.kind()) {
    case MethodOutcome::Kind::success:
        *out << "success " << outcome.value().toDebugString().toStdString();
        return;
    case MethodOutcome::Kind::error:
        *out << "error " << outcome.error()->what();
        return;
    case MethodOutcome::Kind::notImplemented:
        *out << "not implemented";
        return;
    }
}

} // namespace kelmora::engine
