#pragma once

#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/kelmora_accessible.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace kelmora::test {

struct WidgetBenchmarkSetup {
    // Widgets announce themselves to accessibility as they do in the program.
    bool accessibility = true;
    // The screens read the shared English texts.
    bool sharedTexts = false;
};

// The body of a widget benchmark program's main: runs the benchmarks the command line names
// offscreen, inside a QApplication (or the given kind of it) with the bundled fonts.
template<class Application = QApplication>
int runWidgetBenchmarks(int argc, char** argv, WidgetBenchmarkSetup setup)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ui::registerBundledFonts();
    if (setup.accessibility)
        ui::installKelmoraAccessibility();
    if (setup.sharedTexts)
        loadAppSharedEnglishTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelmora::test
