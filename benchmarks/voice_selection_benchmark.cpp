// Cost of the voice page with a large voice list: the first frame of the panel with 300 voices
// (target: under 100 ms from the props to the painted page; "rows_built" counts the rows made
// for it, those near the list's view), and a change of the selection, which must repaint only
// the two rows concerned ("rows_repainted" stays 2; under 5 ms).

#include "app/components/foundation/ui_environment.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "app/screens/setup/voice_selection/voice_selection_panel.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/english_window.h"
#include "benchmarks/widget_benchmark_main.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;
using namespace kelmora::test;

QList<SystemVoice> manyVoices(int count)
{
    const QStringList locales{QStringLiteral("en-US"), QStringLiteral("en-GB"), QStringLiteral("en-AU"),
                              QStringLiteral("en-IN")};
    QList<SystemVoice> voices;
    for (int index = 0; index < count; ++index) {
        voices.append({.id = QStringLiteral("voice.%1").arg(index),
                       .name = QStringLiteral("Voice %1").arg(index),
                       .locale = locales[index % locales.size()],
                       .gender = TutorVoiceGender::female,
                       .quality = VoiceQuality(index % 3)});
    }
    return voices;
}

VoiceSelectionPanelProps pageOf(const QList<SystemVoice>& voices, const QString& selected)
{
    return {.voices = voices,
            .selectedVoiceId = selected,
            .onBasicConsentChanged = [](bool) {},
            .onSelect = [](const SystemVoice&) {},
            .onOpenSettings = [] {},
            .onConfirm = []() -> QCoro::Task<void> { co_return; }};
}

struct Stage : EnglishWindow {
    VoiceScrollController scroll;
    VoiceRowKeys rows;
};

void firstFrameWith300Voices(benchmark::State& state)
{
    const QList<SystemVoice> voices = manyVoices(300);
    QImage target(1440, 1004, QImage::Format_ARGB32_Premultiplied);
    qsizetype rowsBuilt = 0;
    for (auto _ : state) {
        Stage stage;
        auto* panel = new VoiceSelectionPanel(nullptr, &stage.scroll, &stage.rows, &stage.window);
        panel->setGeometry(0, 0, 1440, 1004);
        panel->apply(pageOf(voices, voices[1].id));
        panel->show();
        QApplication::processEvents();
        stage.window.render(&target);
        state.PauseTiming();
        rowsBuilt = stage.rows.size();
        delete panel;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_built"] = double(rowsBuilt);
}
BENCHMARK(firstFrameWith300Voices)->Unit(benchmark::kMillisecond);

void selectionChange(benchmark::State& state)
{
    Stage stage;
    // Twelve voices keep every row in view, so a stray repaint would show.
    const QList<SystemVoice> voices = manyVoices(12);
    auto* panel = new VoiceSelectionPanel(nullptr, &stage.scroll, &stage.rows, &stage.window);
    panel->setGeometry(0, 0, 1440, 1004);
    panel->apply(pageOf(voices, voices[0].id));
    panel->show();
    QApplication::processEvents();
    PaintCounter counter;
    for (const QPointer<VoiceOption>& row : std::as_const(stage.rows))
        row->installEventFilter(&counter);
    // Between two voices of the same quality, so that only the rows change.
    const QString first = voices[0].id;
    const QString second = voices[3].id;
    bool toSecond = true;
    qint64 changes = 0;
    for (auto _ : state) {
        panel->apply(pageOf(voices, toSecond ? second : first));
        QApplication::processEvents();
        toSecond = !toSecond;
        ++changes;
    }
    state.counters["rows_repainted"] = double(counter.paints) / double(std::max<qint64>(changes, 1));
}
BENCHMARK(selectionChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {});
}
