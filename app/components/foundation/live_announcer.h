#pragma once

#include <QWidget>

namespace kelmora::ui {

// Reads a text out to a screen reader. Qt 6.4 has no announcement event: the announcer is a
// notification node, shown again with each text, as screen readers present a notification.
// It takes no room and no pointer.
class LiveAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit LiveAnnouncer(QWidget* parent);

    void announce(const QString& text);
    // The last text announced.
    QString text() const;
};

} // namespace kelmora::ui
