#include "app/texts/conversation_mode_texts.h"

namespace kelmora {

ConversationModeTexts::ConversationModeTexts(std::shared_ptr<const AppLocalizations> localizations)
    : localizations_(std::move(localizations))
{
}

ConversationModeTexts ConversationModeTexts::of(const QObject* context)
{
    return ConversationModeTexts(AppLocalizations::of(context));
}

QString ConversationModeTexts::name(const QString& goal) const
{
    return localizations_->conversationModeName(goal);
}

QString ConversationModeTexts::pillName(const QString& goal) const
{
    return localizations_->conversationModePillName(goal);
}

QString ConversationModeTexts::description(const QString& goal) const
{
    return localizations_->conversationModeDescription(goal);
}

} // namespace kelmora
