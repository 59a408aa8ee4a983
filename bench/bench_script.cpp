// Speed of the script engine: a tight loop of 10^7 iterations, a recursive Fibonacci(25), array
// access, and strings: appending, rewriting and searching in strings of 10^6 characters.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "script/engine/scripter.h"

namespace {

void runscript(benchmark::State& state, const std::vector<std::string>& source) {
    TatScripter s;
    std::string result;
    s.DefineMethod("textout", 1, tkNone, [&](TatVirtualMachine& vm) { result = vm.GetInputArgAsString(0); });
    s.OnCompileError = s.OnRuntimeError = [](TatScripter&, std::string& msg, int row, int, bool& show) {
        show = false;
        throw std::runtime_error(msg + " in row " + std::to_string(row));
    };
    s.SourceCode = source;
    s.Compile();
    for (auto _ : state) {
        s.Execute();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(result);
}

void BM_ScriptLoop(benchmark::State& state) {
    runscript(state, {"var i, s: integer;", "s := 0;", "for i := 1 to 10000000 do", "  s := s + i;", "textout(s);"});
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptFloatLoop(benchmark::State& state) {
    runscript(state, {"var i: integer; x: double;", "x := 0;", "for i := 1 to 10000000 do", "  x := x + i * 0.5;",
                      "textout(x);"});
}
BENCHMARK(BM_ScriptFloatLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptFibonacci(benchmark::State& state) {
    runscript(state, {"function fib(n: integer): integer;", "begin", "  if n < 2 then Result := n",
                      "  else Result := fib(n - 1) + fib(n - 2);", "end;", "textout(fib(25));"});
}
BENCHMARK(BM_ScriptFibonacci)->Unit(benchmark::kMillisecond);

void BM_ScriptArray(benchmark::State& state) {
    runscript(state, {"a := VarArrayCreate([1, 1000, 1, 100], varDouble);", "for i := 1 to 1000 do",
                      "  for j := 1 to 100 do a[i, j] := i + j;", "s := 0;", "for i := 1 to 1000 do",
                      "  for j := 1 to 100 do s := s + a[i, j];", "textout(s);"});
}
BENCHMARK(BM_ScriptArray)->Unit(benchmark::kMillisecond);

void BM_ScriptAppend(benchmark::State& state) {
    runscript(state,
              {"var i: integer; s: string;", "for i := 1 to 1000000 do", "  s := s + 'x';", "textout(Length(s));"});
}
BENCHMARK(BM_ScriptAppend)->Unit(benchmark::kMillisecond);

// Builds the string as BM_ScriptAppend does, then rewrites every character.
void BM_ScriptAppendAndRewrite(benchmark::State& state) {
    runscript(state, {"var i: integer; s: string;", "for i := 1 to 1000000 do", "  s := s + 'x';",
                      "for i := 1 to 1000000 do", "  s[i] := 'y';", "textout(Copy(s, 999999, 2));"});
}
BENCHMARK(BM_ScriptAppendAndRewrite)->Unit(benchmark::kMillisecond);

// 10^4 searches that each find the one 'z' at the end of 10^6 characters.
void BM_ScriptPos(benchmark::State& state) {
    runscript(state, {"var i, n: integer; s: string;", "for i := 1 to 999999 do", "  s := s + 'x';", "s := s + 'z';",
                      "for i := 1 to 10000 do", "  n := n + Pos('z', s);", "textout(n);"});
}
BENCHMARK(BM_ScriptPos)->Unit(benchmark::kMillisecond);

// Time from a stop request (made 50 ms into the run by another thread) to the end of the run, in
// milliseconds: the largest over the iterations. The script searches a 32 MB string forever.
void BM_ScriptStopLatency(benchmark::State& state) {
    TatScripter s;
    std::atomic<bool> stop{false};
    s.OnStep = [&] { return !stop.load(); };
    s.SourceCode = {"s := 'x';", "while Length(s) < 30000000 do s := s + s;", "while true do",
                    "  n := Pos('z', s) + Pos('z', s);"};
    s.OnRuntimeError = [](TatScripter&, std::string&, int, int, bool& show) { show = false; };
    double worst = 0;
    for (auto _ : state) {
        stop = false;
        std::chrono::steady_clock::time_point requested;
        std::thread requester([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            requested = std::chrono::steady_clock::now();
            stop = true;
        });
        s.Execute();
        const auto ended = std::chrono::steady_clock::now();
        requester.join();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(ended - requested).count());
    }
    state.counters["stop_ms"] = worst;
}
BENCHMARK(BM_ScriptStopLatency)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
