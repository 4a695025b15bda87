#pragma once

#include <QSize>
#include <QWidget>

namespace kelmora {
namespace ui {
class FrameScheduler;
class UiEnvironment;
} // namespace ui
class LocalizationScope;
} // namespace kelmora

namespace kelmora::test {

// A window for component tests: English texts, a UI environment with its frames, shown
// offscreen at the given size.
class ComponentStage {
public:
    explicit ComponentStage(QSize size = QSize(1440, 1004));

    QWidget* window() noexcept { return &window_; }
    ui::FrameScheduler& frames();
    LocalizationScope* scope() const noexcept { return scope_; }
    // Shows the window, makes it active and runs a frame.
    void show();
    // Lays the widget over the whole window, then shows it.
    void showFilledWith(QWidget* content);

private:
    QWidget window_;
    LocalizationScope* scope_;
    ui::UiEnvironment* environment_;
};

} // namespace kelmora::test
