#include "app/screens/conversation/conversation_screen_seeds.h"

#include "base/text.h"

namespace kelmora {
namespace {

const json::Json* valueAt(const json::Json& map, const char* name)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(std::string("ConversationScreen.") + name);
    return found == map.end() ? nullptr : &*found;
}

bool isTrue(const json::Json& map, const char* name)
{
    const json::Json* value = valueAt(map, name);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QString> textAt(const json::Json& map, const char* name)
{
    const json::Json* value = valueAt(map, name);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<VoiceQuality> voiceQualityOf(const std::optional<QString>& name)
{
    if (name == QStringLiteral("premium"))
        return VoiceQuality::premium;
    if (name == QStringLiteral("enhanced"))
        return VoiceQuality::enhanced;
    if (name == QStringLiteral("basic"))
        return VoiceQuality::basic;
    return std::nullopt;
}

ComposerMode composerModeOf(const std::optional<QString>& name)
{
    if (name == QStringLiteral("recording"))
        return ComposerMode::recording;
    if (name == QStringLiteral("processing"))
        return ComposerMode::processing;
    if (name == QStringLiteral("transcribed"))
        return ComposerMode::transcribed;
    return ComposerMode::idle;
}

ProfileEdit profileEditOf(const std::optional<QString>& name)
{
    if (name == QStringLiteral("name"))
        return ProfileEdit::name;
    if (name == QStringLiteral("level"))
        return ProfileEdit::level;
    return ProfileEdit::none;
}

std::optional<DailyLimitScope> limitScopeOf(const QString& name)
{
    if (name == QStringLiteral("device"))
        return DailyLimitScope::device;
    if (name == QStringLiteral("service"))
        return DailyLimitScope::service;
    return std::nullopt;
}

} // namespace

ConversationScreenSeeds conversationScreenSeeds(const json::Json& launchDebug)
{
    ConversationScreenSeeds seeds;
    seeds.profileOpen = isTrue(launchDebug, "_profileOpen");
    seeds.dialectOpen = isTrue(launchDebug, "_dialectOpen");
    seeds.uiLanguageMenuOpen = isTrue(launchDebug, "_uiLanguageMenuOpen");
    seeds.clearOpen = isTrue(launchDebug, "_clearOpen");
    seeds.modeMenuOpen = isTrue(launchDebug, "_modeMenuOpen");
    if (const std::optional<QString> voiceName = textAt(launchDebug, "voiceName");
        voiceName && !text::isBlank(*voiceName))
        seeds.voiceName = text::trim(*voiceName);
    seeds.voiceQuality = voiceQualityOf(textAt(launchDebug, "voiceQuality"));
    seeds.composerMode = composerModeOf(textAt(launchDebug, "_composerMode"));
    seeds.composerDraft = textAt(launchDebug, "composerDraft");
    if (isTrue(launchDebug, "waitingForTutor"))
        seeds.waitingForTutor = textAt(launchDebug, "pendingReplyTranscript").value_or(QString());
    seeds.replyTranslationLoading = isTrue(launchDebug, "replyTranslationLoading");
    seeds.replyTranslationError = isTrue(launchDebug, "replyTranslationError");
    if (textAt(launchDebug, "presentation") == QStringLiteral("tutorReplyError"))
        seeds.tutorReplyError
            = SeededFailedTurn{text::trim(textAt(launchDebug, "tutorReplyErrorTranscript").value_or(QString()))};
    seeds.profileEdit = profileEditOf(textAt(launchDebug, "_profileEdit"));
    const std::optional<QString> inputError = textAt(launchDebug, "profileInputError");
    seeds.profileInputError
        = seeds.profileEdit != ProfileEdit::none && inputError && profileEditOf(inputError) == seeds.profileEdit;
    if (const json::Json* seconds = valueAt(launchDebug, "dailyRemainingSeconds");
        seconds && seconds->is_number_integer())
        seeds.dailyRemainingSeconds = seconds->get<qint64>();
    if (const std::optional<QString> scope = textAt(launchDebug, "dailyLimitScope"))
        seeds.dailyLimitScope = limitScopeOf(*scope);
    return seeds;
}

} // namespace kelmora
