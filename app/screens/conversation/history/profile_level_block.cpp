/*
 * Lays out the level choices, their legend and a cancel button for editing a level in place. Two
 * helpers turn the block's props into props for the choices and for the button, and both the
 * constructor and apply go through them, so first display and later updates agree. The block does
 * not store the props: a chosen level travels out through the callbacks, and the new selection
 * comes back with the next apply.
 */
#include "app/screens/conversation/history/profile_level_block.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/texts/app_localizations.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {

// The callbacks are copied into the lambda, so it does not depend on props after this returns.
// Selecting runs before saving, so the save can find the new level, and an empty callback is
// skipped.
ProfileLevelChoicesProps choicesProps(const ProfileLevelBlockProps& props)
{
    return {.selected = props.selectedLevel,
            .onSelected =
                [select = props.onSelectLevel, save = props.onSaveLevel](EnglishLevel level) {
                    if (select)
                        select(level);
                    if (save)
                        save();
                },
            .choiceWidth = profileLevelChoiceWidth,
            .selectedBackground = DesignTokens::color(Palette::stateFill)};
}

// The bordered text action's padding at each side.
constexpr double borderedPadding = 20;

ActionButtonProps cancelProps(const AppLocalizations& texts, const ProfileLevelBlockProps& props)
{
    return {.label = texts.commonCancel(),
            .press = props.onCancel,
            .variant = ActionButtonVariant::text,
            .semanticsIdentifier = QStringLiteral("profile-edit-cancel"),
            .key = QStringLiteral("profile-edit-cancel"),
            .fixedSize = QSizeF(94.4, 39),
            .textHover = TextActionHover::surface};
}

} // namespace

ProfileLevelBlock::ProfileLevelBlock(const ProfileLevelBlockProps& props, QWidget* parent)
    : QWidget(parent)
    , choices_(new ProfileLevelChoices(choicesProps(props), this))
    , cancel_(new ActionButton(cancelProps(*AppLocalizations::of(parent), props), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    column->addWidget(choices_);
    column->addWidget(new ProfileLevelLegend(this));
    column->addWidget(cancel_, 0, Qt::AlignLeft);
    // The button already has its props, but only apply measures the label and widens the button if
    // needed.
    apply(props);
}

void ProfileLevelBlock::apply(const ProfileLevelBlockProps& props)
{
    choices_->apply(choicesProps(props));
    // Starts from the fixed 94.4 each time, so a button widened for a long label becomes narrow
    // again when a shorter one follows.
    ActionButtonProps cancel = cancelProps(*AppLocalizations::of(this), props);
    cancel_->apply(cancel);
    // A label longer than "Cancel" (another language) widens the pill rather than lose its end.
    const double labelled = cancel_->label()->sizeHint().width() + 2 * borderedPadding;
    // The label is measured after the first apply, when it carries the current text. A label 54
    // wide needs 54 + 40 = 94 and keeps 94.4; one 70 wide needs 110, so the button is applied
    // again at that width.
    if (labelled > cancel.fixedSize->width()) {
        cancel.fixedSize->setWidth(labelled);
        cancel_->apply(cancel);
    }
}

} // namespace kelmora
