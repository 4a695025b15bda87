// Cost of one keystroke in the conversation composer holding a 9,000-unit draft, shaped (target:
// under 8 ms): the key reaches the field, the draft goes back to the composer in its props as the
// screen would pass it, and the layout and the repaint of the composer run. Composer only. The
// keys alternate a letter and Backspace, so the draft stays at 8,999 to 9,000 units (sendable);
// argument 0 leaves out the layout and the repaint.

#include "app/components/foundation/ui_environment.h"
#include "app/screens/conversation/composer/composer_text_field.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/texts/localization_scope.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;

QString wordsOf(qsizetype units)
{
    QString text;
    while (text.size() < units)
        text += QStringLiteral("practice ");
    return text.left(units);
}

void keystrokeInALongDraft(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    new LocalizationScope(Locale(QStringLiteral("en")), &window);
    new ui::UiEnvironment(&window);
    ConversationComposerProps props{.draft = wordsOf(8999), .usage = DailyUsageView(std::nullopt, 20 * 60)};
    ConversationComposer* composer = nullptr;
    composer = new ConversationComposer(props,
                                        {.draftChanged =
                                             [&](const QString& text) {
                                                 props.draft = text;
                                                 composer->apply(props);
                                             }},
                                        &window);
    composer->setGeometry(0, 604, 1440, 400);
    window.show();
    QApplication::processEvents();
    composer->focusField();
    composer->field()->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    bool typing = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, typing ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                      typing ? QStringLiteral("a") : QString());
        QApplication::sendEvent(composer->field(), &key);
        if (state.range(0))
            QApplication::processEvents();
        typing = !typing;
    }
    state.counters["draft_units"] = double(props.draft.size());
}
BENCHMARK(keystrokeInALongDraft)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {});
}
