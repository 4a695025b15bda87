// Cost of the conversation history at 2,000 turns, each with a correction, a dialect note and a
// stored translation, scrolled to its end: refreshing it after one new turn, laid out and scrolled
// to (target: under 8 ms on the UI thread, with only the new turn's row made:
// "rows_made_per_refresh" is 1; the frame that then paints it is "paint_ms"), and the resident
// memory the history takes ("history_mb", target: under 60 MB; rows far from the view are not
// built).

#include "app/components/foundation/ui_environment.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/corrected_turn.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;
using namespace kelmora::test;

constexpr int historyTurns = 2000;

// A corrected turn with its reply translated, as a learner who asked for it has it.
ConversationTurn richTurn(int index)
{
    ConversationTurn turn = correctedTurn(index);
    turn.tutorReply.learnerTranslations.insertOrAssign(QStringLiteral("en"),
                                                       QStringLiteral("To brzmi fajnie! Co widziałeś?"));
    return turn;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// A shown history of 2,000 rich turns, scrolled to its end.
struct LongHistory {
    LongHistory();
    QWidget window;
    ConversationHistory* history = nullptr;
    ConversationHistoryProps props{};
    double builtMegabytes = 0;
};

LongHistory::LongHistory()
{
    window.resize(1440, 1004);
    new LocalizationScope(Locale(QStringLiteral("en")), &window);
    new ui::UiEnvironment(&window);
    history = new ConversationHistory(&window);
    history->setGeometry(0, 0, 1096, 900);
    window.show();
    QApplication::processEvents();

    const double before = residentMegabytes();
    TurnList turns;
    for (int i = 1; i <= historyTurns; ++i)
        turns.append(richTurn(i));
    props = {.greeting = QStringLiteral("Hello, I'm Ava."), .turns = turns};
    history->apply(props);
    QApplication::processEvents();
    // The screen's scroller keeps the newest turn in view.
    for (int pass = 0; pass < 6; ++pass) {
        history->scrollBar()->setValue(history->scrollBar()->maximum());
        QApplication::processEvents();
    }
    builtMegabytes = residentMegabytes() - before;
}

void refreshAfterOneNewTurn(benchmark::State& state)
{
    LongHistory long_;
    ConversationHistory* history = long_.history;
    const ConversationHistoryProps& props = long_.props;
    state.counters["history_mb"] = long_.builtMegabytes;

    int next = historyTurns + 1;
    qsizetype made = 0;
    qint64 paintNanoseconds = 0;
    QElapsedTimer paint;
    for (auto _ : state) {
        // Timed: the new props applied and laid out, the view moved to the new end.
        ConversationHistoryProps longer = props;
        longer.turns.append(richTurn(next++));
        const qsizetype madeBefore = history->rowsMade();
        history->apply(longer);
        history->scrollBar()->setValue(history->scrollBar()->maximum());
        made += history->rowsMade() - madeBefore;
        state.PauseTiming();
        paint.start();
        QApplication::processEvents();
        paintNanoseconds += paint.nsecsElapsed();
        history->apply(props);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_made_per_refresh"] = double(made) / double(state.iterations());
    // The frame that paints the new turn, apart (its shadows are drawn once per new bubble).
    state.counters["paint_ms"] = double(paintNanoseconds) / 1e6 / double(state.iterations());
}
BENCHMARK(refreshAfterOneNewTurn)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same props again: what a rebuild of the screen costs the history when nothing changed.
void refreshUnchanged(benchmark::State& state)
{
    LongHistory long_;
    for (auto _ : state)
        long_.history->apply(long_.props);
}
BENCHMARK(refreshUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {.sharedTexts = true});
}
