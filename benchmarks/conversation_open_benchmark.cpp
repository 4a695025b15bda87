// Opening one conversation of 200, 2,000 and 24,000 stored turns (corrections, dialect notes,
// translations and a dialect marker now and then, held packed as a loaded file holds them): the
// conversation screen's first frame, made, shown, laid out at the history's end and painted
// (target: the same at every size, within 20 %; "history_turns" names the size). Then, apart, in
// the UI thread's own time:
// the longest the UI thread is held at a time while the history jumps from its end to its top
// ("jump_stall_ms", target: under 16 ms), and after one new turn the screen's refresh, laid out
// and at the new end ("refresh_ms", target: the same at every size) and the frame that paints it
// ("paint_ms", target: under 16 ms).

#include "app/core/state/file_turn_packing.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "benchmarks/benchmark_conversation_props.h"
#include "benchmarks/corrected_turn.h"
#include "benchmarks/english_window.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace {

using namespace kelmora;
using namespace kelmora::test;

// The UI thread's own time: a loaded machine's other work does not count in.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Times every event the loop delivers (with all it sends on the way): each is a stretch the UI
// thread is held.
class StallTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const qint64 start = threadNanoseconds();
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        longestNanoseconds = std::max(longestNanoseconds, threadNanoseconds() - start);
        return handled;
    }

    static inline qint64 longestNanoseconds = 0;

private:
    int depth_ = 0;
};

// A turn of a real history: most corrected, some with two dialect notes, most translated, and
// now and then the learner switched dialect.
ConversationTurn historyTurn(int index)
{
    if (index % 997 == 0)
        return ConversationTurn::dialectChangeMarker(QStringLiteral("variant-%1").arg(index),
                                                     QStringLiteral("English US → English UK"));
    ConversationTurn turn = correctedTurn(index);
    TutorReply& reply = turn.tutorReply;
    if (index % 5 == 0) {
        reply.correctionEnglishForm.reset();
        reply.correctionExplanation.reset();
    }
    if (index % 7 == 0)
        reply.dialectDifferences.append({.americanEnglishForm = QStringLiteral("movie theater"),
                                         .britishEnglishForm = QStringLiteral("cinema"),
                                         .meaningSentence = QStringLiteral("A place where films are shown.")});
    if (index % 3 != 0)
        reply.learnerTranslations.insertOrAssign(QStringLiteral("en"),
                                                 QStringLiteral("To brzmi fajnie! Co widziałeś?\n\nUwielbiam filmy."));
    return turn;
}

// Packed as the file's reader leaves them; made once per size.
const TurnList& storedTurns(int count)
{
    static std::map<int, TurnList> made;
    TurnList& turns = made[count];
    if (turns.isEmpty()) {
        for (int index = 1; index <= count; ++index)
            turns.appendPacking(historyTurn(index), fileTurnPacking());
    }
    return turns;
}

// The screen made, shown and laid out at the history's end, as the screen's reveal puts it
// before the first paint.
ConversationScreen* shownAtTheEnd(const ConversationScreenLayoutProps& props, QWidget& window)
{
    auto* screen = new ConversationScreen(props, {}, &window);
    screen->setGeometry(window.rect());
    screen->show();
    QApplication::processEvents();
    QScrollBar* bar = screen->surface()->history()->scrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    return screen;
}

// Runs the loop until the history has built all it wants near its view.
void settle(const ConversationHistory* history)
{
    qsizetype made = -1;
    for (int round = 0; round < 50 && made != history->rowsMade(); ++round) {
        made = history->rowsMade();
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    }
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// The longest stretch the jump from the end to the top holds the UI thread: the jump itself,
// then every event until the rows near the top are built.
double jumpStallMs(ConversationHistory* history)
{
    QScrollBar* bar = history->scrollBar();
    const qint64 start = threadNanoseconds();
    bar->setValue(0);
    const qint64 jumped = threadNanoseconds() - start;
    StallTimingApplication::longestNanoseconds = 0;
    settle(history);
    return milliseconds(std::max(jumped, StallTimingApplication::longestNanoseconds));
}

struct NewTurnCosts {
    double refreshMs = 0;
    double paintMs = 0;
};

// After each new turn: the screen's refresh with it, laid out and at the new end, then the frame
// that paints it.
NewTurnCosts newTurnCosts(ConversationScreen* screen, ConversationScreenLayoutProps props, int rounds)
{
    ConversationHistory* history = screen->surface()->history();
    QScrollBar* bar = history->scrollBar();
    bar->setValue(bar->maximum());
    settle(history);
    qint64 refresh = 0;
    qint64 paint = 0;
    int next = int(props.surface.history.turns.size()) + 1;
    for (int round = 0; round < rounds; ++round) {
        props.surface.history.turns.append(historyTurn(next++));
        const qint64 start = threadNanoseconds();
        screen->apply(props);
        bar->setValue(bar->maximum());
        const qint64 refreshed = threadNanoseconds();
        refresh += refreshed - start;
        QApplication::processEvents();
        paint += threadNanoseconds() - refreshed;
        settle(history);
    }
    return {milliseconds(refresh) / rounds, milliseconds(paint) / rounds};
}

void openConversation(benchmark::State& state)
{
    const int turns = int(state.range(0));
    const ConversationScreenLayoutProps props = benchmarkConversationProps(storedTurns(turns));
    EnglishWindow window;
    qsizetype rowsBuilt = 0;
    for (auto _ : state) {
        ConversationScreen* screen = shownAtTheEnd(props, window.window);
        window.window.repaint();
        state.PauseTiming();
        rowsBuilt = screen->surface()->history()->rowsMade();
        delete screen;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["history_turns"] = turns;
    state.counters["rows_built"] = double(rowsBuilt);

    ConversationScreen* screen = shownAtTheEnd(props, window.window);
    settle(screen->surface()->history());
    state.counters["jump_stall_ms"] = jumpStallMs(screen->surface()->history());
    const NewTurnCosts costs = newTurnCosts(screen, props, 10);
    state.counters["refresh_ms"] = costs.refreshMs;
    state.counters["paint_ms"] = costs.paintMs;
    delete screen;
}
BENCHMARK(openConversation)->Arg(200)->Arg(2000)->Arg(24000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks<StallTimingApplication>(argc, argv, {.sharedTexts = true});
}
