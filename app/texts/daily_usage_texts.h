#pragma once

#include "app/texts/app_localizations.h"

#include <memory>
#include <optional>

class QObject;

namespace kelmora {

// What the daily usage texts read of the remaining time: the DailyRemainingKind's member name
// ("exhausted", "lessThanMinute", "minutes", "hours", "hoursAndMinutes") with hours and minutes.
struct DailyRemainingTime {
    QString kind;
    qint64 hours = 0;
    qint64 minutes = 0;
};

// What the daily usage texts read of today's usage view: the remaining time to show, or nothing
// while the indicator is hidden.
class DailyRemainingSource {
public:
    virtual ~DailyRemainingSource() = default;
    virtual std::optional<DailyRemainingTime> remaining() const = 0;
};

// The wording of the daily conversation limit in the UI language.
class DailyUsageTexts {
public:
    explicit DailyUsageTexts(std::shared_ptr<const AppLocalizations> localizations);
    static DailyUsageTexts of(const QObject* context);

    // The announcement for 10 minutes left.
    QString lowTimeAnnouncement() const;

    // Nothing while the view shows no remaining time.
    std::optional<QString> text(const DailyRemainingSource& view) const;
    std::optional<QString> accessibility(const DailyRemainingSource& view) const;
    QString textOf(const DailyRemainingTime& remaining) const;
    QString accessibilityOf(const DailyRemainingTime& remaining) const;

private:
    std::shared_ptr<const AppLocalizations> localizations_;
};

} // namespace kelmora
