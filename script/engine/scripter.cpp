/*
 * Takes a script from source lines to a finished run and gives host functions checked access to
 * their arguments. Compile keeps the tree, or the error, of the last attempt together with the
 * inputs it came from, so Execute can call it before a run and recompile only after a change.
 * Execute then runs the tree on a separate stack and turns whatever ends the run early into a
 * runtime error report. Stop, the step hook and the polling methods share one atomic flag, which
 * Execute clears before it compiles.
 */
#include "script/engine/scripter.h"

#include <climits>
#include <new>
#include <string_view>

#include "script/engine/scriptcompiler.h"
#include "script/engine/scriptlexer.h"
#include "script/engine/scriptnodes.h"
#include "script/engine/scriptstack.h"

namespace {
// Stack beyond StackLimit: for what runs after the last check (host functions, dialogs among them)
constexpr size_t stackreserve = 8u << 20;
} // namespace

// ---- argument access ----

const Tvariant& TatVirtualMachine::GetInputArg(int i) const {
    if (i < 0 || i >= n)
        throw Tscripterror("Argument " + std::to_string(i) + " does not exist (the function has " + std::to_string(n) +
                           ")");
    return a[i];
}

double TatVirtualMachine::GetInputArgAsFloat(int i) const { return GetInputArg(i).todouble(s.DecimalSeparator); }

int TatVirtualMachine::GetInputArgAsInteger(int i) const {
    // Converted in 64 bits first, so that 3000000000 raises an error here instead of wrapping to a
    // negative int in the cast below.
    const long long v = GetInputArg(i).tointeger(s.DecimalSeparator);
    if (v < INT_MIN || v > INT_MAX)
        throw Tscripterror("Integer value out of range: " + std::to_string(v));
    return static_cast<int>(v);
}

// Unlike Poll, this ignores the hook period and calls OnStep at once. A refusal is also recorded
// through Stop, so later checks and the final error report see the run as stopped.
void TatVirtualMachine::CheckStep() const {
    if (s.StopRequested())
        throw scriptengine::Tscriptstop{0, 0};
    if (s.OnStep && !s.OnStep()) {
        s.Stop();
        throw scriptengine::Tscriptstop{0, 0};
    }
}

void TatVirtualMachine::Poll() const {
    if (!s.Poll())
        throw scriptengine::Tscriptstop{0, 0};
}

bool TatVirtualMachine::GetInputArgAsBoolean(int i) const { return GetInputArg(i).toboolean(); }

std::string TatVirtualMachine::GetInputArgAsString(int i) const { return GetInputArg(i).tostring(s.DecimalSeparator); }

// ---- the scripter ----

TatScripter::TatScripter() = default;
TatScripter::~TatScripter() = default;

void TatScripter::AddConstant(const std::string& name, const Tvariant& value) {
    // Overwrites an earlier value under the same lower-case key. The new generation makes the next
    // Compile discard its cached result, even if the value is unchanged.
    consts[scriptkey(name)] = value;
    ++generation;
}

void TatScripter::DefineClassByRTTI(const std::string& classname) {
    classnames.insert(scriptkey(classname));
    ++generation;
}

void TatScripter::DefineMethod(const std::string& name, int argcount, TatTypeKind resultkind,
                               TatMethodHandler handler) {
    // A fresh object replaces the map entry instead of changing the old one, so a holder of the
    // earlier shared pointer keeps the earlier handler.
    auto f = std::make_shared<Thostfunction>();
    f->name = name;
    f->argcount = argcount;
    f->resultkind = resultkind;
    f->handler = std::move(handler);
    funcs[scriptkey(name)] = std::move(f);
    ++generation;
}

bool TatScripter::Poll() {
    if (StopRequested())
        return false;
    if (!OnStep)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < nexthook)
        return true;
    // The next due time is set before the hook is called, so with a nonzero period a Poll made
    // from inside the hook normally returns early instead of calling it again.
    nexthook = now + hookperiod;
    if (!OnStep())
        Stop();
    return !StopRequested();
}

// The shifts never turn a nonzero state into zero, so the nonzero seed keeps the sequence alive.
// The top 53 bits of the product are divided by 2^53, which a double holds exactly, so the result
// stays below 1.
double TatScripter::ownrandom() {
    // xorshift64*: the engine's own generator when the host provides none
    randstate ^= randstate >> 12;
    randstate ^= randstate << 25;
    randstate ^= randstate >> 27;
    return static_cast<double>((randstate * 2685821657736338717ULL) >> 11) * (1.0 / 9007199254740992.0);
}

// The error comes by value, so a handler that compiles again cannot change it midway. Positions of
// 0, meaning unknown, are reported as 1.
void TatScripter::reporterror(bool compile, Tscripterror err) {
    std::string message = err.what();
    const int row = err.row > 0 ? err.row : 1;
    const int col = err.col > 0 ? err.col : 1;
    bool show = true;
    const TScriptErrorEvent& event = compile ? OnCompileError : OnRuntimeError;
    if (event)
        event(*this, message, row, col, show);
    if (show && Services.showmessage)
        Services.showmessage(message + " (line " + std::to_string(row) + ", column " + std::to_string(col) + ")");
}

bool TatScripter::Compile() {
    const bool same =
        SourceCode == compiledsource && generation == compiledgeneration && OptionExplicit == compiledexplicit;
    if (same && program)
        return true;
    if (same && compilefailed) {
        reporterror(true, compileerror);
        return false;
    }
    // The inputs are recorded before compiling, so a failure is remembered too and an unchanged
    // source repeats its error without another attempt.
    compiledsource = SourceCode;
    compiledgeneration = generation;
    compiledexplicit = OptionExplicit;
    program.reset();
    try {
        program = scriptengine::compileprogram(SourceCode, *this, OptionExplicit);
        compilefailed = false;
        return true;
    } catch (Tscripterror& e) {
        compileerror = e;
    } catch (std::exception& e) {
        compileerror = Tscripterror(std::string("Compilation failed: ") + e.what(), 1, 1);
    }
    compilefailed = true;
    reporterror(true, compileerror);
    return false;
}

bool TatScripter::Execute() {
    if (running)
        return false;
    stoprequested = false; // also for the report of a compile error
    if (!Compile())
        return false;
    const std::shared_ptr<scriptengine::Tprogram> prog = program; // kept while it runs
    Tscripterror error("");
    running = true;
    hookperiod = std::chrono::milliseconds(StepMilliseconds > 0 ? StepMilliseconds : 0);
    nexthook = std::chrono::steady_clock::now() + hookperiod;
    try {
        // on a stack of its own, large enough for MaxCallDepth nested calls and the host functions
        // called at that depth
        scriptengine::runonownstack(StackLimit + stackreserve, [&] {
            // Each run gets its own copy of the initial globals, so no values carry over from the
            // previous run. The context points into this vector, which must keep its size until
            // runmain returns.
            std::vector<Tvariant> globals = prog->globalinit;
            scriptengine::Tcontext ctx;
            ctx.scripter = this;
            ctx.decsep = DecimalSeparator;
            ctx.globals = globals.data();
            // Taken inside the lambda so that the address lies on the new stack, from which the
            // depth is measured.
            ctx.stackbase = static_cast<const char*>(__builtin_frame_address(0));
            ctx.stacklimit = StackLimit;
            ctx.maxdepth = MaxCallDepth;
            scriptengine::runmain(*prog, ctx);
        });
        running = false;
        return true;
    } catch (Tscripterror& e) {
        error = e;
    } catch (scriptengine::Tscriptstop& s) {
        error = Tscripterror("Script stopped", s.row, s.col);
    } catch (std::bad_alloc&) {
        error = Tscripterror("Out of memory");
    } catch (std::exception& e) {
        error = Tscripterror(e.what());
    } catch (...) { // from the step hook: the run ends in an error event all the same
        error = Tscripterror("Script stopped by an unknown error");
    }
    // Cleared before reporting, so the error handler may call Execute again.
    running = false;
    // what ends a run that was asked to stop (the error of a host function that gave up, or a
    // dialog answered by the stop) is that stop
    if (StopRequested() && std::string_view(error.what()) != "Script stopped")
        error = Tscripterror("Script stopped", error.row, error.col);
    reporterror(false, error);
    return false;
}
