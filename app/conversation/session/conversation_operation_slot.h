#pragma once

#include "base/errors.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>

namespace kelmora {

// The one operation a session runs at a time (a turn, a dictation start or stop). Starting
// refuses while another runs unless the caller takes over; an operation that ends empties the
// slot only if it still holds it. The owner must outlive the operations it runs.
class ConversationOperationSlot {
public:
    bool isOccupied() const noexcept { return occupant_.has_value(); }
    // Completes when the occupying operation has ended, however it ended.
    std::optional<SharedCompletion<void>> occupant() const
    {
        return occupant_ ? std::optional(occupant_->ended) : std::nullopt;
    }
    void clear() noexcept { occupant_.reset(); }

    // Runs the body as the slot's operation, replacing an occupant only when `takeOver`.
    template<typename Body>
    auto run(Body body, bool takeOver) -> std::invoke_result_t<Body&>
    {
        if (occupant_ && !takeOver)
            throw StateError(QStringLiteral("A conversation operation is already active."));
        const quint64 id = ++lastId_;
        const SharedCompletion<void> ended;
        occupant_ = Occupant{id, ended};
        return finishing(body(), id, ended);
    }

private:
    struct Occupant {
        quint64 id = 0;
        SharedCompletion<void> ended;
    };

    template<typename T>
    QCoro::Task<T> finishing(QCoro::Task<T> operation, quint64 id, SharedCompletion<void> ended)
    {
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(operation);
                value.emplace(true);
            } else {
                value.emplace(co_await std::move(operation));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (occupant_ && occupant_->id == id)
            occupant_.reset();
        ended.complete();
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            co_return std::move(*value);
    }

    std::optional<Occupant> occupant_;
    quint64 lastId_ = 0;
};

} // namespace kelmora
