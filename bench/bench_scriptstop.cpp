// How quickly the script window answers: time from Run until the "Script running" box shows, and
// time from a Stop wanted 1 s into the run until the run has ended, for scripts that spend their
// time in different places (the interpreter, redraws of a large graph, work on large arrays, a
// large matrix inverse).
#include <chrono>
#include <functional>

#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include "app/startup.h"
#include "bench/guibenchmain.h"
#include "script/scriptUnit.h"
#include "script/scriptforms.h"

namespace {

using Tclock = std::chrono::steady_clock;

std::vector<std::unique_ptr<QWidget>>& windows() {
    static std::vector<std::unique_ptr<QWidget>> w;
    if (w.empty()) {
        registerscriptwindows();
        w = createstartupwindows();
    }
    return w;
}

double ms(Tclock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Records when the watched widget shows and hides.
class Tshowwatch : public QObject {
public:
    Tclock::time_point shown{}, hidden{};
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && shown == Tclock::time_point{})
            shown = Tclock::now();
        if (e->type() == QEvent::Hide)
            hidden = Tclock::now();
        return false;
    }
};

// Counters, in milliseconds and the largest over the iterations: box_ms from Run to the box;
// stop_ms from the moment Stop is wanted (1 s into the run) to the end of the script (the box
// goes); done_ms to the end of the Run button's work (with the redraw of the output graph that
// ends every run); gap_ms the longest time in the run without a look at the events.
void measure(benchmark::State& state, const QStringList& script) {
    windows();
    TscriptForm& form = *scriptForm;
    form.setlines(script);
    double worstbox = 0, worststop = 0, worstdone = 0, worstgap = 0;
    const std::function<bool()> hook = form.Scripter->OnStep;
    for (auto _ : state) {
        Tshowwatch watch;
        form.runningbox->installEventFilter(&watch);
        const Tclock::time_point start = Tclock::now();
        const Tclock::time_point wanted = start + std::chrono::milliseconds(1000);
        // the press of Stop, as soon as the events are looked at after the wanted moment
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (Tclock::now() >= wanted)
                form.stopButton->click();
        });
        poll.start();
        Tclock::time_point last = start;
        form.Scripter->OnStep = [&] {
            const Tclock::time_point now = Tclock::now();
            worstgap = std::max(worstgap, ms(now - last));
            last = now;
            return hook();
        };
        form.runSpeedButton->click();
        const Tclock::time_point done = Tclock::now();
        form.Scripter->OnStep = hook;
        poll.stop();
        form.runningbox->removeEventFilter(&watch);
        const Tclock::time_point shown = watch.shown == Tclock::time_point{} ? done : watch.shown;
        const Tclock::time_point ended = watch.hidden == Tclock::time_point{} ? done : watch.hidden;
        worstbox = std::max(worstbox, ms(shown - start));
        worststop = std::max(worststop, ms(ended - wanted));
        worstdone = std::max(worstdone, ms(done - wanted));
    }
    state.counters["box_ms"] = worstbox;
    state.counters["stop_ms"] = worststop;
    state.counters["done_ms"] = worstdone;
    state.counters["gap_ms"] = worstgap;
}

// The interpreter alone.
void BM_StopLoop(benchmark::State& state) { measure(state, {"x := 0;", "while true do x := x + 1;"}); }
BENCHMARK(BM_StopLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Redraws of a graph of 100 000 points.
void BM_StopRedrawLoop(benchmark::State& state) {
    measure(state, {"cleargraphic;", "x := vector(100000); y := vector(100000);",
                    "for i := 1 to 100000 do begin x[i] := i; y[i] := sin(i); end;", "drawpoints(x, y, 1);",
                    "while true do redraw;"});
}
BENCHMARK(BM_StopRedrawLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The graph grows by 20 000 points before each redraw.
void BM_StopGrowingRedraw(benchmark::State& state) {
    measure(state, {"cleargraphic;", "x := vector(20000); y := vector(20000);",
                    "for i := 1 to 20000 do begin x[i] := i; y[i] := sin(i); end;",
                    "while true do begin drawpoints(x, y, 1); redraw; end;"});
}
BENCHMARK(BM_StopGrowingRedraw)->Unit(benchmark::kMillisecond)->Iterations(1);

// Element-wise work on arrays of 4 000 000 elements.
void BM_StopArrays(benchmark::State& state) {
    measure(state, {"v := vector(4000000);", "while true do w := arrexp(v);"});
}
BENCHMARK(BM_StopArrays)->Unit(benchmark::kMillisecond)->Iterations(3);

// The inverse of a 2500 x 2500 matrix.
void BM_StopInverse(benchmark::State& state) {
    measure(state, {"n := 2500;", "a := array(n, n);", "for i := 1 to n do a[i, i] := 2 + sin(i);", "b := inv(a);"});
}
BENCHMARK(BM_StopInverse)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runguibenchmarks(argc, argv, [] { windows().clear(); });
}
