// A bare Qt window, a QMainWindow with a label, placed as the program places its window: what the
// program's start is measured against. It says when its label was first painted, in the words
// the program uses.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScreen>

namespace {

Q_LOGGING_CATEGORY(startupLog, "kelmora.startup")

class FirstPaintNotice : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            qCDebug(startupLog) << "first frame painted";
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("Kelmora"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    FirstPaintNotice notice;
    label->installEventFilter(&notice);
    window.resize(window.screen()->availableGeometry().size());
    window.show();
    return application.exec();
}
