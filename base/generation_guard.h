#pragma once

#include <QtGlobal>

#include <memory>

namespace kelmora {

// Tells a step that resumes after an await whether the run it began in is still the current
// one. advance() begins a new run (and ends the last): every token taken before it goes stale,
// and so does every token once the guard is gone. UI thread only.
class GenerationGuard {
public:
    class Token {
    public:
        bool current() const noexcept
        {
            const std::shared_ptr<const quint64> generation = generation_.lock();
            return generation && *generation == value_;
        }

    private:
        friend class GenerationGuard;
        Token(std::weak_ptr<const quint64> generation, quint64 value)
            : generation_(std::move(generation))
            , value_(value)
        {
        }

        std::weak_ptr<const quint64> generation_;
        quint64 value_;
    };

    // Taken at the start of a step, asked after each of its awaits.
    Token token() const { return Token(generation_, *generation_); }
    void advance() noexcept { ++*generation_; }

private:
    std::shared_ptr<quint64> generation_ = std::make_shared<quint64>(0);
};

} // namespace kelmora
