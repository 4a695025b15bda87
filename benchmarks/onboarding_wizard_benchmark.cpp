// Cost of the onboarding wizard's pages: a new microphone reading on a recording page (target:
// under 1 ms, and only the meter changes: "page_rebuilds" stays 0), and the first frame of a
// page from nothing to painted (target: under 50 ms).

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/screens/setup/onboarding/onboarding_debug_presentation.h"
#include "app/screens/setup/onboarding/onboarding_presentation_view.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;

// Holds the window, English texts, environment and row keys that the wizard's views are built on.
// One measure keeps a single view and feeds it a new reading in each pass, to see whether its page
// survives; the other builds, paints and deletes a view in each pass. The states come from debug
// names through pageOf. The environment pointer is not owned here: the window is its parent and
// deletes it.
struct Stage {
    Stage()
    {
        window.resize(1440, 1004);
        new LocalizationScope(Locale(QStringLiteral("en")), &window);
        environment = new ui::UiEnvironment(&window);
        window.show();
    }

    QWidget window;
    ui::UiEnvironment* environment;
    VoiceRowKeys rowKeys;
};

// Turns a debug name into a page's state. The callbacks are present but do nothing, so a page can
// be shown without any wizard behind it.
OnboardingPresentationViewProps pageOf(const char* kind)
{
    return {.state = onboardingPresentationStateForDebug({.kindName = QString::fromUtf8(kind)}),
            .onBack = [] {},
            .actions = {.performPrimaryAction = [](OnboardingPresentationAction) {},
                        .performSecondaryAction = [](OnboardingPresentationAction) {}}};
}

void readingOnRecordingPage(benchmark::State& state)
{
    Stage stage;
    auto* view = new OnboardingPresentationView(nullptr, nullptr, &stage.rowKeys, &stage.window);
    view->resize(stage.window.size());
    // Kept across the passes, so that only the reading differs from one apply to the next.
    OnboardingPresentationViewProps props = pageOf("microphoneActive");
    view->apply(props);
    QApplication::processEvents();
    // Remembered after the first apply. A later page at another address means that the view
    // replaced it instead of updating it.
    QWidget* page = view->page();
    int rebuilds = 0;
    int tick = 0;
    for (auto _ : state) {
        QList<double> levels(MicrophoneReading::sampleCount);
        // Makes a sawtooth that shifts by one sample per tick, so each reading differs from the
        // one before. Levels run from 0.2 to about 0.71 (0.2 + 0.6 * 6 / 7), and the pattern
        // repeats after seven ticks.
        for (qsizetype i = 0; i < levels.size(); ++i)
            levels[i] = 0.2 + 0.6 * double((tick + i) % 7) / 7;
        ++tick;
        props.state.reading = MicrophoneReading(levels, 0.8);
        view->apply(props);
        // Delivers the repaints that apply has requested, so that they count within this pass.
        QApplication::processEvents();
        if (view->page() != page)
            ++rebuilds;
    }
    state.counters["page_rebuilds"] = rebuilds;
}
BENCHMARK(readingOnRecordingPage)->Unit(benchmark::kMicrosecond);

void pageFirstFrame(benchmark::State& state, const char* kind)
{
    Stage stage;
    QImage target(stage.window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new view in each pass means that no page is left over to be updated, so the time
        // covers construction, state, frame and painting.
        auto* view = new OnboardingPresentationView(nullptr, nullptr, &stage.rowKeys, &stage.window);
        view->resize(stage.window.size());
        view->apply(pageOf(kind));
        view->show();
        stage.environment->frames().runFrame();
        view->render(&target);
        state.PauseTiming();
        delete view;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
// The second argument only labels the benchmark, as in "pageFirstFrame/microphoneIntro"; the
// string after it is what the function receives as its kind.
BENCHMARK_CAPTURE(pageFirstFrame, microphoneIntro, "microphoneIntro")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pageFirstFrame, microphonePermissionDenied, "microphonePermissionDenied")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pageFirstFrame, speechActive, "speechActive")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pageFirstFrame, summary, "summary")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {.sharedTexts = true});
}
