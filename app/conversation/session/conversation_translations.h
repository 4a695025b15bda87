#pragma once

#include "app/core/model/conversation_context.h"
#include "app/core/model/conversation_turn.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

namespace kelmora {

class ApplicationStateStore;
class DailyUsageLimit;
class TutorTextTranslationService;

// What one conversation's translations work with; the store, the translation service and the
// daily limit outlive every translation.
struct ConversationTranslationsSetup {
    ApplicationStateStore& store;
    TutorTextTranslationService& translation;
    DailyUsageLimit& dailyLimit;
    ConversationContext context;
    QString conversationId;
};

struct StaticTutorTextTranslation {
    QString languageTag;
    QString text;
};

// A conversation's tutor texts in the learner's language: one request per text and language at
// a time, shared by every caller; refused while the daily limit blocks; reply translations kept
// with their turn and the usage booked; failures announced by turn id or text key, after which
// the text may be asked again. A translation still running when this object is destroyed
// finishes its storing and booking but announces nothing. UI thread only.
class ConversationTranslations : public QObject {
    Q_OBJECT

public:
    explicit ConversationTranslations(ConversationTranslationsSetup setup);

    // Done at once when the reply already has a translation for the learner's language, even
    // while the daily limit blocks. An ArgumentError on `turn` for a dialect-change marker;
    // DailyLimitBlockedException while the limit blocks, also when a translation of the turn runs.
    QCoro::Task<void> translateTutorReply(ConversationTurn turn);
    // A running translation of the key into the language is shared before the daily limit is
    // looked at. Nothing is stored; the usage counts in the conversation's total only.
    QCoro::Task<StaticTutorTextTranslation> translateStaticTutorText(QString key, QString text);

Q_SIGNALS:
    void translationFailed(QString turnId);
    void staticTranslationFailed(QString key);

private:
    struct ReplyRun;
    struct StaticRun;
    static QCoro::Task<void> runReplyTranslation(ReplyRun run);
    static QCoro::Task<void> translateAndStoreReply(const ReplyRun& run);
    static QCoro::Task<void> runStaticTranslation(StaticRun run);

    ConversationTranslationsSetup setup_;
    QHash<QString, SharedCompletion<void>> replyTranslations_; // turn id "|" language tag
    QHash<QString, SharedCompletion<StaticTutorTextTranslation>> staticTranslations_; // key "|" language tag
};

} // namespace kelmora
