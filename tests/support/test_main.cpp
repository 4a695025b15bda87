#include "app/components/actions/enter_presses_buttons.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/actions/reading_order_tab.h"
#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/kelmora_accessible.h"
#include "base/file_work_queue.h"
#include "host/application/missing_sound_server_notice.h"
#include "tests/support/test_child_role.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program runs inside a Qt application, offscreen unless told otherwise, with a
// runtime folder of its own (Qt warns without one) and the program's way of saying that no
// sound server runs.
int main(int argc, char** argv)
{
    const QTemporaryDir runtimeFolder;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    kelmora::host::installMissingSoundServerNotice();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // Text measures the same on every machine with the app's own faces.
    kelmora::ui::registerBundledFonts();
    kelmora::ui::installKelmoraAccessibility();
    kelmora::installReadingOrderTab();
    kelmora::KeyboardFocusRing::install();
    kelmora::installEnterPressesButtons();
    if (const auto role = kelmora::test::testChildRoleOf(argc, argv))
        return role();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    kelmora::finishFileWork();
    return status;
}
