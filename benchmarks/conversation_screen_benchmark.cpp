// First frame of the conversation screen's view with 50 turns, each with a correction and a
// dialect note (target: under 120 ms): the view is made with its props, shown, laid out and
// painted once, then destroyed outside the timing.

#include "app/components/foundation/ui_environment.h"
#include "app/screens/conversation/conversation/conversation_screen.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/corrected_turn.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;

constexpr int screenTurns = 50;

ConversationScreenLayoutProps screenProps()
{
    ConversationScreenLayoutProps props;
    props.surface.header.tutor.id = QStringLiteral("benchmark-tutor");
    props.surface.header.tutor.name = QStringLiteral("Mia");
    props.surface.header.profile = {.name = QStringLiteral("Ann"), .englishLevel = EnglishLevel::intermediate};
    props.surface.history.greeting = QStringLiteral("Hello, Ann. What shall we talk about today?");
    for (int index = 0; index < screenTurns; ++index)
        props.surface.history.turns.append(correctedTurn(index));
    props.surface.dock.focusRow = ConversationFocusRowData{.actionsAvailable = true};
    props.surface.dock.usage = DailyUsageView(std::nullopt, 20 * 60);
    return props;
}

void firstFrameWithFiftyTurns(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    new LocalizationScope(Locale(QStringLiteral("en")), &window);
    new ui::UiEnvironment(&window);
    window.show();
    QApplication::processEvents();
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
    return kelmora::runWidgetBenchmarks(argc, argv, {.sharedTexts = true});
}
