#pragma once

#include "app/shell/destination_views.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

namespace kelmora {

// Shows the starting data status while the bootstrap runs, its failure if it fails, and then the
// view of the navigator's destination (or, while a permission interruption is pending, the
// permission recovery view). Every change is one refresh in the next frame, never inside a notification;
// a screen is recreated only when its destination or key changes.
class ApplicationScreenHost : public QWidget {
    Q_OBJECT

public:
    struct Services {
        DestinationServices destinations{};
        // Loads the state, restores the return screen and checks the permissions at start; it
        // reports its own failures, the host shows them.
        std::function<QCoro::Task<void>()> bootstrap{};
        // The error reporter's current screen.
        std::function<void(const QString&)> setScreen{};
        // After the first frame that showed a real destination.
        std::function<void()> firstNormalSurface{};
    };

    explicit ApplicationScreenHost(Services services, QWidget* parent = nullptr);

    // The shown page (status, failure or screen).
    QWidget* page() const noexcept { return page_; }
    // Names what is shown: "bootstrap", "failure", "recovery:<interruption>" or "destination:<name>[:<key>]".
    const QString& pageKey() const noexcept { return pageKey_; }
    bool bootstrapped() const noexcept { return bootstrapped_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> runBootstrap();
    void scheduleRefresh();
    void refresh();
    void showPage(const QString& key, const std::function<QWidget*(QWidget* parent)>& build, bool inEntryCanvas);
    void placePage();

    Services services_;
    bool bootstrapped_ = false;
    std::exception_ptr bootstrapError_;
    QString pageKey_;
    QPointer<QWidget> page_;
    bool pageInEntryCanvas_ = false;
    // The page is a destination's screen (not a status standing in for it).
    bool screenShown_ = false;
};

} // namespace kelmora
