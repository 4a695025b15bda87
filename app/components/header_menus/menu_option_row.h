#pragma once

#include <QAbstractButton>
#include <QString>

namespace kelmora {

// An option row of a header menu: its background is the state fill while selected and the hover
// tint while hovered, in a rounded box of the menu's radius.
class MenuOptionRow : public QAbstractButton {
    Q_OBJECT

public:
    MenuOptionRow(bool selected, double radius, QString paintContext, QWidget* parent);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    double radius_;
    QString paintContext_;
    bool hovered_ = false;
};

} // namespace kelmora
