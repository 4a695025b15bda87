#pragma once

#include "base/errors.h"

namespace kelmora {

// Model work refused while today's daily limit blocks. Text form: "DailyLimitBlockedException".
class DailyLimitBlockedException : public Error {
public:
    DailyLimitBlockedException();
};

} // namespace kelmora
