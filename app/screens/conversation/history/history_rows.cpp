/*
 * Builds and refreshes rows of the conversation list: a static tutor text, and an exchange of a
 * learner message with the tutor's turn. Both rows create their lasting widgets in the constructor
 * and take their content through apply, which can run again on the same row. The static row hands
 * every apply on to its bubble, error card and translation. The exchange row first compares the
 * new stamp with the one it kept, using the comparison helpers at the top, and returns early when
 * they are equal.
 */
#include "app/screens/conversation/history/history_rows.h"

#include "app/components/bubbles/learner_bubble.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/screens/conversation/history/conversation_history_props.h"
#include "app/screens/conversation/history/tutor_reply_error_card.h"
#include "app/screens/conversation/history/tutor_turn.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kelmora {

namespace {

// Both end iterators go to std::equal, so lists of different length are unequal and neither is
// read past its end. Entries are compared by position, so a reordered list counts as changed.
bool sameDifferences(const QList<DialectDifference>& a, const QList<DialectDifference>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const DialectDifference& x, const DialectDifference& y) {
                          return x.americanEnglishForm == y.americanEnglishForm
                              && x.britishEnglishForm == y.britishEnglishForm && x.kind == y.kind
                              && x.meaningSentence == y.meaningSentence && x.englishExplanation == y.englishExplanation;
                      });
}

bool sameTranslations(const OrderedMap<QString>& a, const OrderedMap<QString>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Looks only at the fields named here. A turn field that starts to affect what the row shows has
// to be added, or a change in it alone leaves the old content standing.
bool showsTheSame(const ConversationTurn& a, const ConversationTurn& b)
{
    const TutorReply& x = a.tutorReply;
    const TutorReply& y = b.tutorReply;
    return a.id == b.id && a.userMessage == b.userMessage && x.reply == y.reply
        && sameTranslations(x.learnerTranslations, y.learnerTranslations) && x.correctionKind == y.correctionKind
        && x.correctionEnglishForm == y.correctionEnglishForm && x.correctionExplanation == y.correctionExplanation
        && sameDifferences(x.dialectDifferences, y.dialectDifferences);
}

} // namespace

// The flags and the tag are compared first, so a difference there spares the walk through all the
// texts.
bool TurnRowStamp::operator==(const TurnRowStamp& other) const
{
    return translationFailed == other.translationFailed && translationPending == other.translationPending
        && blocked == other.blocked && mainConversation == other.mainConversation && languageTag == other.languageTag
        && showsTheSame(turn, other.turn);
}

StaticTutorTextRow::StaticTutorTextRow(QWidget* parent)
    : ConstrainedBox(parent)
    , bubble_(new TutorBubble({.fillAvailableWidth = true}, this))
    , presentation_(new TutorTranslationPresentation(bubble_, bubble_->box(), this))
{
    setRule(tutorTurnWidthRule());
    setChild(presentation_);
}

void StaticTutorTextRow::apply(const StaticTutorTextProps& props)
{
    bubble_->apply(staticTutorBubble(props, TutorBubbleForm::reply));
    // Comes before presentation_->apply, which is handed error_: this call settles which card, if
    // there is one, error_ points to. An empty optional stands for a translation that has not
    // failed.
    showErrorCard(error_,
                  props.failed ? std::optional(translationError(*AppLocalizations::of(this), props.translationKey,
                                                                props.onTranslate, props.blocked))
                               : std::nullopt,
                  presentation_);
    presentation_->apply({.translationId = props.translationKey,
                          .translation = translationParagraphs(props.translation),
                          .stretch = true,
                          .indent = tutorCardIndent,
                          .belowWidth = TranslationBelowWidth::columnRest},
                         error_);
    updateGeometry();
}

TurnRow::TurnRow(QWidget* parent)
    : QWidget(parent)
    , learner_(new LearnerBubble({.bubbleKey = QStringLiteral("chat-bubble-user")}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(learner_);
}

void TurnRow::apply(const QString& userMessage, const TutorTurnProps& turn, const TurnRowStamp& stamp)
{
    // An empty stamp_ equals no stamp, so the first call always goes through. On an equal stamp,
    // turn is dropped unread, so whatever must reach the tutor's turn has to show up as a
    // difference in the stamp.
    if (stamp_ == stamp)
        return;
    stamp_ = stamp;
    learner_->apply({.bubbleKey = QStringLiteral("chat-bubble-user"), .paragraphs = tutorReplyParagraphs(userMessage)});
    // The tutor's turn needs its props at construction, so it is created on the first apply and
    // updated in place afterwards.
    if (tutor_) {
        tutor_->apply(turn);
    } else {
        tutor_ = new TutorTurn(turn, this);
        layout()->addWidget(tutor_);
    }
}

} // namespace kelmora
