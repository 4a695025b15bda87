#pragma once

#include <QApplication>

namespace kelmora {

// Installs one filter of this type on the application, for all its windows; later calls do
// nothing. The application owns the filter.
template<typename Filter>
void installApplicationEventFilterOnce()
{
    static Filter* installed = nullptr;
    if (installed)
        return;
    installed = new Filter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace kelmora
