// The main() of the benchmarks that need a QApplication: offscreen unless another platform is
// asked for, and every dialog answered at once (none is expected while measuring).
#pragma once

#include <functional>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/dialogs.h"

// beforeexit runs after the last benchmark while the application still exists: benchmarks that keep
// widgets between runs release them there.
inline int runguibenchmarks(int argc, char** argv, const std::function<void()>& beforeexit = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setdialoghandler([](const TdialogRequest&) { return TdialogAnswer{}; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (beforeexit)
        beforeexit();
    benchmark::Shutdown();
    return 0;
}
