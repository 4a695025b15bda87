/*
 * Translates tutor texts so that callers asking for the same text and language wait on one shared
 * completion. A public method registers that completion under its key, starts a detached run
 * holding another copy, and awaits it. The run calls the translation service, stores or books
 * through the store, removes the map entry, emits the signal on failure and finally completes or
 * fails the completion. Runs reach the maps only through a QPointer to the owner, so they can
 * finish after it is gone.
 */
#include "app/conversation/session/conversation_translations.h"

#include "app/conversation/client/daily_limit_blocked_exception.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/client/llm_call_context.h"
#include "app/conversation/session/conversation_usage_booking.h"
#include "app/conversation/session/tutor_text_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "base/detached_task.h"
#include "base/errors.h"

#include <QPointer>

#include <memory>

namespace kelmora {
namespace {

// Turn "t7" with tag "de" gives "t7|de", so the same turn in another language gets a run of its
// own.
QString inFlightKey(const QString& name, const QString& languageTag)
{
    return name + u'|' + languageTag;
}

// The collector is shared with the caller, which can still read the reported usage after the call
// has thrown.
LlmCallContext translationContext(std::shared_ptr<ModelUsageCollector> collector, const QString& conversationId)
{
    return LlmCallContext{}.withUsageCollector(std::move(collector)).withDiagnosticConversation(conversationId);
}

} // namespace

// A running translation holds copies of what it needs; the owner only while it is alive.
struct ConversationTranslations::ReplyRun {
    ConversationTranslationsSetup setup;
    // Becomes null when the owner is destroyed, so it is tested before each use after a wait.
    QPointer<ConversationTranslations> owner;
    ConversationTurn turn;
    QString languageTag;
    QString inFlightKey;
    // Shares its state with the copy in the map and those the callers await; completing it here
    // resumes them.
    SharedCompletion<void> pending;
};

struct ConversationTranslations::StaticRun {
    ConversationTranslationsSetup setup;
    QPointer<ConversationTranslations> owner;
    QString key;
    QString text;
    QString languageTag;
    QString inFlightKey;
    SharedCompletion<StaticTutorTextTranslation> pending;
};

ConversationTranslations::ConversationTranslations(ConversationTranslationsSetup setup)
    : setup_(std::move(setup))
{
}

QCoro::Task<void> ConversationTranslations::translateTutorReply(ConversationTurn turn)
{
    // Tested before anything else, because a dialect-change marker has no tutor reply to
    // translate.
    if (turn.isDialectChangeMarker())
        throw ArgumentError(QStringLiteral("turn"), QStringLiteral("must be a tutor reply"));
    const QString languageTag = setup_.translation.languageTag();
    if (turn.tutorReply.learnerTranslations.contains(languageTag))
        co_return;
    if (setup_.dailyLimit.view().blocks())
        throw DailyLimitBlockedException();
    const QString key = inFlightKey(turn.id, languageTag);
    if (const auto running = replyTranslations_.constFind(key); running != replyTranslations_.cend()) {
        // Copied out of the hash because the run removes the entry before it completes, which
        // would leave the iterator dangling during the wait.
        const SharedCompletion<void> shared = *running;
        co_await shared;
        co_return;
    }
    // Registered before the run starts: a run that fails at once must still find its entry.
    const SharedCompletion<void> pending;
    replyTranslations_.insert(key, pending);
    // The turn is moved away here, so the key had to be built from its id beforehand.
    ReplyRun run{.setup = setup_,
                 .owner = QPointer(this),
                 .turn = std::move(turn),
                 .languageTag = languageTag,
                 .inFlightKey = key,
                 .pending = pending};
    runDetached(runReplyTranslation(std::move(run)), QStringLiteral("conversation_translations.reply"));
    // Awaits the local copy and touches no member afterwards, so the caller gets its result even
    // if this object is destroyed meanwhile or the run has already finished.
    co_await pending;
}

QCoro::Task<void> ConversationTranslations::runReplyTranslation(ReplyRun run)
{
    std::exception_ptr failure;
    try {
        co_await translateAndStoreReply(run);
    } catch (...) {
        failure = std::current_exception();
    }
    // Out of the map before the announcement, so that a retry asked for on it starts afresh.
    if (run.owner) {
        run.owner->replyTranslations_.remove(run.inFlightKey);
        if (failure)
            Q_EMIT run.owner->translationFailed(run.turn.id);
    }
    // Done whether or not the owner still exists, otherwise callers would wait forever. It comes
    // after the signal, so listeners hear of a failure before the awaiting callers resume.
    if (failure)
        run.pending.fail(failure);
    else
        run.pending.complete();
}

// Usage takes one of three ways: a failed call books it separately, a main conversation's
// translation carries it into the store, and a training translation is saved without it.
QCoro::Task<void> ConversationTranslations::translateAndStoreReply(const ReplyRun& run)
{
    const auto collector = std::make_shared<ModelUsageCollector>();
    QString translation;
    std::exception_ptr failure;
    try {
        auto translating = run.setup.translation.translate(run.turn.tutorReply.reply,
                                                           translationContext(collector, run.setup.conversationId));
        translation = co_await std::move(translating);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed call may have used tokens too, and no stored translation will carry them. The
    // original error is rethrown afterwards for the run to announce.
    if (failure) {
        ConversationUsage booking{.context = run.setup.context, .usage = collector->usage(), .turnId = run.turn.id};
        co_await bookConversationUsage(run.setup.store, std::move(booking));
        std::rethrow_exception(failure);
    }
    if (const auto* training = std::get_if<TrainingConversationContext>(&run.setup.context)) {
        TrainingReplyTranslation stored{.tutorId = training->tutorId,
                                        .sourceTurnId = training->trainingSourceTurnId,
                                        .turnId = run.turn.id,
                                        .languageTag = run.languageTag,
                                        .translation = translation};
        co_await run.setup.store.saveTrainingTutorReplyTranslation(std::move(stored));
        co_return;
    }
    // Translation and usage go to the store in one call; booking the usage here as well would
    // report it twice.
    TutorReplyTranslation stored{.tutorId = contextTutorId(run.setup.context),
                                 .turnId = run.turn.id,
                                 .languageTag = run.languageTag,
                                 .translation = translation,
                                 .usage = collector->usage()};
    co_await run.setup.store.saveTutorReplyTranslation(std::move(stored));
}

QCoro::Task<StaticTutorTextTranslation> ConversationTranslations::translateStaticTutorText(QString key, QString text)
{
    const QString languageTag = setup_.translation.languageTag();
    const QString inFlight = inFlightKey(key, languageTag);
    if (const auto running = staticTranslations_.constFind(inFlight); running != staticTranslations_.cend()) {
        const SharedCompletion<StaticTutorTextTranslation> shared = *running;
        co_return co_await shared;
    }
    if (setup_.dailyLimit.view().blocks())
        throw DailyLimitBlockedException();
    const SharedCompletion<StaticTutorTextTranslation> pending;
    // Entered before the run starts, as for replies: a run ending at once would otherwise remove
    // nothing and leave a finished entry behind.
    staticTranslations_.insert(inFlight, pending);
    StaticRun run{.setup = setup_,
                  .owner = QPointer(this),
                  .key = std::move(key),
                  .text = std::move(text),
                  .languageTag = languageTag,
                  .inFlightKey = inFlight,
                  .pending = pending};
    runDetached(runStaticTranslation(std::move(run)), QStringLiteral("conversation_translations.static"));
    co_return co_await pending;
}

QCoro::Task<void> ConversationTranslations::runStaticTranslation(StaticRun run)
{
    const auto collector = std::make_shared<ModelUsageCollector>();
    QString translation;
    std::exception_ptr failure;
    try {
        auto translating
            = run.setup.translation.translate(run.text, translationContext(collector, run.setup.conversationId));
        translation = co_await std::move(translating);
    } catch (...) {
        failure = std::current_exception();
    }
    // Booked after success and failure alike, without a turn id. The map entry stays until this is
    // done, so a request arriving meanwhile joins this run.
    ConversationUsage booking{.context = run.setup.context, .usage = collector->usage(), .conversationOnly = true};
    // Store errors are swallowed in there; one escaping here would skip the completion below and
    // leave the callers waiting.
    co_await bookConversationUsage(run.setup.store, std::move(booking));
    if (run.owner) {
        run.owner->staticTranslations_.remove(run.inFlightKey);
        if (failure)
            Q_EMIT run.owner->staticTranslationFailed(run.key);
    }
    // The result names the language the run was started for, even if the learner's language has
    // changed since.
    if (failure)
        run.pending.fail(failure);
    else
        run.pending.complete({.languageTag = run.languageTag, .text = translation});
}

} // namespace kelmora
