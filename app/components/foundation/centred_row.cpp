#include "app/components/foundation/centred_row.h"

#include <QBoxLayout>
#include <QWidget>

namespace kelmora::ui {

namespace {

// Far above the stretches beside it: the widget takes the room up to its width first.
constexpr int widgetStretch = 1000;

} // namespace

QHBoxLayout* centredRow(QWidget* widget, int maximumWidth)
{
    widget->setMaximumWidth(maximumWidth);
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget, widgetStretch);
    row->addStretch(1);
    return row;
}

} // namespace kelmora::ui
