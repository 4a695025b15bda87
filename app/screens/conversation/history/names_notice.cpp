/*
 * Builds two cards: a foldable names notice with its translation, and a training card with the
 * sentence to practise. Each constructor creates the widgets, sets the fixed styles and ends in
 * apply, which fills in what depends on the props and can be called again. In the notice, the
 * props decide between the action buttons, an error card and the translated text. In the training
 * card, apply and a resize of the content both lead to placeReplay, which moves the replay button
 * between the kicker's row and a line of its own.
 */
#include "app/screens/conversation/history/names_notice.h"

#include "app/components/bubbles/static_tutor_text.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/pills/replay_button.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "app/screens/conversation/history/conversation_history_props.h"
#include "app/screens/conversation/history/supplemental_tutor_card.h"
#include "app/screens/conversation/history/tutor_reply_error_card.h"
#include "app/texts/app_localizations.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmora {

namespace {
constexpr int buttonGap = 6;
constexpr int kickerRowGap = 6;
// One key for both uses below: the error card's translate action and the translation being shown.
// They have to stay the same for both to refer to the same translation.
const QString noticeKey = QStringLiteral("notice-translation");
} // namespace

NamesNotice::NamesNotice(const NamesNoticeProps& props, QWidget* parent)
    : ConstrainedBox(parent)
    , body_(nullptr)
    , buttons_(nullptr)
    , listen_(nullptr)
    , translate_(nullptr)
    , card_(nullptr)
    , presentation_(nullptr)
{
    // The widgets nest from the outside in: the presentation holds source, source holds the card,
    // and the card holds content with the text and the buttons. Layouts do the final parenting, so
    // the parents given here only have to keep each widget owned until then.
    auto* source = new QWidget(this);
    ui::markElement(source, {.id = QStringLiteral("chat-names-notice"), .role = QStringLiteral("correction_note")});
    auto* content = new QWidget(source);
    body_ = new ui::TextView(content);
    ui::setKey(body_, QStringLiteral("chat-names-notice"));
    ui::TextStyle style;
    style.fontSize = 13.5;
    style.height = 1.55;
    style.color = DesignTokens::color(Palette::ink);
    body_->setTextStyle(ui::inSans(this, style));
    body_->setText(sharedText(SharedText::namesNoticeBody));
    buttons_ = new ui::WrapRow({buttonGap, buttonGap}, Qt::AlignRight, content);
    listen_ = new ReplayButton({}, buttons_);
    translate_ = new ReplayButton({}, buttons_);
    buttons_->add(listen_);
    buttons_->add(translate_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(body_);
    column->addWidget(buttons_);
    // The card takes content over as its body, so the text and both buttons fold away together
    // with it.
    card_ = new SupplementalTutorCard({.cardId = QStringLiteral("chat-names-notice"),
                                       .title = sharedText(SharedText::namesNoticeTitle),
                                       .glyph = Glyph::pencil,
                                       .variant = InstructionCardVariant::notice},
                                      content, source);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(card_);
    presentation_ = new TutorTranslationPresentation(source, nullptr, this);
    setChild(presentation_);
    setRule({.fill = true});
    setInset(QMargins(24, 0, 0, 0));
    // Runs last because apply uses the buttons and the presentation without checking them for
    // null.
    apply(props);
}

void NamesNotice::apply(const NamesNoticeProps& props)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    listen_->apply(
        {.id = QStringLiteral("notice-replay-action"), .label = texts->commonListen(), .press = props.onReplay});
    // Pending and blocked both take the press handler away, so a second request cannot start from
    // this button. Only blocked also sets disabled below. With translationPending true and blocked
    // false, the button does nothing when pressed but is not marked disabled.
    const bool inert = props.translationPending || props.blocked;
    translate_->apply({.id = QStringLiteral("notice-translation-action"),
                       .label = texts->profileTranslateAction(),
                       .press = inert ? std::function<void()>() : props.onTranslate,
                       .icon = ReplayIcon::translate,
                       .disabled = props.blocked,
                       .disabledOpacity = 0.55});
    // Tests whether a translation is present, not whether it has text: an empty but present string
    // hides the buttons as well.
    buttons_->setVisible(!props.translation);
    // Settles error_ before the presentation is handed it below. The card gets the same
    // onTranslate as the button, along with the blocked flag, and an empty optional means there is
    // no failure to show.
    showErrorCard(error_,
                  props.translationFailed
                      ? std::optional(translationError(*texts, noticeKey, props.onTranslate, props.blocked))
                      : std::nullopt,
                  presentation_);
    presentation_->apply({.translationId = noticeKey,
                          .translation = translationParagraphs(props.translation),
                          .stretch = true,
                          .belowWidth = TranslationBelowWidth::columnRest},
                         error_);
    // The buttons, the error card and the translation can each change the height, so the parent
    // layout is told to ask for the size again.
    updateGeometry();
}

// The sentence and the replay button start without a parent because the content widget they belong
// in does not exist yet. The body adopts both before it lays them out.
TrainingContextCard::TrainingContextCard(const TrainingContextCardProps& props, QWidget* parent)
    : QWidget(parent)
    , sentence_(new ui::TextView())
    , replay_(new ReplayButton({}))
{
    ui::markElement(this, {.id = QStringLiteral("training-task-card"), .role = QStringLiteral("training_context")});
    auto* box = new ui::DecoratedBox(this);
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(16);
    decoration.fill = DesignTokens::color(Palette::porcelain);
    decoration.border = ui::BorderSide{DesignTokens::color(Palette::trainingBorder), 1.5};
    decoration.shadows = {ui::BoxShadow{QColor::fromRgba(0x592F6B45), QPointF(0, 6), 16, -10}};
    box->setLayers({decoration});

    auto* content = new QWidget(box);
    content_ = content;
    const QColor green = DesignTokens::color(Palette::trainingGreen);
    auto* icon = new GlyphIcon({Glyph::target, 12, green, 2}, content);
    icon_ = icon;
    ui::setKey(icon, QStringLiteral("training-task-icon"));
    auto* kicker = new ui::TextView(content);
    kicker_ = kicker;
    ui::TextStyle kickerStyle;
    kickerStyle.fontSize = 11;
    kickerStyle.weight = QFont::Bold;
    kickerStyle.letterSpacing = 0.88;
    kickerStyle.height = 1.4;
    kickerStyle.color = green;
    kicker->setTextStyle(ui::inSans(this, kickerStyle));
    kicker->setText(AppLocalizations::of(this)->conversationTrainingTaskKicker());
    replay_->setParent(content);
    sentence_->setParent(content);
    ui::markElement(sentence_, {.id = QStringLiteral("training-task-sentence"), .role = QStringLiteral("text")});
    ui::TextStyle sentenceStyle;
    sentenceStyle.fontSize = 17;
    sentenceStyle.weight = QFont::Bold;
    sentenceStyle.height = 1.45;
    sentenceStyle.color = DesignTokens::color(Palette::ink);
    sentence_->setTextStyle(ui::inEnglish(sentenceStyle));

    // The button starts in the kicker's row, which matches the initial true of
    // replayBesideKicker_. Changing one without the other would make placeReplay skip a needed
    // move or take the button out of the wrong layout.
    kickerRow_ = new QHBoxLayout();
    kickerRow_->setSpacing(kickerRowGap);
    kickerRow_->addWidget(icon, 0, Qt::AlignVCenter);
    kickerRow_->addWidget(kicker, 1, Qt::AlignVCenter);
    kickerRow_->addWidget(replay_, 0, Qt::AlignVCenter);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    column_->addLayout(kickerRow_);
    column_->addWidget(sentence_);
    box->setContent(content, QMargins(14, 14, 14, 14));
    // Watches the content rather than this widget because the fit depends on the content's width.
    // The margins alone take 124 (2 x 48 outside and 2 x 14 inside), so a card 400 wide leaves at
    // most 276.
    content->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(48, 14, 48, 0);
    outer->addWidget(box);
    apply(props);
}

void TrainingContextCard::apply(const TrainingContextCardProps& props)
{
    sentence_->setText(props.sentence);
    replay_->apply({.id = QStringLiteral("training-task-replay"),
                    .label = AppLocalizations::of(this)->conversationTrainingReplayAction(),
                    .press = props.onReplay});
    // A new label can change the button's width without a resize, so the fit is checked here too.
    // During construction the content may not have its final width yet; the resize that follows
    // corrects the placement.
    placeReplay(content_->width());
}

bool TrainingContextCard::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends Resize after the widget has taken its new size, so width() is already the new one.
    // The event is passed on afterwards, and the content still handles it itself.
    if (watched == content_ && event->type() == QEvent::Resize)
        runGuarded(QStringLiteral("training_card.fit"), [this] { placeReplay(content_->width()); });
    return QWidget::eventFilter(watched, event);
}

// Compares the kicker's preferred width with what the icon, the button and the two gaps leave.
// With a content width of 300, an icon of 12 and a button of 120, that is 300 - 12 - 12 - 120 =
// 156: a kicker of 156 still fits, one of 157 sends the button below.
void TrainingContextCard::placeReplay(int contentWidth)
{
    const int besideKicker = contentWidth - icon_->sizeHint().width() - 2 * kickerRowGap - replay_->sizeHint().width();
    const bool beside = kicker_->sizeHint().width() <= besideKicker;
    // Size hints do not depend on where the button stands, so moving it does not change the answer
    // and the placement cannot flip back and forth at one width. Returning here also spares a new
    // layout pass on each resize step.
    if (beside == replayBesideKicker_)
        return;
    replayBesideKicker_ = beside;
    if (beside) {
        column_->removeWidget(replay_);
        kickerRow_->addWidget(replay_, 0, Qt::AlignVCenter);
    } else {
        // The button leaves one layout before it enters the other, since a widget belongs to one
        // layout at a time. Index 1 puts it between the kicker's row and the sentence.
        kickerRow_->removeWidget(replay_);
        column_->insertWidget(1, replay_, 0, Qt::AlignLeft);
    }
}

} // namespace kelmora
