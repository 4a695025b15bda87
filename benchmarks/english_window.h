#pragma once

#include "app/components/foundation/ui_environment.h"
#include "app/texts/localization_scope.h"

#include <QApplication>
#include <QWidget>

namespace kelmora::test {

// A shown 1440 x 1004 window with English texts and a UI environment, for screens to stand in.
struct EnglishWindow {
    EnglishWindow()
    {
        window.resize(1440, 1004);
        new LocalizationScope(Locale(QStringLiteral("en")), &window);
        new ui::UiEnvironment(&window);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
};

} // namespace kelmora::test
