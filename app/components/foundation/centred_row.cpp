#include "app/components/foundation/centred_row.h"

#include <QBoxLayout>
#include <QWidget>

namespace kelmora::ui {

namespace {

// Far above the stretches beside it: the widget takes the room up to its maximum first.
constexpr int widgetStretch = 1000;

} // namespace

void addCentredUpToMaximum(QBoxLayout* column, QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget, widgetStretch);
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace kelmora::ui
