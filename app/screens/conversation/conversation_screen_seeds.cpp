/*
 * Turns the launch debug map into typed seeds, then writes those seeds into a screen's fields and
 * drafts so that it opens in a chosen state. Parsing is lenient: an absent, mistyped or unknown
 * value falls back to a default instead of failing. Applying is order dependent, since later seeds
 * overwrite the session state and drafts set by earlier ones. The daily limit seeds are parsed
 * here but not applied with the rest.
 */
#include "app/screens/conversation/conversation_screen_seeds.h"

#include "app/core/state/stored_configuration.h"
#include "app/screens/conversation/composer_draft.h"
#include "base/errors.h"
#include "base/text.h"

namespace kelmora {
namespace {

// Keys carry the screen's prefix, so "voiceName" is looked up as "ConversationScreen.voiceName".
// The result points into the map, which must outlive it; null means no object or no such key.
const json::Json* valueAt(const json::Json& map, const char* name)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(std::string("ConversationScreen.") + name);
    return found == map.end() ? nullptr : &*found;
}

// Only a JSON boolean counts: the string "true" and the number 1 both read as false.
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

// Names match exactly, including case. An absent name equals none of them and so ends as no
// quality, like an unknown one.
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
    // A blank name counts as absent; any other loses its outer spaces, so " Anna " becomes "Anna".
    if (const std::optional<QString> voiceName = textAt(launchDebug, "voiceName");
        voiceName && !text::isBlank(*voiceName))
        seeds.voiceName = text::trim(*voiceName);
    seeds.voiceQuality = voiceQualityOf(textAt(launchDebug, "voiceQuality"));
    seeds.composerMode = composerModeOf(textAt(launchDebug, "_composerMode"));
    seeds.composerDraft = textAt(launchDebug, "composerDraft");
    // Presence of the seed is what requests the waiting state, so a missing transcript becomes an
    // empty text rather than no seed.
    if (isTrue(launchDebug, "waitingForTutor"))
        seeds.waitingForTutor = textAt(launchDebug, "pendingReplyTranscript").value_or(QString());
    seeds.replyTranslationLoading = isTrue(launchDebug, "replyTranslationLoading");
    seeds.replyTranslationError = isTrue(launchDebug, "replyTranslationError");
    if (textAt(launchDebug, "presentation") == QStringLiteral("tutorReplyError"))
        seeds.tutorReplyError
            = SeededFailedTurn{text::trim(textAt(launchDebug, "tutorReplyErrorTranscript").value_or(QString()))};
    seeds.profileEdit = profileEditOf(textAt(launchDebug, "_profileEdit"));
    const std::optional<QString> inputError = textAt(launchDebug, "profileInputError");
    // The error counts only for the field being edited: "level" is dropped while the name is
    // edited. The check against none matters because an unknown error name also reads as none and
    // would match a closed edit.
    seeds.profileInputError
        = seeds.profileEdit != ProfileEdit::none && inputError && profileEditOf(inputError) == seeds.profileEdit;
    // Fractions and quoted numbers are ignored.
    if (const json::Json* seconds = valueAt(launchDebug, "dailyRemainingSeconds");
        seconds && seconds->is_number_integer())
        seeds.dailyRemainingSeconds = seconds->get<qint64>();
    if (const std::optional<QString> scope = textAt(launchDebug, "dailyLimitScope"))
        seeds.dailyLimitScope = limitScopeOf(*scope);
    return seeds;
}

// Meant for a fresh screen, as flags and modes are overwritten even where nothing was seeded.
// Drafts change only when a seed calls for it.
void applyConversationScreenSeeds(const ConversationScreenSeeds& seeds, const ApplicationStateStore& store,
                                  ConversationScreenSeedTargets targets)
{
    ConversationScreenFields& fields = targets.fields;
    fields.profileOpen = seeds.profileOpen;
    fields.dialectOpen = seeds.dialectOpen;
    fields.uiLanguageMenuOpen = seeds.uiLanguageMenuOpen;
    fields.clearOpen = seeds.clearOpen;
    fields.modeMenuOpen = seeds.modeMenuOpen;
    fields.seeded.voiceName = seeds.voiceName;
    fields.seeded.voiceQuality = seeds.voiceQuality;
    fields.composerMode = seeds.composerMode;
    if (seeds.composerDraft)
        targets.messageDraft.setTextWithCaretAtEnd(*seeds.composerDraft);
    if (seeds.waitingForTutor) {
        fields.seeded.frozenWaiting = true;
        fields.sessionState = ConversationState{.status = ConversationStatus::waiting, .text = *seeds.waitingForTutor};
    }
    fields.seeded.replyTranslationLoading = seeds.replyTranslationLoading;
    fields.seeded.replyTranslationError = seeds.replyTranslationError;
    // Comes after the waiting seed, so with both present the session ends up failed. The failed
    // text likewise replaces a seeded composer draft.
    if (seeds.tutorReplyError) {
        // The failure is a plain StateError, not a TutorReplyFailure, so the history shows the
        // default failure class.
        fields.sessionState = ConversationState{
            .status = ConversationStatus::failed,
            .text = seeds.tutorReplyError->text,
            .failure = std::make_exception_ptr(StateError(QStringLiteral("tutor reply error presentation")))};
        targets.messageDraft.setTextWithCaretAtEnd(seeds.tutorReplyError->text);
    }
    if (seeds.profileEdit != ProfileEdit::none) {
        const std::optional<UserConfiguration> stored = storedConfiguration(store);
        // With no stored configuration or profile, the edit starts from a default profile.
        const UserProfile profile = stored ? stored->userProfile.value_or(UserProfile{}) : UserProfile{};
        fields.profileEdit.edit = seeds.profileEdit;
        if (seeds.profileEdit == ProfileEdit::level)
            fields.profileEdit.selectedLevel = profile.englishLevel;
        // A name edit starts from the stored name, a level edit from an empty draft.
        targets.profileDraft.setTextWithCaretAtEnd(seeds.profileEdit == ProfileEdit::name ? profile.name : QString());
        // During an edit the seeded draft belongs to the profile field. The message draft, filled
        // above from this seed or the failed text, is emptied so the text does not reappear once
        // the edit ends.
        if (seeds.composerDraft) {
            targets.messageDraft.clear();
            targets.profileDraft.setTextWithCaretAtEnd(*seeds.composerDraft);
        }
        // Recorded as pending rather than set as the edit's error, so the composer shows nothing
        // from this step alone.
        if (seeds.profileInputError)
            fields.seeded.pendingProfileInputError = seeds.profileEdit;
    }
}

} // namespace kelmora
