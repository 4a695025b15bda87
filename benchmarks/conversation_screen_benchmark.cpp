// First frame of the conversation screen's view with 50 turns, each with a correction and a
// dialect note (target: under 120 ms): the view is made with its props, shown, laid out and
// painted once, then destroyed outside the timing.

#include "app/screens/conversation/conversation_screen.h"
#include "benchmarks/benchmark_conversation_props.h"
#include "benchmarks/corrected_turn.h"
#include "benchmarks/english_window.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;
using namespace kelmora::test;

constexpr int screenTurns = 50;

ConversationScreenLayoutProps screenProps()
{
    TurnList turns;
    for (int index = 0; index < screenTurns; ++index)
        turns.append(correctedTurn(index));
    return benchmarkConversationProps(std::move(turns));
}

void firstFrameWithFiftyTurns(benchmark::State& state)
{
    EnglishWindow stage;
    QWidget& window = stage.window;
    const ConversationScreenLayoutProps props = screenProps();
    for (auto _ : state) {
        auto* screen = new ConversationScreen(props, {}, &window);
        screen->setGeometry(window.rect());
        screen->show();
        QApplication::processEvents();
        window.repaint();
        state.PauseTiming();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(firstFrameWithFiftyTurns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {.sharedTexts = true});
}
