#pragma once

#include "app/texts/app_localizations.h"

#include <memory>

class QObject;

namespace kelmora {

// The texts of a conversation mode. Each takes the LearnerGoal's member name ("vent", "learn",
// "sortThoughts", "decide", "chat"), not its wire word "sort_thoughts".
class ConversationModeTexts {
public:
    explicit ConversationModeTexts(std::shared_ptr<const AppLocalizations> localizations);
    static ConversationModeTexts of(const QObject* context);

    QString name(const QString& goal) const;
    QString pillName(const QString& goal) const;
    QString description(const QString& goal) const;

private:
    std::shared_ptr<const AppLocalizations> localizations_;
};

} // namespace kelmora
