// The conversation screen's header actions: finish, clear, the voice change, the profile menu and
// the dialect and UI-language menus. Opening one stops the tutor's audio and any dictation.
#include "app/conversation/session/conversation_session.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen_controller.h"
#include "base/detached_task.h"

namespace kelmora {

// In a training conversation this leaves at once; elsewhere it only opens the confirmation, and
// confirmFinish() does the leaving. While the confirmation is open, further requests do nothing.
void ConversationScreenController::requestFinish()
{
    if (!mounted() || fields_.finishOpen)
        return;
    // The cancel below is not waited for, so the composer goes back to idle and the level meter to
    // silent here.
    if (isDictating(fields_.composerMode)) {
        fields_.composerMode = ComposerMode::idle;
        fields_.reading = MicrophoneReading::silent();
        rebuild();
    }
    runDetached(ignoringFailure(session_->cancel()), QStringLiteral("conversation_screen.finish_cancel"));
    if (isTraining()) {
        runGuarded(QStringLiteral("conversation_screen.finish"), exits_.finish);
        return;
    }
    // The profile menu, the dialect menu and the clear confirmation make way for the finish
    // confirmation.
    fields_.profileOpen = false;
    fields_.dialectOpen = false;
    fields_.clearOpen = false;
    fields_.finishOpen = true;
    rebuild();
}

// Leaves only while the confirmation stands open, so a late confirm after cancelFinish() has no
// effect.
void ConversationScreenController::confirmFinish()
{
    if (mounted() && fields_.finishOpen)
        runGuarded(QStringLiteral("conversation_screen.finish"), exits_.finish);
}

void ConversationScreenController::cancelFinish()
{
    fields_.finishOpen = false;
    rebuild();
}

// QCoro tasks start at once, so the composer is already reset when a caller that detaches this
// task reaches its next line; only the session's cancelling may still be running then.
QCoro::Task<void> ConversationScreenController::interruptAudioForHeaderAction()
{
    if (isDictating(fields_.composerMode) && mounted()) {
        fields_.composerMode = ComposerMode::idle;
        fields_.reading = MicrophoneReading::silent();
        rebuild();
    }
    // The local share keeps the session alive until the cancel ends, even if the controller goes
    // first.
    const std::shared_ptr<ConversationSession> session = session_;
    co_await ignoringFailure(session->cancel());
}

// The audio is interrupted on closing as well as on opening.
void ConversationScreenController::toggleClearAfterInterrupt()
{
    if (!mounted())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = false;
    fields_.clearOpen = !fields_.clearOpen;
    rebuild();
}

void ConversationScreenController::closeClearConfirmation()
{
    fields_.clearOpen = false;
    rebuild();
}

void ConversationScreenController::confirmClear()
{
    if (!mounted())
        return;
    fields_.clearOpen = false;
    fields_.modeMenuOpen = false;
    // A pending mode or topic message belongs to the conversation about to be cleared.
    fields_.pendingActionMessage.reset();
    rebuild();
    runDetached(clearConversation(), QStringLiteral("conversation_screen.clear"));
}

QCoro::Task<void> ConversationScreenController::clearConversation()
{
    // The controller may be deleted while the clearing is awaited; the guarded pointer then turns
    // null.
    const QPointer<ConversationScreenController> alive(this);
    const std::shared_ptr<ConversationSession> session = session_;
    try {
        co_await session->cancelAndClearConversation();
    } catch (...) {
        // The session shows the failed clearing.
        co_return;
    }
    // Deletion is tested before disposal, since mounted() may only be asked of a living
    // controller. Past this point members can be used again.
    if (!alive || !alive->mounted())
        co_return;
    rebuild();
    // Reached only after a successful clearing: the emptied conversation opens with the greeting
    // again.
    co_await speakFreshGreeting();
}

// Refused while a turn is in flight. The audio is interrupted and the menu closed before the exit
// takes over.
void ConversationScreenController::requestVoiceChangeAfterInterrupt()
{
    if (!mounted() || turnInFlight())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = false;
    rebuild();
    runGuarded(QStringLiteral("conversation_screen.voice_change"), exits_.requestProfileVoiceChange);
}

// An already open menu returns early, so a repeated call does not interrupt the audio again.
void ConversationScreenController::openProfileMenu()
{
    if (!mounted() || fields_.profileOpen || turnInFlight())
        return;
    runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
    fields_.profileOpen = true;
    fields_.dialectOpen = false;
    fields_.uiLanguageMenuOpen = false;
    fields_.clearOpen = false;
    rebuild();
}

void ConversationScreenController::closeProfileMenu()
{
    fields_.profileOpen = false;
    rebuild();
}

// Only opening is refused during a turn: setDialectOpen(false) still closes the menu then, and it
// interrupts nothing.
void ConversationScreenController::setDialectOpen(bool open)
{
    if (!mounted() || (open && turnInFlight()))
        return;
    if (open) {
        runDetached(interruptAudioForHeaderAction(), QStringLiteral("conversation_screen.interrupt"));
        fields_.profileOpen = false;
        fields_.uiLanguageMenuOpen = false;
    }
    fields_.dialectOpen = open;
    rebuild();
}

void ConversationScreenController::setUiLanguageOpen(bool open)
{
    if (!mounted() || (open && turnInFlight()))
        return;
    if (open) {
        fields_.profileOpen = false;
        fields_.dialectOpen = false;
    }
    fields_.uiLanguageMenuOpen = open;
    rebuild();
}

void ConversationScreenController::selectDialect(EnglishDialect dialect)
{
    if (!mounted())
        return;
    fields_.dialectOpen = false;
    rebuild();
    runDetached(changeDialect(dialect), QStringLiteral("conversation_screen.dialect"));
}

QCoro::Task<void> ConversationScreenController::changeDialect(EnglishDialect dialect)
{
    // The copy lives in the coroutine's frame, so the callable and what it captured last until the
    // awaited change ends, whatever happens to the controller.
    const auto request = exits_.requestVariantChange;
    co_await request(dialect);
}

} // namespace kelmora
