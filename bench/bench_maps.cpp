// Coordinates and maps: 100 000 UTM rows to degrees, and rebuilding the map window with 10 000
// markers or 10 000 labelled circles, timed until the page reports it has drawn (tiles point at a
// closed loopback port, so nothing leaves the machine).
#include <benchmark/benchmark.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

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

struct Tmapfixture {
    TmainForm* form = nullptr;
    TOSmapsForm* maps = nullptr;
    int columns = 0;
};
Tmapfixture mapfixture;

void preparemap(int columns) {
    Tmapfixture& f = mapfixture;
    if (!f.form) {
        qputenv("TAVO_MAP_TILES", "http://127.0.0.1:9/");
        f.form = new TmainForm;
        mainForm = f.form;
        f.maps = new TOSmapsForm;
    }
    if (f.columns == columns)
        return;
    f.columns = columns;
    Tdocument& d = f.form->document();
    const int n = 10000;
    d.setrowcount(n + FIXEDROWS);
    d.setcolcount(FIXEDCOLS + columns);
    for (int r = 0; r < n; ++r) {
        d.setcell(2, FIXEDROWS + r, Tdocument::symbolnames()[r % 16]);
        d.setcell(3, FIXEDROWS + r, QStringLiteral("Row %1").arg(r + 1));
        d.setcell(FIXEDCOLS, FIXEDROWS + r, QString::number(-60 + 120.0 * r / n));
        d.setcell(FIXEDCOLS + 1, FIXEDROWS + r, QString::number(-170 + 340.0 * ((r * 7919) % n) / n));
        if (columns == 3)
            d.setcell(FIXEDCOLS + 2, FIXEDROWS + r, QStringLiteral("50"));
    }
    d.selection =
        Tselection{FIXEDCOLS, FIXEDROWS, FIXEDCOLS + columns - 1, FIXEDROWS + n - 1, TselectionMode::CellRange, {}};
}

void rebuild(benchmark::State& state, int columns) {
    preparemap(columns);
    TOSmapsForm* maps = mapfixture.maps;
    maps->execute();
    mapwaitfor([&] { return maps->TMSFMXWebOSMaps1->ready(); });
    for (auto _ : state) {
        const int before = maps->TMSFMXWebOSMaps1->drawncount();
        maps->replot();
        mapwaitfor([&] { return maps->TMSFMXWebOSMaps1->drawncount() > before; });
    }
}

void BM_MapMarkers(benchmark::State& state) { rebuild(state, 2); }
void BM_MapCircles(benchmark::State& state) { rebuild(state, 3); }
BENCHMARK(BM_MapMarkers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MapCircles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
