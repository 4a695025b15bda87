/*
 * Builds the wizard step where an English dialect is picked: an entry product area holds a column
 * with the stepper above a centred frame of choice buttons. The constructor creates the widgets
 * once and gives the buttons their labels. The frame's texts come from refreshTexts, which runs at
 * the end of construction and again when the localization scope reports a change. A press reaches
 * the caller through the stored props, while the back callback is handed to the area.
 */
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/wizard_frame/configuration_step_frame.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/dialect_selection/dialect_selection_props.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {
constexpr int choiceSpacing = 14;
constexpr QMargins skeletonPadding(48, 24, 48, 24);
} // namespace

DialectSelectionScreen::DialectSelectionScreen(const DialectSelectionProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , area_(new EntryProductArea(
          {.progress = EntryHeaderProgress::wizard, .onBack = props.onBack, .showHeaderPills = true}, this))
{
    auto* column = new QWidget(area_);
    // The area moves the column under its own inner column and from then on sets its geometry.
    area_->setChild(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stepper_ = new OnboardingStepper({.currentStep = 1}, column);
    layout->addWidget(stepper_);
    frame_ = new ConfigurationStepFrame({.eyebrowId = QStringLiteral("choose-variant-kicker"),
                                         .titleId = QStringLiteral("choose-variant-heading"),
                                         .bodyId = QStringLiteral("choose-variant-body")},
                                        column);
    auto* buttons = new ui::WrapRow({.between = choiceSpacing, .betweenRuns = choiceSpacing}, Qt::AlignHCenter, frame_);
    for (const DialectChoiceProps& choice : dialectSelectionChoices()) {
        ActionButtonProps button;
        button.label = dialectDisplayName(this, choice.dialect);
        // The dialect is copied into the handler because the loop variable is gone by the time of
        // a press. An empty callback is tested first, since calling an empty std::function throws.
        button.press = [this, dialect = choice.dialect] {
            if (props_.onSelect)
                props_.onSelect(dialect);
        };
        button.variant = ActionButtonVariant::primary;
        button.semanticsIdentifier = choice.semanticsIdentifier;
        button.key = choice.key;
        button.ring = true;
        choices_.append(new ActionButton(button, buttons));
        buttons->add(choices_.last());
    }
    frame_->setContent(buttons);
    // Stretch 1 gives the skeleton the height that the stepper leaves.
    layout->addWidget(new CenteredScreenSkeleton(frame_, skeletonPadding, column), 1);
    refreshTexts();
    // The scope is looked up once, here. Without one above the screen, the texts stay as first
    // read.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("dialect_selection.texts"), [this] { refreshTexts(); }));
}

void DialectSelectionScreen::refreshTexts()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    frame_->apply({.eyebrow = texts->dialectSelectionKicker(),
                   .title = texts->dialectSelectionTitle(),
                   .body = texts->dialectSelectionDescription(),
                   .eyebrowId = QStringLiteral("choose-variant-kicker"),
                   .titleId = QStringLiteral("choose-variant-heading"),
                   .bodyId = QStringLiteral("choose-variant-body")});
}

void DialectSelectionScreen::resizeEvent(QResizeEvent*)
{
    // No layout manages the area, so without this it would keep its old size when the screen is
    // resized.
    area_->setGeometry(rect());
}

} // namespace kelmora
