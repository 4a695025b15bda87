#pragma once

#include "app/conversation/client/daily_limit_scope.h"
#include "app/texts/daily_usage_texts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace kelmora {

class Clock;

enum class DailyIndicator { hidden, normal, low, exhausted };

enum class DailyRemainingKind { exhausted, lessThanMinute, minutes, hours, hoursAndMinutes };

template<>
struct EnumNames<DailyIndicator> {
    static constexpr std::string_view type = "DailyIndicator";
    static constexpr std::array<std::string_view, 4> members{"hidden", "normal", "low", "exhausted"};
};
template<>
struct EnumNames<DailyRemainingKind> {
    static constexpr std::string_view type = "DailyRemainingKind";
    static constexpr std::array<std::string_view, 5> members{"exhausted", "lessThanMinute", "minutes", "hours",
                                                             "hoursAndMinutes"};
};

// The remaining time as the screen words it.
struct DailyRemaining {
    DailyRemainingKind kind = DailyRemainingKind::exhausted;
    qint64 hours = 0;
    qint64 minutes = 0;

    static DailyRemaining exhausted() { return {}; }
    // Below 1: less than a minute; else hours and the rest of the minutes.
    static DailyRemaining ofMinutes(qint64 minutes);

    DailyRemainingTime toTextForm() const;
    bool operator==(const DailyRemaining&) const = default;
};

// Today's state of the daily limit; the empty view has neither member.
class DailyUsageView final : public DailyRemainingSource {
public:
    DailyUsageView() = default;
    DailyUsageView(std::optional<DailyLimitScope> scope, std::optional<qint64> remainingSeconds);

    const std::optional<DailyLimitScope>& scope() const noexcept { return scope_; }
    const std::optional<qint64>& remainingSeconds() const noexcept { return remainingSeconds_; }

    // The limit blocks model work while either scope is reached.
    bool blocks() const noexcept { return scope_.has_value(); }
    DailyIndicator indicator() const noexcept;
    // Nothing while the indicator is hidden.
    std::optional<DailyRemaining> dailyRemaining() const;
    std::optional<DailyRemainingTime> remaining() const override;

private:
    std::optional<DailyLimitScope> scope_;
    std::optional<qint64> remainingSeconds_;
};

// Today's daily usage limit for the whole application, fed by the client's answers; it belongs
// to one local day and resets at local midnight. While anybody listens, a timer on the clock
// fires at the next local midnight. Listeners and low-time notices are called synchronously
// inside the call that changed the state. UI thread only.
class DailyUsageLimit final : public QObject, public DailyUsageSink {
    Q_OBJECT
public:
    using Listener = std::function<void()>;
    using ListenerId = quint64;

    // The clock must outlive the limit.
    explicit DailyUsageLimit(Clock& clock, QObject* parent = nullptr);

    // Today's view: empty when the stored state belongs to another day.
    DailyUsageView view() const;

    void remainingSecondsObserved(qint64 seconds, const std::optional<QString>& day) override;
    void limitReached(DailyLimitScope scope) override;
    // Today's state set directly for a controlled capture of the conversation screen; it never
    // gives a low-time notice.
    void seedControlledCapture(std::optional<qint64> seconds, std::optional<DailyLimitScope> scope);

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    bool isMidnightTimerRunning() const noexcept { return midnightTimerRunning_; }

Q_SIGNALS:
    // Once a day, when the remaining time first turns low.
    void lowTimeNotice();

private:
    QString today() const;
    void resetIfNotToday();
    void reset();
    void afterChange();
    void notifyListeners();
    void rescheduleMidnightTimer();

    Clock* clock_;
    std::optional<QString> day_;
    std::optional<qint64> remainingSeconds_;
    std::optional<DailyLimitScope> scope_;
    bool lowNoticeGiven_ = false;
    std::map<ListenerId, Listener> listeners_;
    ListenerId nextListenerId_ = 1;
    bool midnightTimerRunning_ = false;
    quint64 midnightTimerGeneration_ = 0;
};

} // namespace kelmora
