#include "app/texts/conversation_mode_texts.h"

#include "base/enum_names.h"

namespace kelmora {

ConversationModeTexts::ConversationModeTexts(std::shared_ptr<const AppLocalizations> localizations)
    : localizations_(std::move(localizations))
{
}

ConversationModeTexts ConversationModeTexts::of(const QObject* context)
{
    return ConversationModeTexts(AppLocalizations::of(context));
}

QString ConversationModeTexts::name(LearnerGoal goal) const
{
    return localizations_->conversationModeName(memberName(goal));
}

QString ConversationModeTexts::pillName(LearnerGoal goal) const
{
    return localizations_->conversationModePillName(memberName(goal));
}

QString ConversationModeTexts::description(LearnerGoal goal) const
{
    return localizations_->conversationModeDescription(memberName(goal));
}

} // namespace kelmora
