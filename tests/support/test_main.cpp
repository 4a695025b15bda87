#include "app/components/actions/enter_presses_buttons.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/kelmora_accessible.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test program runs inside a Qt application, offscreen unless told otherwise.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // Text measures the same on every machine with the app's own faces.
    kelmora::ui::registerBundledFonts();
    kelmora::ui::installKelmoraAccessibility();
    kelmora::KeyboardFocusRing::install();
    kelmora::installEnterPressesButtons();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
