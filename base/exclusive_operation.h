#pragma once

#include <QtGlobal>

namespace kelmora {

// One operation at a time, each run marked by a token: the slot is busy for the whole run, and
// a run stays current until a newer one begins or advance() is called (a dispose, for example).
// The slot must outlive its runs. UI thread only.
class ExclusiveOperation {
public:
    // Busy from begin() until destroyed.
    class Run {
    public:
        explicit Run(ExclusiveOperation& slot)
            : slot_(slot)
            , token_(++slot.generation_)
        {
            slot.active_ = true;
        }
        ~Run() { slot_.active_ = false; }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        quint64 token() const noexcept { return token_; }

    private:
        ExclusiveOperation& slot_;
        quint64 token_;
    };

    bool isActive() const noexcept { return active_; }
    bool isCurrent(quint64 token) const noexcept { return generation_ == token; }
    // Makes every run begun so far stale.
    void advance() noexcept { ++generation_; }

private:
    bool active_ = false;
    quint64 generation_ = 0;
};

} // namespace kelmora
