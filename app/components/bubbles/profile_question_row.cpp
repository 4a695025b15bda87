/*
 * Shows a profile question with its translation and, after a failure, a retry button. apply()
 * updates the bubble first, then creates, refreshes or deletes the retry widget, and last passes
 * the translation and that widget to the presentation around the bubble.
 */
#include "app/components/bubbles/profile_question_row.h"

#include "app/components/actions/action_button.h"
#include "app/components/bubbles/tutor_bubble.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/translation/tutor_translation_presentation.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

namespace kelmora {

// bubble_ is made before presentation_, which takes both the bubble and its box.
ProfileQuestionRow::ProfileQuestionRow(QWidget* parent)
    : ConstrainedBox(parent)
    , bubble_(new TutorBubble({.form = TutorBubbleForm::profileQuestion}, this))
    , presentation_(new TutorTranslationPresentation(bubble_, bubble_->box(), this))
{
    // The row sets no limit of its own; the 748 maximum comes from the bubble's rule.
    setRule({});
    setChild(presentation_);
}

void ProfileQuestionRow::apply(const StaticTutorTextProps& props)
{
    // With a translation present this leaves the translate id and action unset, which is why both
    // are assigned again below.
    TutorBubbleProps bubble = staticTutorBubble(props, TutorBubbleForm::profileQuestion);
    // The question's translate button stays while a translation is shown, without its action.
    bubble.translationId = props.translationKey;
    bubble.onTranslate = props.translation ? std::function<void()>() : props.onTranslate;
    bubble_->apply(bubble);
    if (props.failed) {
        const QString id = props.translationKey + QStringLiteral("-retry");
        const ActionButtonProps cta{.label = AppLocalizations::of(this)->commonRetry(),
                                    .press = props.blocked ? std::function<void()>() : props.onTranslate,
                                    .variant = ActionButtonVariant::text,
                                    .key = id,
                                    .textShowsIcon = true};
        // The first failure builds the wrapper, icon and layout; a further failed apply keeps them
        // and refreshes the button's props, such as an action emptied by blocked.
        if (!retry_) {
            retry_ = new QWidget(presentation_);
            ui::markElement(retry_, {.id = id, .role = QStringLiteral("button")});
            retryButton_ = new ActionButton(cta, retry_);
            retryButton_->setIcon(
                new GlyphIcon({.glyph = Glyph::refresh, .size = 16, .color = DesignTokens::color(Palette::mutedInk)}));
            auto* layout = new QVBoxLayout(retry_);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(retryButton_, 0, Qt::AlignLeft);
        } else {
            retryButton_->apply(cta);
        }
    } else if (retry_) {
        // Deleting the wrapper deletes the button inside it, so both pointers are cleared and the
        // next failure builds them anew.
        delete retry_;
        retry_ = nullptr;
        retryButton_ = nullptr;
    }
    // This follows the retry branch so that the presentation gets the current widget, or null when
    // there is none.
    presentation_->apply(
        {.translationId = props.translationKey, .translation = translationParagraphs(props.translation)}, retry_);
    updateGeometry();
}

} // namespace kelmora
