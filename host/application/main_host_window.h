#pragma once

#include "engine/messenger.h"

#include <QMainWindow>

#include <functional>

namespace kelmora::host {

class AppDelegate;

// The main window: its content is the view the library draws into, joined to the host by the
// engine's messenger. Making it installs every channel (through the delegate) before the
// library starts, so that no first message finds a channel without its handler.
class MainHostWindow : public QMainWindow {
    Q_OBJECT
public:
    // What runs the library in the view; the program passes kelmora::startApp.
    using LibraryEntry = std::function<void(engine::Messenger& messenger, QWidget& view)>;

    MainHostWindow(AppDelegate& delegate, const LibraryEntry& startLibrary);
    // The library goes with its view, before the messenger its channels are on.
    ~MainHostWindow() override;

    engine::Messenger& messenger() { return messenger_; }
    QWidget& view() { return *view_; }

private:
    engine::Messenger messenger_;
    QWidget* view_;
};

} // namespace kelmora::host
