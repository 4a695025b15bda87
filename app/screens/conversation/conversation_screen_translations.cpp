/*
 * Runs translations of tutor replies and fixed texts and keeps their pending, failed and finished
 * marks in the screen's shared fields. A translate call is dropped while its id or key is pending;
 * otherwise it detaches a coroutine that marks the entry, waits on the session and settles the
 * marks. Failures also arrive through two session signals, and a store change clears a failed mark
 * once the translation is in the turn. The language tag taken at the start is compared after the
 * wait, so an answer to an earlier language leaves the current pending marks alone.
 */
#include "app/screens/conversation/conversation_screen_translations.h"

#include "app/conversation/session/conversation_session.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "base/detached_task.h"

#include <QPointer>

#include <algorithm>

namespace kelmora {
namespace {

const QString profileQuestionKeyPrefix = QStringLiteral("profile-question-");

// Only the start is compared, with case: "profile-question-2" matches, "profile-question" without
// the last hyphen does not.
bool isProfileQuestionKey(const QString& key)
{
    return key.startsWith(profileQuestionKeyPrefix);
}

void removeProfileQuestionKeys(QSet<QString>& keys)
{
    keys.removeIf(isProfileQuestionKey);
}

void removeProfileQuestionKeys(QHash<QString, QString>& translations)
{
    translations.removeIf(
        [](const QHash<QString, QString>::iterator& entry) { return isProfileQuestionKey(entry.key()); });
}

} // namespace

ConversationScreenTranslations::ConversationScreenTranslations(ConversationScreenTranslationParts parts,
                                                               QObject* parent)
    : QObject(parent)
    , parts_(std::move(parts))
    // No translation has failed yet: the stored turns need no look.
    , lookedAtHistory_(parts_.session->history())
{
    const QMetaObject::Connection replyFailures = connect(
        parts_.session.get(), &ConversationSession::translationFailed, this,
        guardQtCallback(QStringLiteral("conversation_screen.translation_failure"), [this](const QString& turnId) {
            if (!mounted())
                return;
            parts_.fields.failedReplies.insert(turnId);
            Q_EMIT changed();
        }));
    const QMetaObject::Connection staticFailures = connect(
        parts_.session.get(), &ConversationSession::staticTranslationFailed, this,
        guardQtCallback(QStringLiteral("conversation_screen.static_translation_failure"), [this](const QString& key) {
            if (!mounted())
                return;
            // The key leaves pending as it enters failed, so changed() never shows it as both.
            parts_.fields.pendingStatic.remove(key);
            parts_.fields.failedStatic.insert(key);
            Q_EMIT changed();
        }));
    // Kept so that dispose() can cut them before the object is destroyed.
    subscriptions_ = {replyFailures, staticFailures};
}

bool ConversationScreenTranslations::stillCurrent(const QString& startTag) const
{
    return mounted() && parts_.learnerLanguageTag() == startTag;
}

void ConversationScreenTranslations::learnerLanguageSeen(const QString& tag)
{
    // The first tag seen clears nothing, since no earlier language can have left marks. The
    // finished static texts stay in either case, because they are stored by language.
    if (parts_.fields.learnerLanguageTag && *parts_.fields.learnerLanguageTag != tag) {
        parts_.fields.failedReplies.clear();
        parts_.fields.pendingReplies.clear();
        parts_.fields.failedStatic.clear();
        parts_.fields.pendingStatic.clear();
    }
    parts_.fields.learnerLanguageTag = tag;
}

// Chunks are compared by pointer and position. The copy kept in lookedAtHistory_ holds the old
// chunks alive, so a new chunk cannot turn up at an old one's address and pass for unchanged.
void ConversationScreenTranslations::historyChanged(const TurnList& history)
{
    const QString tag = parts_.learnerLanguageTag();
    // A translation arrives in a replaced turn: only the chunks changed since the last look are read.
    const QList<std::shared_ptr<const TurnList::Chunk>>& chunks = history.chunks();
    const QList<std::shared_ptr<const TurnList::Chunk>>& looked = lookedAtHistory_.chunks();
    for (qsizetype chunk = 0; chunk < chunks.size(); ++chunk) {
        if (chunk < looked.size() && chunks[chunk] == looked[chunk])
            continue;
        // The last chunk may be partly filled, hence the cut at the history's size: with a
        // capacity of 32 and 40 turns, chunk 1 covers 32 to 39, not 32 to 63.
        const qsizetype end = std::min(history.size(), (chunk + 1) * TurnList::chunkCapacity);
        for (qsizetype index = chunk * TurnList::chunkCapacity; index < end; ++index) {
            const ConversationTurn& turn = history[index];
            if (turn.tutorReply.learnerTranslations.contains(tag))
                parts_.fields.failedReplies.remove(turn.id);
        }
    }
    lookedAtHistory_ = history;
}

void ConversationScreenTranslations::translateTutorReply(const ConversationTurn& turn)
{
    // The coroutine runs at once up to its first wait, so the pending mark is already set when
    // this returns and a second call for the same turn is dropped.
    if (mounted() && !parts_.fields.pendingReplies.contains(turn.id))
        runDetached(runReplyTranslation(turn), QStringLiteral("conversation_screen.reply_translation"));
}

// Takes the turn by value, because the caller's reference may be gone once the coroutine has
// waited.
QCoro::Task<void> ConversationScreenTranslations::runReplyTranslation(ConversationTurn turn)
{
    // Turns null if the object is destroyed during the wait; it must be tested before any member
    // is touched again.
    const QPointer<ConversationScreenTranslations> alive(this);
    const QString turnId = turn.id;
    const QString startTag = parts_.learnerLanguageTag();
    parts_.fields.pendingReplies.insert(turnId);
    parts_.fields.failedReplies.remove(turnId);
    Q_EMIT changed();
    // A local owner keeps the session alive through the wait even if this object and its parts_ go
    // first.
    const std::shared_ptr<ConversationSession> session = parts_.session;
    bool translated = true;
    try {
        co_await session->translateTutorReply(std::move(turn));
    } catch (...) {
        // Shown as the failed mark below.
        translated = false;
    }
    if (!alive || !alive->mounted())
        co_return;
    const bool current = stillCurrent(startTag);
    if (translated) {
        if (current)
            parts_.fields.failedReplies.remove(turnId);
        Q_EMIT changed();
        parts_.historyEnd.revealAfterLayout(true);
    } else if (current) {
        parts_.fields.failedReplies.insert(turnId);
    }
    // After a language change the pending mark is left to learnerLanguageSeen(). One found here
    // may belong to a newer request for the same turn, and removing it would let a duplicate
    // start.
    if (current)
        parts_.fields.pendingReplies.remove(turnId);
    Q_EMIT changed();
}

void ConversationScreenTranslations::translateStaticTutorText(const QString& key, const QString& text)
{
    if (mounted() && !parts_.fields.pendingStatic.contains(key))
        runDetached(runStaticTranslation(key, text), QStringLiteral("conversation_screen.static_translation"));
}

QCoro::Task<void> ConversationScreenTranslations::runStaticTranslation(QString key, QString text)
{
    const QPointer<ConversationScreenTranslations> alive(this);
    const QString startTag = parts_.learnerLanguageTag();
    parts_.fields.pendingStatic.insert(key);
    parts_.fields.failedStatic.remove(key);
    Q_EMIT changed();
    const std::shared_ptr<ConversationSession> session = parts_.session;
    std::exception_ptr failure;
    StaticTutorTextTranslation translation;
    try {
        translation = co_await session->translateStaticTutorText(key, text);
    } catch (...) {
        // Held back so that the marks are settled and changed() is sent before the failure leaves
        // the coroutine.
        failure = std::current_exception();
    }
    if (!alive || !alive->mounted())
        co_return;
    if (!failure) {
        // Stored under the language the session answered in, so a late answer never appears as a
        // text of the current language.
        parts_.fields.staticTexts[translation.languageTag][key] = translation.text;
        parts_.fields.failedStatic.remove(key);
        Q_EMIT changed();
        parts_.historyEnd.revealAfterLayout(true);
    }
    if (stillCurrent(startTag))
        parts_.fields.pendingStatic.remove(key);
    Q_EMIT changed();
    // The session has already announced the failed key; the failure itself goes to the journal.
    if (failure)
        std::rethrow_exception(failure);
}

void ConversationScreenTranslations::forgetProfileQuestion()
{
    // Goes through every language, as the question may have been translated under more than one
    // during the edit.
    for (QHash<QString, QString>& translations : parts_.fields.staticTexts)
        removeProfileQuestionKeys(translations);
    removeProfileQuestionKeys(parts_.fields.pendingStatic);
    removeProfileQuestionKeys(parts_.fields.failedStatic);
}

// A running translation is not cancelled; it finds the flag set after its wait and returns without
// touching the fields.
void ConversationScreenTranslations::dispose()
{
    disposed_ = true;
    for (const QMetaObject::Connection& subscription : std::as_const(subscriptions_))
        disconnect(subscription);
}

} // namespace kelmora
