/*
 * Builds the learner's message bubble and the tutor's typing bubble, both as a decorated box
 * inside a constrained box. The constructors set decoration, padding and width rule once.
 * LearnerBubble::apply() then changes just the paragraphs and the identity, while the typing
 * bubble keeps the key it was made with.
 */
#include "app/components/bubbles/learner_bubble.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/activity_indicators.h"
#include "app/texts/app_localizations.h"

#include <QLayout>

namespace kelmora {

// box_ has to be declared before text_, which takes it as its parent during initialisation.
LearnerBubble::LearnerBubble(const LearnerBubbleProps& props, QWidget* parent)
    : ConstrainedBox(parent)
    , box_(new ui::DecoratedBox(this))
    , text_(new ConversationBubbleText({.color = DesignTokens::color(Palette::paper)}, box_))
{
    ui::Decoration box;
    box.radii = {18, 18, 4, 18};
    box.gradient = ui::LinearGradientSpec::topToBottom(
        {{0, DesignTokens::color(Palette::learnerDarkTop)}, {1, DesignTokens::color(Palette::learnerDarkBottom)}});
    box_->setLayers({box});
    box_->setContent(text_, QMargins(18, 14, 18, 14));
    ui::markPaintOwner(text_, QStringLiteral("label"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::paper)}});
    ui::markPaintOwner(box_, QStringLiteral("container"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::ink)}});
    setChild(box_);
    setRule({.fraction = 0.8});
    setAlignment(Qt::AlignRight);
    apply(props);
}

void LearnerBubble::apply(const LearnerBubbleProps& props)
{
    // The colour is passed again because these props replace the earlier ones whole; without it
    // the text would turn from paper to ink.
    text_->apply({.paragraphs = props.paragraphs, .color = DesignTokens::color(Palette::paper)});
    // markedKey_ starts empty, which looks the same as a bubble without a key. marked_ tells the
    // two apart, so the first apply marks the box even when no key is given.
    if (!marked_ || props.bubbleKey != markedKey_) {
        marked_ = true;
        markedKey_ = props.bubbleKey;
        markChatBubble(box_, props.bubbleKey, {ui::VisualPaintAspect::border});
    }
    // New paragraphs can change the height, so the parent layout has to ask for the size again.
    updateGeometry();
}

TutorTypingBubble::TutorTypingBubble(const QString& bubbleKey, QWidget* parent)
    : ConstrainedBox(parent)
    , box_(new ui::DecoratedBox(this))
{
    ui::Decoration box;
    box.radii = {22, 22, 22, 6};
    box.gradient = ui::LinearGradientSpec::topToBottom(
        {{0, DesignTokens::color(Palette::paperBright)}, {1, DesignTokens::color(Palette::bubbleShade)}});
    box.shadows = DesignTokens::paperBubbleShadows();
    box_->setLayers({box});
    auto* dots = new TypingIndicator(box_);
    // The dots say nothing themselves; the label and the live role are set on the box below.
    ui::hideFromAccessibility(dots);
    box_->setContent(dots, QMargins(18, 14, 18, 14));
    ui::markPaintOwner(box_, QStringLiteral("container"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::cardEdge)}});
    ui::setKey(box_, bubbleKey);
    setChild(box_);
    setRule({});
    ui::setSemantics(
        box_,
        {.label = AppLocalizations::of(this)->bubbleTutorTyping(), .role = ui::SemanticsRole::live, .container = true});
}

} // namespace kelmora
