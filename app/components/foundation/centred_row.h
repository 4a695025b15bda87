#pragma once

class QHBoxLayout;
class QWidget;

namespace kelmora::ui {

// A row that centres the widget and gives it the room up to its maximum width first, all of it
// where there is less (a phone's width): a widget added to a column with Qt::AlignHCenter would
// be laid out at its hint's width instead.
QHBoxLayout* centredRow(QWidget* widget, int maximumWidth);

} // namespace kelmora::ui
