#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/texts/app_localizations.h"

#include <memory>

class QObject;

namespace kelmora {

// The texts of a conversation mode, chosen by the goal's member name ("sortThoughts", never the
// wire word "sort_thoughts").
class ConversationModeTexts {
public:
    explicit ConversationModeTexts(std::shared_ptr<const AppLocalizations> localizations);
    static ConversationModeTexts of(const QObject* context);

    QString name(LearnerGoal goal) const;
    QString pillName(LearnerGoal goal) const;
    QString description(LearnerGoal goal) const;

private:
    std::shared_ptr<const AppLocalizations> localizations_;
};

} // namespace kelmora
