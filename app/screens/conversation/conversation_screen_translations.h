#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/core/model/turn_list.h"
#include "app/screens/conversation/conversation_screen_fields.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

namespace kelmora {

class ConversationHistoryEndScroller;
class ConversationSession;

// What the translations work with; all outlive them.
struct ConversationScreenTranslationParts {
    std::shared_ptr<ConversationSession> session;
    ConversationTranslationFields& fields;
    ConversationHistoryEndScroller& historyEnd;
    // The learner-language tag where the screen stands.
    std::function<QString()> learnerLanguageTag;
};

// The conversation screen's translations into the learner's language: of a tutor reply, and of
// the fixed tutor texts (greeting, training opening, notice, profile question). Each is asked
// for once at a time; what failed or waits under an earlier learner language is forgotten.
// changed() follows each change a translation or its failure makes; the calls below that change
// the fields for the screen leave the rebuild to it. Nothing changes after dispose(). UI thread only.
class ConversationScreenTranslations : public QObject {
    Q_OBJECT

public:
    explicit ConversationScreenTranslations(ConversationScreenTranslationParts parts, QObject* parent = nullptr);

    void translateTutorReply(const ConversationTurn& turn);
    void translateStaticTutorText(const QString& key, const QString& text);
    // At a dependency pass.
    void learnerLanguageSeen(const QString& tag);
    // At a store change: a failed reply whose translation has arrived since is no longer failed.
    void historyChanged(const TurnList& history);
    // At the start and end of a profile edit: the question's translations belong to one edit.
    void forgetProfileQuestion();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    bool mounted() const noexcept { return !disposed_; }
    bool stillCurrent(const QString& startTag) const;
    QCoro::Task<void> runReplyTranslation(ConversationTurn turn);
    QCoro::Task<void> runStaticTranslation(QString key, QString text);

    ConversationScreenTranslationParts parts_;
    // The history as the last store change found it, whose failed translations were looked at.
    TurnList lookedAtHistory_{};
    QList<QMetaObject::Connection> subscriptions_;
    bool disposed_ = false;
};

} // namespace kelmora
