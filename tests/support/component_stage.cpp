/*
 * Sets up one window with its text scope and UI environment, and pumps frames once it is shown and
 * active.
 */
#include "tests/support/component_stage.h"

#include "app/components/foundation/ui_environment.h"
#include "app/texts/localization_scope.h"
#include "tests/support/frame_pump.h"

#include <QApplication>
#include <QVBoxLayout>

namespace kelmora::test {

// window_ is declared first, so it is already constructed when the other two receive its address.
ComponentStage::ComponentStage(QSize size)
    : scope_(new LocalizationScope(Locale(QStringLiteral("en")), &window_))
    , environment_(new ui::UiEnvironment(&window_))
{
    window_.resize(size);
}

ui::FrameScheduler& ComponentStage::frames()
{
    return environment_->frames();
}

void ComponentStage::show()
{
    window_.show();
    QApplication::setActiveWindow(&window_);
    pumpFrames(frames());
}

void ComponentStage::showFilledWith(QWidget* content)
{
    // A widget holds one layout, so fill a stage only once.
    auto* fill = new QVBoxLayout(&window_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content);
    show();
}

} // namespace kelmora::test
