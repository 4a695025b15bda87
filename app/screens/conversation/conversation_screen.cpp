/*
 * Builds the widget tree and passes props and actions down it. The work area holds a stack, the
 * stack holds the surface, and refreshPanel() lays the dictation panel over that surface while the
 * props carry a setup failure. apply() and setActions() replace one half of the input each and
 * then refresh the panel, which needs both.
 */
#include "app/screens/conversation/conversation_screen.h"

#include "app/components/foundation/ui_environment.h"
#include "app/components/work_area/product_work_area.h"
#include "app/screens/conversation/dictation_settings_panel.h"
#include "app/screens/conversation/surface/conversation_surface.h"

#include <QBoxLayout>
#include <QEvent>

namespace kelmora {

ConversationScreen::ConversationScreen(const ConversationScreenLayoutProps& props,
                                       ConversationScreenLayoutActions actions, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , actions_(std::move(actions))
    , area_(new ProductWorkArea(this))
    , stack_(new QWidget)
    , usageScope_(new ui::UiEnvironment(stack_))
{
    usageScope_->setDailyUsageBlocked(props_.surface.dock.usage.blocks());
    area_->setChild(stack_);
    surface_ = new ConversationSurface(props_.surface, actions_.surface, stack_);
    auto* fill = new QVBoxLayout(stack_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(surface_);
    // The panel is in no layout, so the stack's resizes are watched to keep it fitted.
    stack_->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area_);
    refreshPanel();
}

void ConversationScreen::apply(const ConversationScreenLayoutProps& props)
{
    props_ = props;
    usageScope_->setDailyUsageBlocked(props_.surface.dock.usage.blocks());
    surface_->apply(props_.surface);
    refreshPanel();
}

void ConversationScreen::setActions(ConversationScreenLayoutActions actions)
{
    actions_ = std::move(actions);
    surface_->setActions(actions_.surface);
    refreshPanel();
}

DictationSettingsPanel* ConversationScreen::dictationPanel() const
{
    return panel_;
}

void ConversationScreen::refreshPanel()
{
    if (!props_.dictationSetupFailure) {
        // Deleting a null pointer does nothing, and the QPointer empties itself, so repeated calls
        // are fine.
        delete panel_;
        return;
    }
    const DictationSettingsPanelProps panel{.failureCode = props_.dictationSetupFailure->code,
                                            .dialect = props_.surface.header.configuration.currentEnglishDialect,
                                            .openSettings = actions_.openDictationSettings,
                                            .recheck = actions_.recheckDictationSettings};
    // An existing panel is updated in place, so it is not rebuilt whenever props arrive.
    if (panel_) {
        panel_->apply(panel);
        return;
    }
    panel_ = new DictationSettingsPanel(panel, stack_);
    panel_->setGeometry(stack_->rect());
    // Qt leaves a child hidden when it is added to a parent already on show, so it is shown
    // explicitly and then raised above the surface.
    panel_->show();
    panel_->raise();
}

bool ConversationScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The panel covers the whole stack.
    if (watched == stack_ && event->type() == QEvent::Resize && panel_)
        panel_->setGeometry(stack_->rect());
    // The event is watched, not consumed, so the stack still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace kelmora
