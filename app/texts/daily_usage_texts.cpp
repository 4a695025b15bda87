#include "app/texts/daily_usage_texts.h"

namespace kelmora {

DailyUsageTexts::DailyUsageTexts(std::shared_ptr<const AppLocalizations> localizations)
    : localizations_(std::move(localizations))
{
}

DailyUsageTexts DailyUsageTexts::of(const QObject* context)
{
    return DailyUsageTexts(AppLocalizations::of(context));
}

QString DailyUsageTexts::lowTimeAnnouncement() const
{
    return localizations_->dailyLowTimeAnnouncement(10);
}

std::optional<QString> DailyUsageTexts::text(const DailyRemainingSource& view) const
{
    const std::optional<DailyRemainingTime> remaining = view.remaining();
    return remaining ? std::optional<QString>(textOf(*remaining)) : std::nullopt;
}

std::optional<QString> DailyUsageTexts::accessibility(const DailyRemainingSource& view) const
{
    const std::optional<DailyRemainingTime> remaining = view.remaining();
    return remaining ? std::optional<QString>(accessibilityOf(*remaining)) : std::nullopt;
}

QString DailyUsageTexts::textOf(const DailyRemainingTime& remaining) const
{
    return localizations_->dailyRemainingText(remaining.hours, remaining.kind, remaining.minutes);
}

QString DailyUsageTexts::accessibilityOf(const DailyRemainingTime& remaining) const
{
    return localizations_->dailyRemainingAccessibility(remaining.hours, remaining.kind, remaining.minutes);
}

} // namespace kelmora
