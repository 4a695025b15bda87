#include "app/entry.h"
#include "engine/messenger.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new QWidget(&window);
    window.setCentralWidget(view);
    kelmora::engine::Messenger messenger;
    kelmora::startApp(messenger, *view);
    window.resize(1440, 1004);
    window.show();
    return application.exec();
}
