// Coordinates and maps: 100 000 UTM rows to degrees, and the map window with 10 000 rows rebuilt as
// markers, labelled circles, 100 group polygons or 100 group lines, alone and after another kind,
// timed until the page reports it has painted (tiles point at a closed loopback port, so nothing
// leaves the machine). The offscreen platform composites in software; under xvfb-run with
// QT_QPA_PLATFORM=xcb the page is composited with OpenGL.
#include <benchmark/benchmark.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>

#include "analyses/spatial/coordtrans.h"
#include "app/mainUnit.h"
#include "app/osmapsUnit.h"
#include "numlib/geomap.h"
#include "platform/webmap.h"

#include "bench/guibenchmain.h"

namespace {

// Runs events until done() holds (or two minutes pass).
template <typename F> void mapwaitfor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_UtmToDegrees(benchmark::State& state) {
    const int n = 100000;
    std::vector<double> cells(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        long double e = -60 + 120.0L * i / n, nn = -177 + 354.0L * ((i * 7919) % n) / n;
        int zone = 0;
        geotoutmwgs84(e, nn, zone);
        cells[3 * static_cast<size_t>(i)] = static_cast<double>(e);
        cells[3 * static_cast<size_t>(i) + 1] = static_cast<double>(nn);
        cells[3 * static_cast<size_t>(i) + 2] = i < n / 2 ? -zone : zone;
    }
    for (auto _ : state) {
        long double sum = 0;
        for (int i = 0; i < n; ++i) {
            long double lat = 0, lon = 0;
            readcoords(cfutmwgs84, &cells[3 * static_cast<size_t>(i)], lat, lon);
            sum += lat + lon;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UtmToDegrees)->Unit(benchmark::kMillisecond);

// 10 000 located rows in 100 groups of 100: a group column, latitude, longitude and a radius column.
enum Tmapmode { mmMarkers, mmCircles, mmPolygons, mmLines };

struct Tmapfixture {
    TmainForm* form = nullptr;
    TOSmapsForm* maps = nullptr;
};
Tmapfixture mapfixture;

TOSmapsForm* preparemap() {
    Tmapfixture& f = mapfixture;
    if (f.form)
        return f.maps;
    qputenv("TAVO_MAP_TILES", "http://127.0.0.1:9/");
    f.form = new TmainForm;
    mainForm = f.form;
    f.maps = new TOSmapsForm;
    Tdocument& d = f.form->document();
    const int n = 10000;
    d.setrowcount(n + FIXEDROWS);
    d.setcolcount(FIXEDCOLS + 4);
    d.setcell(FIXEDCOLS, 1, QStringLiteral("Group"));
    for (int r = 0; r < n; ++r) {
        d.setcell(2, FIXEDROWS + r, Tdocument::symbolnames()[r % 16]);
        d.setcell(3, FIXEDROWS + r, QStringLiteral("Row %1").arg(r + 1));
        d.setcell(FIXEDCOLS, FIXEDROWS + r, QStringLiteral("G%1").arg(r / 100));
        d.setcell(FIXEDCOLS + 1, FIXEDROWS + r, QString::number(-60 + 120.0 * r / n));
        d.setcell(FIXEDCOLS + 2, FIXEDROWS + r, QString::number(-170 + 340.0 * ((r * 7919) % n) / n));
        d.setcell(FIXEDCOLS + 3, FIXEDROWS + r, QStringLiteral("50"));
    }
    return f.maps;
}

// Shows the rows in one way and waits until the page has painted them.
void showmap(Tmapmode mode) {
    TOSmapsForm* maps = preparemap();
    Tdocument& d = mapfixture.form->document();
    const int n = d.rowcount() - FIXEDROWS;
    // Markers: latitude and longitude; circles: and the radius; polygons and lines: the group too.
    const int first = mode == mmMarkers || mode == mmCircles ? FIXEDCOLS + 1 : FIXEDCOLS;
    const int last = mode == mmMarkers ? FIXEDCOLS + 2 : FIXEDCOLS + 3;
    d.selection = Tselection{first, FIXEDROWS, last, FIXEDROWS + n - 1, TselectionMode::CellRange, {}};
    QRadioButton* radio = mode == mmPolygons ? maps->polygonRadio
                          : mode == mmLines  ? maps->lineRadio
                                             : maps->pointsRadio;
    radio->blockSignals(true);
    radio->setChecked(true);
    radio->blockSignals(false);
    if (!maps->isVisible()) {
        maps->execute();
        mapwaitfor([&] { return maps->TMSFMXWebOSMaps1->ready(); });
    }
    TwebOSMaps* map = maps->TMSFMXWebOSMaps1;
    mapwaitfor([&] { return map->drawncount() > 0; });
    const int before = map->drawncount();
    maps->replot();
    mapwaitfor([&] { return map->drawncount() > before; });
}

// The same picture rebuilt.
void BM_MapRebuild(benchmark::State& state, Tmapmode mode) {
    showmap(mode);
    for (auto _ : state)
        showmap(mode);
}
BENCHMARK_CAPTURE(BM_MapRebuild, markers, mmMarkers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_MapRebuild, circles, mmCircles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_MapRebuild, polygons, mmPolygons)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_MapRebuild, lines, mmLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A switch as the user makes it: the first picture is shown (not timed), then the second one is timed.
void BM_MapSwitch(benchmark::State& state, Tmapmode from, Tmapmode to) {
    for (auto _ : state) {
        state.PauseTiming();
        showmap(from);
        state.ResumeTiming();
        showmap(to);
    }
}
#define MAPSWITCH(from, to)                                                                                            \
    BENCHMARK_CAPTURE(BM_MapSwitch, from##_to_##to, mm##from, mm##to)                                                  \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Iterations(3)                                                                                                \
        ->UseRealTime()
MAPSWITCH(Markers, Circles);
MAPSWITCH(Circles, Markers);
MAPSWITCH(Markers, Polygons);
MAPSWITCH(Markers, Lines);
MAPSWITCH(Circles, Polygons);
MAPSWITCH(Circles, Lines);
MAPSWITCH(Lines, Markers);
MAPSWITCH(Polygons, Circles);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return runguibenchmarks(argc, argv, [] {
        delete mapfixture.maps;
        delete mapfixture.form;
        mainForm = nullptr;
    });
}
