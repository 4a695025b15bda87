/*
 * Fills three kinds of history row: a fixed tutor text, a profile question and a full turn. The
 * two text rows share staticBubble for the bubble's props, then pass the translation and any error
 * widget to a presentation wrapped around that bubble. The turn row instead compares a stamp of
 * what it shows and leaves its bubbles untouched when nothing differs. Widgets are kept between
 * calls of apply, so each call must also undo what the previous one showed.
 */
#include "app/screens/conversation/conversation_history/history_rows.h"

#include "app/components/actions/action_button.h"
#include "app/components/bubbles/learner_bubble.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/screens/conversation/conversation_history/conversation_history_props.h"
#include "app/screens/conversation/conversation_history/tutor_reply_error_card.h"
#include "app/screens/conversation/conversation_history/tutor_turn.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kelmora {

namespace {

// Common props for both forms. The translate id and action are set only while there is no
// translation, so a translated reply offers no translate button; ProfileQuestionRow sets the id
// again afterwards.
TutorBubbleProps staticBubble(const StaticTutorTextProps& props, TutorBubbleForm form)
{
    TutorBubbleProps bubble{.bubbleKey = props.bubbleKey,
                            .paragraphs = tutorReplyParagraphs(props.text),
                            .onReplay = props.onReplay,
                            .translationPending = props.pending,
                            .fillAvailableWidth = form == TutorBubbleForm::reply,
                            .blocked = props.blocked,
                            .form = form};
    // Only a profile question gets a replay id of its own: a bubbleKey of "question" gives
    // "question-replay".
    if (form == TutorBubbleForm::profileQuestion)
        bubble.replayId = props.bubbleKey + QStringLiteral("-replay");
    if (!props.translation) {
        bubble.translationId = props.translationKey;
        bubble.onTranslate = props.onTranslate;
    }
    return bubble;
}

bool sameDifferences(const QList<DialectDifference>& a, const QList<DialectDifference>& b)
{
    // Given both end iterators, std::equal also reports lists of different length as unequal.
    // Order counts: the same differences in another order are not the same.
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

// Decides whether a turn must be drawn again. A field of the turn or its reply that is not
// compared here cannot trigger an update by itself, so anything newly displayed has to be added.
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

bool TurnRowStamp::operator==(const TurnRowStamp& other) const
{
    // The flags and the language tag come first, so the longer comparison of texts and lists runs
    // only when they all match.
    return translationFailed == other.translationFailed && translationPending == other.translationPending
        && blocked == other.blocked && mainConversation == other.mainConversation && languageTag == other.languageTag
        && showsTheSame(turn, other.turn);
}

// The bubble starts with placeholder props and gets its content in apply. The presentation
// receives both the bubble and its inner box, so the bubble must be built first.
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
    bubble_->apply(staticBubble(props, TutorBubbleForm::reply));
    // Comes before the presentation's apply, which is handed error_. An absent value stands for no
    // failure, so a card from an earlier failure does not stay.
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
    // The text, translation or error may have changed the height, so the surrounding layout has to
    // ask again.
    updateGeometry();
}

ProfileQuestionRow::ProfileQuestionRow(QWidget* parent)
    : ConstrainedBox(parent)
    , bubble_(new TutorBubble({.form = TutorBubbleForm::profileQuestion}, this))
    , presentation_(new TutorTranslationPresentation(bubble_, bubble_->box(), this))
{
    setRule({});
    setChild(presentation_);
}

// Unlike the plain text row, this one shows a failure as a small retry button that it builds and
// deletes itself. The button is settled before the presentation's apply, which takes retry_ or
// null.
void ProfileQuestionRow::apply(const StaticTutorTextProps& props)
{
    TutorBubbleProps bubble = staticBubble(props, TutorBubbleForm::profileQuestion);
    // The question's translate button stays while a translation is shown, without its action.
    bubble.translationId = props.translationKey;
    // An empty function marks the button as having no action.
    bubble.onTranslate = props.translation ? std::function<void()>() : props.onTranslate;
    bubble_->apply(bubble);
    if (props.failed) {
        const QString id = props.translationKey + QStringLiteral("-retry");
        // Retry repeats the translate action; while blocked, the button stays visible but has no
        // action.
        const ActionButtonProps cta{.label = AppLocalizations::of(this)->commonRetry(),
                              .press = props.blocked ? std::function<void()>() : props.onTranslate,
                              .variant = ActionButtonVariant::text,
                              .key = id,
                              .textShowsIcon = true};
        // Built on the first failure and kept while failures go on; later calls only refresh the
        // button's props. The wrapper carries the element id and role, and its layout keeps the
        // button at the left instead of stretching it.
        if (!retry_) {
            retry_ = new QWidget(presentation_);
            ui::markElement(retry_, {.id = id, .role = QStringLiteral("button")});
            retryButton_ = new ActionButton(cta, retry_);
            retryButton_->setIcon(new GlyphIcon(
                {.glyph = Glyph::refresh, .size = 16, .color = DesignTokens::color(Palette::mutedInk)}));
            auto* layout = new QVBoxLayout(retry_);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(retryButton_, 0, Qt::AlignLeft);
        } else {
            retryButton_->apply(cta);
        }
    } else if (retry_) {
        // The button is a child of retry_ and dies with it, so both pointers are cleared; the next
        // failure then builds a new pair.
        delete retry_;
        retry_ = nullptr;
        retryButton_ = nullptr;
    }
    presentation_->apply(
        {.translationId = props.translationKey, .translation = translationParagraphs(props.translation)}, retry_);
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

// Updates the learner's bubble and the tutor's turn together, or neither.
void TurnRow::apply(const QString& userMessage, const TutorTurnProps& turn, const TurnRowStamp& stamp)
{
    // Equal stamps end the call before userMessage or turn is looked at. Whatever has to reach the
    // screen must therefore make the stamp differ; new callbacks in turn alone are not passed on.
    if (stamp_ == stamp)
        return;
    stamp_ = stamp;
    learner_->apply({.bubbleKey = QStringLiteral("chat-bubble-user"), .paragraphs = tutorReplyParagraphs(userMessage)});
    // The tutor's part needs props to be constructed, so it is made on the first call that gets
    // here and placed below the learner's bubble. Later calls update it in place, which keeps the
    // widget and its state.
    if (tutor_) {
        tutor_->apply(turn);
    } else {
        tutor_ = new TutorTurn(turn, this);
        layout()->addWidget(tutor_);
    }
}

} // namespace kelmora
