// Cost of two entry screens: the tutor selection's first frame, from construction to the painted
// grid (target: under 50 ms), and a language preview on the UI language screen, from the tap to
// the repainted screen in the new language (target: under 100 ms).

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/tutor_identity/portrait_library.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/screens/setup/tutor_selection/tutor_selection_props.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/screens/setup/ui_language/ui_language_screen.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"
#include "benchmarks/widget_benchmark_main.h"
#include "tests/support/recording_ui_language_platform.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;
using namespace kelmora::test;

// Builds real screens in an offscreen image and times how long they take to appear or change. Both
// measures call the frame scheduler by hand and render straight into a QImage, so no pass waits
// for the event loop to ask for a repaint. The first makes a new window and screen in every pass
// and shares only the warmed-up portraits. The second keeps one screen, and a language change
// travels from the choice through the source's signal to the localization scope around the screen.
void tutorSelectionFirstFrame(benchmark::State& state)
{
    // The catalogue must hold at least seven tutors, because index 6 is read here.
    const QStringList recent{tutorCatalog()[6].id, tutorCatalog()[2].id};
    // The process's portraits, warmed up as the application's start-up does.
    const auto portraits = std::make_shared<PortraitLibrary>();
    // Waiting for the warm-up keeps the loading of portraits out of the first timed pass.
    PortraitLibrary::warmUp(portraits, tutorSelectionPortraits(tutorCatalog(), 1)).waitForFinished();
    for (auto _ : state) {
        // A fresh window each time: nothing painted before, no shadow drawn yet.
        state.PauseTiming();
        QWidget window;
        window.resize(1440, 1004);
        // The window is the parent and deletes the scope and the environment with itself, so
        // neither is deleted by hand.
        new LocalizationScope(Locale(QStringLiteral("en")), &window);
        auto* environment = new ui::UiEnvironment(&window);
        environment->setPortraits(portraits);
        window.show();
        QApplication::processEvents();
        QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        auto* screen = new TutorSelectionScreen(
            {.tutors = tutorCatalog(), .recentTutorIds = recent, .dialect = EnglishDialect::us}, &window);
        screen->setGeometry(window.rect());
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        screen->show();
        environment->frames().runFrame();
        window.render(&target);
        state.PauseTiming();
        // The screen is removed with the clock stopped, and the events this leaves behind are
        // handled before timing resumes.
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(tutorSelectionFirstFrame)->Unit(benchmark::kMillisecond);

void uiLanguagePreview(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    auto* scope = new LocalizationScope(Locale(QStringLiteral("en")), &window);
    auto* environment = new ui::UiEnvironment(&window);
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("en")))};
    RecordingUiLanguagePlatform platform;
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("en")), platform, [](std::exception_ptr) {}};
    // This link carries a preview to the texts: without it the source would change while the scope
    // kept its old locale. The window is the context object, so the connection ends with it.
    QObject::connect(&source, &LearnerLanguageSource::changed, &window, [&] { scope->setAppLocale(source.locale()); });
    auto* screen = new UiLanguageScreen(
        choice, [] {}, &window);
    screen->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    bool german = false;
    for (auto _ : state) {
        // Flips before use, so the passes go German, Japanese, German and so on. Each preview
        // therefore differs from the language on screen, the starting English included, and none
        // is a change to the same language.
        german = !german;
        choice.preview(Locale(german ? QStringLiteral("de") : QStringLiteral("ja")));
        environment->frames().runFrame();
        window.render(&target);
    }
}
BENCHMARK(uiLanguagePreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {.sharedTexts = true});
}
