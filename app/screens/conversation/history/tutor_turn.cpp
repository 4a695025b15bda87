/*
 * Builds one tutor reply of the history as a column: the bubble with its translation state first,
 * then an optional correction card, then the dialect notes. The constructor builds the fixed part
 * once and hands over to apply, which can run again with new props and updates the existing
 * widgets in place. Correction and notes are created or deleted as the reply gains or loses them,
 * and the position in the column's layout keeps their order. The ids of the parts come from the
 * turn id, apart from the notes, which are numbered within the turn.
 */
#include "app/screens/conversation/history/tutor_turn.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/learner_language/learner_language_tag.h"
#include "app/screens/conversation/history/correction_note.h"
#include "app/screens/conversation/history/dialect_note.h"
#include "app/screens/conversation/history/tutor_reply_error_card.h"
#include "app/texts/app_localizations.h"
#include "app/texts/domain_english_texts.h"
#include "app/texts/shared_english_texts.h"

#include <QVBoxLayout>

namespace kelmora {

// With 500 available the turn is 400 wide, and a card under the bubble is 400 - 24 = 376 wide.
ui::ChildWidthRule tutorTurnWidthRule()
{
    return {.fill = true, .fraction = 0.8};
}

TutorAuxiliaryCard::TutorAuxiliaryCard(QWidget* child, QWidget* parent)
    : ConstrainedBox(parent)
{
    setInset(QMargins(tutorCardIndent, 10, 0, 0));
    setRule({.fill = true});
    setChild(child);
}

namespace {

ui::ConstrainedBox* filling(QWidget* child, QWidget* parent)
{
    auto* box = new ui::ConstrainedBox(parent);
    box->setRule({.fill = true});
    box->setChild(child);
    return box;
}

} // namespace

// The bubble is wrapped twice because each wrapper carries its own identity: replyText_ the
// semantics of the text, replyElement_ the chat bubble element and key. apply comes last, since it
// writes to all of these widgets.
TutorTurn::TutorTurn(const TutorTurnProps& props, QWidget* parent)
    : ConstrainedBox(parent)
    , column_(new QWidget(this))
    , replyElement_(nullptr)
    , replyText_(nullptr)
    , bubble_(nullptr)
    , presentation_(nullptr)
{
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bubble_ = new TutorBubble({.fillAvailableWidth = true}, column_);
    replyText_ = filling(bubble_, column_);
    replyElement_ = filling(replyText_, column_);
    presentation_ = new TutorTranslationPresentation(replyElement_, bubble_->box(), column_);
    layout->addWidget(presentation_);
    setRule(tutorTurnWidthRule());
    setChild(column_);
    apply(props);
}

void TutorTurn::apply(const TutorTurnProps& props)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const QString& turn = props.turnId;
    const QString translationId = QStringLiteral("translation-") + turn;
    // The element and key depend on the turn id alone, so they are replaced only when it changes.
    // The old key tag is deleted before the new key is set; on a widget without a tag the delete
    // of null does nothing.
    if (turn != turnId_) {
        turnId_ = turn;
        const QString reply = QStringLiteral("tutor-turn-") + turn + QStringLiteral("-reply");
        replaceElement(replyElement_, {.id = reply, .role = QStringLiteral("chat_bubble"), .semanticPublicId = reply});
        delete ui::keyTagOf(replyElement_);
        ui::setKey(replyElement_, reply);
    }
    ui::setSemantics(replyText_,
                     {.identifier = QStringLiteral("tutor-turn-") + turn + QStringLiteral("-reply-text"),
                      .label = props.reply.reply,
                      .container = true});

    // Null when the reply has no translation in the learner's language. That one result decides
    // both sides: the bubble offers the translate action only without a translation, and the
    // presentation gets paragraphs only with one.
    const QString* translation = props.reply.learnerTranslations.find(learnerLanguageTag(this));
    TutorBubbleProps bubble{.bubbleKey = QStringLiteral("chat-bubble-reply"),
                            .paragraphs = tutorReplyParagraphs(props.reply.reply),
                            .replayId = QStringLiteral("chat-bubble-reply-") + turn + QStringLiteral("-replay"),
                            .onReplay = props.onReplay,
                            .translationPending = props.translationPending,
                            .fillAvailableWidth = true,
                            .blocked = props.blocked};
    if (!translation) {
        bubble.translationId = translationId;
        bubble.onTranslate = props.onTranslate;
    }
    bubble_->apply(bubble);

    // Has to run before presentation_->apply, which receives error_: the call may make the card,
    // or delete it and set the pointer to null. A retry runs the same onTranslate as the bubble's
    // own action.
    showErrorCard(error_,
                  props.translationFailed
                      ? std::optional(translationError(*texts, translationId, props.onTranslate, props.blocked))
                      : std::nullopt,
                  presentation_);
    presentation_->apply({.translationId = translationId,
                          .translation = translation ? std::optional(tutorReplyParagraphs(*translation)) : std::nullopt,
                          .loading = props.translationPending,
                          .stretch = true,
                          .indent = tutorCardIndent,
                          .belowWidth = TranslationBelowWidth::columnRest},
                         error_);
    applyCorrection(props);
    applyNotes(props);
    updateGeometry();
}

// Either an English form or an explanation is enough for a card. With neither, box and note are
// both forgotten, so a later correction builds a new pair.
void TutorTurn::applyCorrection(const TutorTurnProps& props)
{
    const TutorReply& reply = props.reply;
    if (!reply.correctionEnglishForm && !reply.correctionExplanation) {
        delete correctionBox_;
        correctionBox_ = nullptr;
        correction_ = nullptr;
        return;
    }
    // A correction stored without a kind is treated as grammar, for the card as well as for its
    // replay.
    const CorrectionKind kind = reply.correctionKind.value_or(CorrectionKind::grammar);
    CorrectionNoteProps note{.kind = kind,
                             .form = reply.correctionEnglishForm,
                             .explanation = reply.correctionExplanation,
                             .cardId = QStringLiteral("correction-") + props.turnId,
                             .onTrain = props.onStartTraining};
    // Replay needs a form to speak, so a correction with only an explanation gets none. The lambda
    // holds copies of the callback, form and kind, as props may be gone when it is pressed.
    if (reply.correctionEnglishForm && props.onReplayCorrection)
        note.onReplay
            = [replay = props.onReplayCorrection, form = *reply.correctionEnglishForm, kind] { replay(form, kind); };
    if (correction_) {
        correction_->apply(note);
        return;
    }
    correction_ = new CorrectionNote(note, column_);
    correctionBox_ = new TutorAuxiliaryCard(correction_, column_);
    // Index 0 is the presentation, so index 1 puts the card above the notes even when they were
    // there first.
    static_cast<QVBoxLayout*>(column_->layout())->insertWidget(1, correctionBox_);
}

// Notes are matched to differences by position: the first ones are updated, missing ones appended
// and surplus ones removed from the end. Going from three differences to one deletes the last two
// boxes and applies the remaining difference to the first note.
void TutorTurn::applyNotes(const TutorTurnProps& props)
{
    const QList<DialectDifference>& differences = props.reply.dialectDifferences;
    // notes_ and noteBoxes_ run in parallel, the same index meaning the same note, so both lists
    // must shrink and grow together.
    while (notes_.size() > differences.size()) {
        notes_.removeLast();
        delete noteBoxes_.takeLast();
    }
    const QString title = sharedText(SharedText::dialectDifferenceTitle);
    for (qsizetype n = 0; n < differences.size(); ++n) {
        const DialectDifference& difference = differences[n];
        // The first note has no suffix, the second "-1", the third "-2". Since a note never
        // changes its position, its id is set only when it is made.
        const QString suffix = n == 0 ? QString() : QStringLiteral("-") + QString::number(n);
        DialectNoteProps note{.idSuffix = suffix,
                              .americanForm = difference.americanEnglishForm,
                              .britishForm = difference.britishEnglishForm,
                              .title = title,
                              .meaningSentence = difference.meaningSentence,
                              .flagPictures = props.flagPictures};
        if (props.onReplayText)
            note.onReplay
                = [replay = props.onReplayText, speech = dialectDifferenceSpeech(difference)] { replay(speech); };
        if (n < notes_.size()) {
            notes_[n]->apply(note);
            continue;
        }
        auto* view = new DialectNote(note, column_);
        const QString id = QStringLiteral("dialect-note") + suffix;
        ui::markSharedMaterialComponent(view, ui::MaterialComponent::surfaceCard, id, id);
        delete ui::keyTagOf(view);
        ui::setKey(view, id);
        auto* box = new TutorAuxiliaryCard(view, column_);
        column_->layout()->addWidget(box);
        notes_.append(view);
        noteBoxes_.append(box);
    }
}

} // namespace kelmora
