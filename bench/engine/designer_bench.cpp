// Edit latency of the designer on the chromatogram report (about a thousand objects on seven
// pages): one edit (a move of one object, a property change) from the command to the repainted
// page and property editor, as the author waits for it. The window runs on the offscreen
// platform at 1200 x 800.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "designer/DesignerWindow.h"
#include "engine/Report.h"

using namespace tiberlan::engine;
using namespace tiberlan::engine::designer;

namespace {

struct Fixture {
    Report report;
    std::unique_ptr<DesignerWindow> window;
    Object* target = nullptr;
    Fixture() {
        QString error;
        if (!report.loadFromFile(QStringLiteral(COMMON_REPORT_FR3), &error))
            qFatal("%s", qPrintable(error));
        DesignOptions o;
        window = std::make_unique<DesignerWindow>(report, o);
        window->resize(1200, 800);
        window->show();
        // The main page: the one with the most objects.
        int best = 1;
        size_t most = 0;
        for (int i = 1; i < window->tabs()->count(); ++i) {
            window->tabs()->setCurrentIndex(i);
            settle();
            size_t n = 0;
            for (BandItem* b : window->currentScene()->bandItems()) n += b->band()->objects().size();
            if (n > most) {
                most = n;
                best = i;
            }
        }
        window->tabs()->setCurrentIndex(best);
        settle();
        for (BandItem* b : window->currentScene()->bandItems())
            for (const auto& obj : b->band()->objects())
                if (!target && obj->asMemo()) target = obj.get();
        window->currentScene()->selectObjects({target});
        settle();
    }
    // Until the events of the edit are handled and the window painted.
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        window->repaint();
        QApplication::processEvents();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MoveOneObject(benchmark::State& state) {
    Fixture& f = fixture();
    double step = 7.559055118110236;
    for (auto _ : state) {
        Object* o = f.target;
        f.window->document().setGeometry({o}, {QRectF(o->left + step, o->top, o->width, o->height)});
        f.settle();
        step = -step;
    }
}

void BM_SetProperty(benchmark::State& state) {
    Fixture& f = fixture();
    bool bold = true;
    for (auto _ : state) {
        f.window->propertyEditor()->commit(QStringLiteral("bold"),
                                           bold ? QStringLiteral("true") : QStringLiteral("false"));
        f.settle();
        bold = !bold;
    }
}

void BM_SelectOther(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<Object*> memos;
    for (BandItem* b : f.window->currentScene()->bandItems())
        for (const auto& obj : b->band()->objects()) memos.push_back(obj.get());
    size_t i = 0;
    for (auto _ : state) {
        f.window->currentScene()->selectObjects({memos[i++ % memos.size()]});
        f.settle();
    }
}

}  // namespace

BENCHMARK(BM_MoveOneObject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SetProperty)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectOther)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fixture().window.reset();
    benchmark::Shutdown();
    return 0;
}
