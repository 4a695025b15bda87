// Cost of the UI foundation's two hot paths: a paint of the porcelain backdrop with its grain
// over a 1440 x 900 work surface (target: under 2 ms; the first paint composes fill, glow and
// grain, later paints copy the composed image), and the element map of a frame capture over a
// window of 500 marked elements with texts and paint owners (target: under 50 ms).

#include "app/components/foundation/grain_tile.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/porcelain_backdrop.h"
#include "app/components/surfaces/sound_circle.h"
#include "app/shell/keyed_element_geometry.h"
#include "benchmarks/widget_benchmark_main.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace kelmora;

void backdropPaint(benchmark::State& state)
{
    QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
    ui::GrainTile& tile = ui::GrainTile::shared();
    tile.image();
    for (auto _ : state) {
        QPainter painter(&target);
        PorcelainBackdrop::paintBackdrop(painter, QRectF(0, 0, 1440, 900), tile);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(backdropPaint)->Unit(benchmark::kMillisecond);

void backdropRepaint(benchmark::State& state)
{
    PorcelainBackdrop backdrop;
    backdrop.resize(1440, 900);
    QImage target(1440, 900, QImage::Format_ARGB32_Premultiplied);
    backdrop.render(&target);
    for (auto _ : state) {
        backdrop.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(backdropRepaint)->Unit(benchmark::kMillisecond);

// 100 marked cards, each with a keyed title, a text, a marked button and a sound circle.
void captureOfFiveHundredElements(benchmark::State& state)
{
    QWidget window;
    window.resize(1440, 1004);
    auto* surface = new QWidget(&window);
    surface->setGeometry(window.rect());
    ui::setSemantics(surface, {.identifier = QStringLiteral("element.product-work-surface")});
    for (int index = 0; index < 100; ++index) {
        auto* card = new QWidget(surface);
        card->setGeometry((index % 10) * 140, (index / 10) * 100, 130, 90);
        ui::VisualElementSpec spec;
        spec.id = QStringLiteral("card-%1").arg(index);
        spec.role = QStringLiteral("card");
        ui::markElement(card, spec);
        auto* title = new ui::TextView(QStringLiteral("Title %1").arg(index), {}, card);
        title->setGeometry(4, 4, 120, 20);
        ui::setKey(title, QStringLiteral("card-title-%1").arg(index));
        auto* body = new ui::TextView(QStringLiteral("Body"), {}, card);
        body->setGeometry(4, 28, 120, 20);
        ui::markVisualElement(body, QStringLiteral("text"), ui::ElementKey(QStringLiteral("card-body-%1").arg(index)));
        auto* button = new QWidget(card);
        button->setGeometry(4, 52, 60, 30);
        ui::markSharedMaterialComponent(button, ui::MaterialComponent::actionButton,
                                        QStringLiteral("card-action-%1").arg(index));
        ui::markPaintOwner(button, QStringLiteral("container"), {{ui::VisualPaintAspect::surface, Qt::white}});
        auto* circle = new SoundCircle({}, card);
        circle->move(90, 54);
        ui::markVisualElement(circle, QStringLiteral("button"),
                              ui::ElementKey(QStringLiteral("card-sound-%1").arg(index)));
    }
    window.show();
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(keyedElementGeometry(&window));
    state.counters["elements"] = double(keyedElementGeometry(&window).size());
}
BENCHMARK(captureOfFiveHundredElements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runWidgetBenchmarks(argc, argv, {.accessibility = false});
}
