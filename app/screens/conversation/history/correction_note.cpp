/*
 * Builds the widget tree of a correction once and then refills it from props. The constructor
 * nests the texts and the row of buttons in one body, hands that body to the foldable card and
 * ends with the first apply. Each later apply reuses the same widgets and shows or hides them
 * according to which optional props are set, so no widget is created or deleted after construction
 * here.
 */
#include "app/screens/conversation/history/correction_note.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/foundation/constrained_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/pills/replay_button.h"
#include "app/screens/conversation/history/correction_quote_spans.h"
#include "app/screens/conversation/history/supplemental_tutor_card.h"
#include "app/texts/app_localizations.h"
#include "app/texts/domain_english_texts.h"
#include "app/texts/shared_english_texts.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {

constexpr int gap = 8;

ui::TextStyle noteTextStyle()
{
    ui::TextStyle style;
    style.fontSize = 13.5;
    style.height = 1.55;
    style.color = DesignTokens::color(Palette::ink);
    return style;
}

} // namespace

// The initialisers use earlier members as parents, so the declaration order in the class must keep
// body_ before texts_ and actions_, and replayElement_ before replay_. The card comes last, in the
// body, because it takes the body as its content.
CorrectionNote::CorrectionNote(const CorrectionNoteProps& props, QWidget* parent)
    : QWidget(parent)
    , body_(new QWidget(this))
    , texts_(new QWidget(body_))
    , form_(new ui::TextView(texts_))
    , explanation_(new ui::TextView(texts_))
    , actions_(new ui::WrapRow({gap, gap}, Qt::AlignRight, body_))
    , replayElement_(new ui::ConstrainedBox(actions_))
    , replay_(new ReplayButton({}, replayElement_))
    , train_(new ReplayButton({}, actions_))
    , card_(nullptr)
{
    // Listen stands in an element of its own, its box exactly the button's.
    replayElement_->setChild(replay_);
    ui::setKey(replayElement_, QStringLiteral("correction-replay-element"));
    actions_->add(replayElement_);
    actions_->add(train_);
    // The outer element holds the inner one; both are the same box here.
    auto* outer = new QWidget(body_);
    ui::markElement(outer, {.id = QStringLiteral("correction-explanation"), .role = QStringLiteral("text")});
    ui::markElement(texts_, {.id = QStringLiteral("correction-right"), .role = QStringLiteral("text")});
    auto* outerColumn = new QVBoxLayout(outer);
    outerColumn->setContentsMargins(0, 0, 0, 0);
    // Adding texts_ to this layout moves it from body_, its first parent, into the outer element.
    outerColumn->addWidget(texts_);
    auto* textColumn = new QVBoxLayout(texts_);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(gap);
    textColumn->addWidget(form_);
    textColumn->addWidget(explanation_);
    // This must stay a QVBoxLayout: apply casts the layout of body_ back to that type to change
    // its spacing.
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    column->addWidget(outer);
    column->addWidget(actions_);
    card_ = new SupplementalTutorCard({}, body_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card_);
    // Needs the card and the layout of body_, so it runs after both exist.
    apply(props);
}

void CorrectionNote::apply(const CorrectionNoteProps& props)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // Only the natural kind gets the bubble glyph and its own variant; every other kind shares the
    // pencil and the plain correction look.
    const bool natural = props.kind == CorrectionKind::natural;
    card_->apply({.cardId = props.cardId,
                  .title = correctionKindTitle(props.kind),
                  .glyph = natural ? Glyph::bubble : Glyph::pencil,
                  .toggleKey = QStringLiteral("correction-toggle-element"),
                  .detailKey = QStringLiteral("correction-detail-element"),
                  .variant = natural ? InstructionCardVariant::naturalCorrection : InstructionCardVariant::correction});

    // The same style serves the view and the base of the bold spans, so quoted passages differ
    // from their surroundings in weight alone.
    const ui::TextStyle style = ui::inEnglish(noteTextStyle());
    form_->setTextStyle(style);
    // Stays empty without a form, which clears the text of an earlier apply.
    ui::TextSpan formSpan;
    if (props.form)
        formSpan.children = buildCorrectionEnglishFormSpans(
            sharedText(SharedText::correctionFormShown, {{"form", *props.form}}), style);
    form_->setSpan(formSpan);
    form_->setVisible(props.form.has_value());
    explanation_->setTextStyle(ui::inSans(this, noteTextStyle()));
    explanation_->setText(props.explanation.value_or(QString()));
    explanation_->setVisible(props.explanation.has_value());
    // Hides the whole group when both texts are absent, so that the empty container takes no room
    // in the column.
    texts_->setVisible(props.form || props.explanation);

    if (props.onReplay) {
        // A card id of "correction-7" gives "correction-7-replay", used for both the button and
        // the element around it.
        const QString id = props.cardId + QStringLiteral("-replay");
        replay_->apply(
            {.id = id, .label = texts->conversationCorrectionReplayAccessibility(), .press = props.onReplay});
        markBubbleButtonElement(replayElement_, id);
    }
    // The element is hidden rather than the button inside it, so the row does not keep an empty
    // box.
    replayElement_->setVisible(bool(props.onReplay));
    if (props.onTrain)
        train_->apply({.id = props.cardId + QStringLiteral("-train"),
                       .label = texts->conversationCorrectionTrainAction(),
                       .press = props.onTrain,
                       .glyph = Glyph::practice});
    train_->setVisible(bool(props.onTrain));
    // With neither callback the row itself goes, not just its two buttons.
    actions_->setVisible(props.onReplay || props.onTrain);
    // The gap above the buttons is there only with Listen.
    static_cast<QVBoxLayout*>(body_->layout())->setSpacing(props.onReplay ? gap : 0);
    // Showing or hiding buttons changes the size the row asks for, so the layout above has to
    // measure it again.
    actions_->updateGeometry();
}

} // namespace kelmora
