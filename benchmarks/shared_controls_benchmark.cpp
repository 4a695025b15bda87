// Cost of two shared controls: the first frame of the UI-language popover with its 31 options
// (target: under 30 ms from the open flag to the painted popover), and a tick of a running
// recording halo, which must repaint only around its control ("unrelated_paints" stays 0).

#include "app/channels/contracts/ui_language_platform.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/components/microphone/looping_motion.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/microphone/recording_indicator.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;

// Answers the language choice with empty lists and saves nothing, so the popover can be measured
// without a real platform. The two measures that follow each set up a window with English texts
// and a UI environment, then change one control per pass. The popover is opened with the clock
// running and closed with it stopped; the halo is moved on by hand while a distant widget counts
// its own paints.
class SilentPlatform : public UiLanguagePlatform {
public:
    QCoro::Task<QList<Locale>> systemLanguages() override { co_return QList<Locale>{}; }
    QCoro::Task<QList<Locale>> preferredLanguages() override { co_return QList<Locale>{}; }
    QCoro::Task<void> savePreferredLanguage(Locale) override { co_return; }
};

void languagePopoverFirstFrame(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    new LocalizationScope(Locale(QStringLiteral("en")), &window);
    auto* environment = new ui::UiEnvironment(&window);
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("en")))};
    SilentPlatform platform;
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("en")), platform, [](std::exception_ptr) {}};
    auto* menu = new LearnerLanguageHeaderMenu({.choice = &choice, .source = &source}, &window);
    menu->move(600, 20);
    window.show();
    QApplication::processEvents();
    QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Only the open flag differs from the props of the closed menu, so the pass times the way
        // from that flag to the painted popover.
        menu->apply({.choice = &choice, .source = &source, .open = true});
        environment->frames().runFrame();
        // Renders the popover's entry alone, so the window behind it adds nothing to the time.
        menu->popover()->entry()->render(&target);
        state.PauseTiming();
        // Closing and its follow-up events are finished with the clock stopped. Without this the
        // next pass would find the menu already open and have nothing to measure.
        menu->apply({.choice = &choice, .source = &source, .open = false});
        environment->frames().runFrame();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(languagePopoverFirstFrame)->Unit(benchmark::kMillisecond);

// Counts its paints; stands far from the halo.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Public so that the benchmark can reset it after the window's first paint and read it at the
    // end.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void recordingHaloTick(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    window.setAutoFillBackground(true);
    new LocalizationScope(Locale(QStringLiteral("en")), &window);
    new ui::UiEnvironment(&window);
    auto* control = new MicrophoneControl(
        {.state = MicrophoneState::recording, .label = QStringLiteral("Stop"), .press = [] {}}, &window);
    control->move(600, 800);
    auto* far = new PaintCounter(&window);
    // Covers y 0 to 599 while the control starts at y 800, which leaves a gap of 200 pixels. A
    // paint here means that the repainted area reached far beyond the control.
    far->setGeometry(0, 0, 1440, 600);
    window.show();
    QApplication::processEvents();
    // Showing the window paints this widget too, so the count starts again from zero before the
    // ticks.
    far->paints = 0;
    double value = 0;
    for (auto _ : state) {
        // Rises in steps of 0.01 and returns to 0 once it has reached 0.6, so each tick sets a
        // value other than the last and gives the halo something to repaint.
        value = value >= 0.6 ? 0 : value + 0.01;
        // Sets the motion's position directly, so the ticks follow the loop and not the clock.
        control->recordingIndicator()->motion()->freezeAt(value);
        // Repaints requested by the tick are carried out here, inside the timed pass, and this is
        // also when a stray paint would reach the counter.
        QApplication::processEvents();
    }
    state.counters["unrelated_paints"] = far->paints;
}
BENCHMARK(recordingHaloTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {});
}
