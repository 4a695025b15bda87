/*
 * Builds a left-aligned bubble with paragraphs above a wrapping row of buttons, and updates it in
 * place. The constructor wires the fixed widgets once and ends in apply(), which sets what depends
 * on the props: look, text, buttons, identity and width. form_ and markedKey_ hold what was last
 * applied, so an unchanged look or key is not set again.
 */
#include "app/components/bubbles/tutor_bubble.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/pills/replay_button.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {

// Used both between the buttons and between the text and the button row.
constexpr int buttonGap = 6;
constexpr double questionMaximumWidth = 748;

ui::Decoration tutorBubbleDecoration(TutorBubbleForm form)
{
    ui::Decoration box;
    box.radii = {22, 22, 22, 6};
    box.gradient = ui::LinearGradientSpec::topToBottom(
        {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::bubbleShade)}});
    // A profile question has shadows and no border; a reply goes on to get a border 1 wide and its
    // own two shadows.
    if (form == TutorBubbleForm::profileQuestion) {
        box.shadows = DesignTokens::paperBubbleShadows();
        return box;
    }
    box.border = ui::BorderSide{DesignTokens::color(Palette::cardEdge), 1};
    // fromRgba() reads the number as AARRGGBB and keeps the alpha, here 0x80, about half opaque;
    // the plain QColor constructor would drop it.
    box.shadows = {ui::BoxShadow{DesignTokens::color(Palette::cardUnderline), QPointF(0, 1), 0, 0},
                   ui::BoxShadow{QColor::fromRgba(0x80503719), QPointF(0, 18), 30, -24}};
    return box;
}

QMargins tutorBubblePadding(TutorBubbleForm form)
{
    // 9.125 above and below, rounded to whole pixels.
    return form == TutorBubbleForm::profileQuestion ? QMargins(18, 10, 18, 10) : QMargins(18, 9, 18, 9);
}

} // namespace

QString resolvedReplayId(const TutorBubbleProps& props)
{
    // Presence decides, not content: a given but empty replayId is returned as it is. Without one,
    // the key "m3" gives "m3-replay".
    if (props.replayId)
        return *props.replayId;
    if (props.bubbleKey)
        return *props.bubbleKey + QStringLiteral("-replay");
    return QStringLiteral("chat-bubble-replay");
}

TutorBubble::TutorBubble(const TutorBubbleProps& props, QWidget* parent)
    : ConstrainedBox(parent)
    , box_(new ui::DecoratedBox(this))
    , text_(new ConversationBubbleText({}, box_))
    , buttons_(new ui::WrapRow({buttonGap, buttonGap}, Qt::AlignRight, box_))
    , listen_(new ReplayButton({}, buttons_))
{
    auto* column = new QWidget(box_);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(buttonGap);
    layout->addWidget(text_);
    layout->addWidget(buttons_);
    buttons_->add(listen_);
    ui::markPaintOwner(text_, QStringLiteral("text"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});
    ui::markPaintOwner(box_, QStringLiteral("container"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::cardEdge)}});
    box_->setContent(column);
    setChild(box_);
    // Comes last because apply() works on the box, text and buttons set up above.
    apply(props);
}

void TutorBubble::apply(const TutorBubbleProps& props)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // form_ starts empty and so differs from either form, which makes the first apply set
    // decoration and padding.
    if (form_ != props.form) {
        form_ = props.form;
        box_->setLayers({tutorBubbleDecoration(props.form)});
        box_->layout()->setContentsMargins(tutorBubblePadding(props.form));
    }
    text_->apply({.paragraphs = props.paragraphs, .englishFace = props.form == TutorBubbleForm::reply});

    const QString replayId = resolvedReplayId(props);
    listen_->apply({.id = replayId, .label = texts->commonListen(), .press = props.onReplay});
    // The button and the element around it get the same id, so both follow a change of key.
    markBubbleButtonElement(listen_, replayId);

    if (props.translationId) {
        if (!translate_) {
            translate_ = new ReplayButton({}, buttons_);
            buttons_->add(translate_);
        }
        // Both states take the action away, but they look different: pending alone leaves the
        // button undimmed, while blocked also disables it at opacity 0.55.
        const bool inert = props.translationPending || props.blocked;
        translate_->apply({.id = *props.translationId + QStringLiteral("-action"),
                           .label = texts->profileTranslateAction(),
                           .press = inert ? std::function<void()>() : props.onTranslate,
                           .icon = ReplayIcon::translate,
                           .disabled = props.blocked,
                           .disabledOpacity = 0.55});
    } else if (translate_) {
        // The pointer is cleared so that a later id creates a new button and translateButton()
        // returns null until then.
        delete translate_;
        translate_ = nullptr;
    }
    buttons_->updateGeometry();

    // A first apply without a key matches the empty markedKey_ and is skipped, as the new box has
    // no identity to remove.
    if (props.bubbleKey != markedKey_) {
        markedKey_ = props.bubbleKey;
        markChatBubble(box_, props.bubbleKey, {});
    }
    // fillAvailableWidth wins over the form. Otherwise a question stops at 748, and a reply in a
    // 1000 wide parent may take 800.
    if (props.fillAvailableWidth)
        setRule({.fill = true});
    else if (props.form == TutorBubbleForm::profileQuestion)
        setRule({.maximum = questionMaximumWidth});
    else
        setRule({.fraction = 0.8});
    setAlignment(Qt::AlignLeft);
    updateGeometry();
}

} // namespace kelmora
