// The script engine behind the script window: compiles a Pascal-syntax script to a tree of resolved
// nodes and runs it. The host registers constants, class names and functions, sets the source lines
// and calls Execute; compile and run-time errors reach the host through two events.
//
//   TatScripter s;
//   s.OnRuntimeError = [](TatScripter&, std::string& msg, int row, int col, bool& show) { ...; show = false; };
//   s.DefineMethod("twice", 1, tkFloat, [](TatVirtualMachine& vm) {
//       vm.ReturnOutputArg(2 * vm.GetInputArgAsFloat(0));
//   });
//   s.SourceCode = {"x := twice(21);"};
//   s.Execute();
//
// The language: Pascal syntax with optional program/uses headers (uses loads nothing), const, var
// with or without types, procedures and functions (value, var and const parameters, Result,
// recursion, locals; no nested routines), if, case, for, while, repeat, break, continue, exit,
// try/except (with "on E: EConvertError do ...; else ..." handlers: the first handler whose class
// the error is of runs, else the else part, and an error neither takes goes on to the enclosing
// try; E.Message is its text), try/finally, raise (raise; raise 'text'; raise
// EClass.Create(text)). Run-time errors have Pascal's exception classes: EDivByZero, ERangeError
// (indices), EZeroDivide, EOverflow and EInvalidOp (floats), EConvertError (texts that are no
// numbers), EVariantError (arrays used as values), EStackOverflow, EOutOfMemory, and Exception
// for the rest and for errors of host functions. A UTF-8 byte-order mark before the script is
// skipped. Values are variants:
// - integers are 64-bit and wrap around; '/' always gives a float; div, mod, shl, shr and the
//   bitwise and/or/xor/not round float operands to integers (halves to even), as all float to
//   integer conversions do; and/or on Booleans evaluate the right side only when needed;
// - '+' with a string on either side concatenates the texts of both sides; other arithmetic reads
//   a string as the number it holds (or fails); a Boolean counts as 1 or 0; an empty value as 0;
// - strings are byte strings (UTF-8 text counts bytes in Length, Copy, Pos and indexing);
//   #nn and Chr give the UTF-8 form of character nn; s[i] := c takes one byte (a string of one
//   byte; anything else is a compile error for a string variable, a run-time error otherwise);
//   s := s + ... appends in place, so building a string costs time in proportion to its length;
// - float arithmetic whose result overflows is "Floating point overflow", one without a defined
//   result (0/0) "Invalid floating point operation"; FloatToStr shows 15 significant digits;
// - a typed variable, parameter or function result converts what is assigned to its type;
//   untyped ones and Variant keep the value as it is; typed variables start at 0, '' or False;
// - [a, b, c] is a variant array [0..2] (the set literal of MessageDlg, the bounds of
//   VarArrayCreate); arrays of arrays nest at most 64 deep;
// - with OptionExplicit off, a name first met in a routine is a local variable of that routine,
//   one met in the main program a global; an undeclared variable may take the name of a built-in
//   function when it is first assigned.
// Limits that make runaway scripts run-time errors rather than crashes: MaxCallDepth and
// StackLimit for recursion, scriptmaxarrayelements, scriptmaxstringlength and a memory budget
// for all script data (scriptvalue.h), and the step hook.
//
// A host function that hands nothing back gives the script an empty value (Unassigned): 0 in
// arithmetic, '' as text, False as a Boolean, not an array. An exception thrown by a handler
// (Tscripterror or any std::exception) becomes a run-time error at the calling row, which the
// script's try ... except can catch.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/engine/scriptvalue.h"

class TatScripter;

// Result kinds of host functions.
enum TatTypeKind : int { tkNone, tkInteger, tkFloat, tkVariant };

// Argument access inside a host function; arguments are counted from 0.
class TatVirtualMachine {
public:
    TatVirtualMachine(TatScripter& scripter, const Tvariant* args, int argc) : s(scripter), a(args), n(argc) {}

    int InputArgCount() const { return n; }
    const Tvariant& GetInputArg(int i) const;
    const Tvariant& GetInputArgAsVariant(int i) const { return GetInputArg(i); }
    double GetInputArgAsFloat(int i) const;
    int GetInputArgAsInteger(int i) const; // error when the value does not fit a 32-bit integer
    bool GetInputArgAsBoolean(int i) const;
    std::string GetInputArgAsString(int i) const; // numbers with the engine's decimal separator
    void ReturnOutputArg(const Tvariant& v) {
        result = v;
        hasresult = true;
    }
    TatScripter& Scripter() const { return s; }
    // For host functions that wait or work long: consults the step hook at once, and ends the run
    // with "Script stopped" at the calling line when the hook asks for it (not catchable).
    void CheckStep() const;
    // For the loops of long host functions: ends the run as CheckStep does once the run is to stop
    // (TatScripter::Poll); cheap enough to call every few milliseconds of work.
    void Poll() const;

    Tvariant result;
    bool hasresult = false;

private:
    TatScripter& s;
    const Tvariant* a;
    int n;
};

using TatMethodHandler = std::function<void(TatVirtualMachine&)>;

struct Thostfunction {
    std::string name;
    int argcount = 0;
    TatTypeKind resultkind = tkNone;
    TatMethodHandler handler;
};

// The error events: message (may be changed), row from 1, column from 1, and whether the engine
// should show its own message (through Services.showmessage) afterwards.
using TScriptErrorEvent =
    std::function<void(TatScripter& sender, std::string& message, int row, int col, bool& showmessage)>;

// MessageDlg kinds and buttons, as scripts name them (mtWarning, mbOK, ...); the dialog service
// gets the buttons as a bit set (1 << mbOK | 1 << mbCancel) and returns the result code (mrOk = 1,
// mrCancel = 2, ...).
enum TscriptMsgDlgType : int { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TscriptMsgDlgBtn : int {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
enum TscriptModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11
};

// What the engine needs of the host's user interface and random numbers. Unset services: messages
// are not shown, MessageDlg answers mrNone, Random uses the engine's own seeded generator.
struct TscriptServices {
    std::function<void(const std::string& text)> showmessage;
    std::function<int(const std::string& text, int dlgtype, unsigned buttons)> messagedlg;
    std::function<double()> random; // uniform on [0, 1)
};

namespace scriptengine {
struct Tprogram;
}

class TatScripter {
public:
    TatScripter();
    ~TatScripter();
    TatScripter(const TatScripter&) = delete;
    TatScripter& operator=(const TatScripter&) = delete;

    // Options. OptionExplicit on: every variable must be declared. AllowDLLCalls is kept for the
    // host, but declarations of external routines are always refused: a script file passed between
    // users must not run native code.
    bool OptionExplicit = false;
    bool AllowDLLCalls = false;

    std::vector<std::string> SourceCode;
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TscriptServices Services;

    // Decimal separator of number texts (FloatToStr, StrToFloat, strings from numbers).
    char DecimalSeparator = '.';

    // Step hook: called while a script runs, about every StepMilliseconds of run time (at every
    // check when 0). The run checks the time every few hundred loop iterations, routine calls or
    // kilobytes of string and array work, after every host function and dialog, and whenever a
    // host function polls; returning false stops the run with the run-time error "Script stopped"
    // (which try ... except does not catch).
    std::function<bool()> OnStep;
    int StepMilliseconds = 20;

    // Asks the running script to stop (from any thread): it ends at its next check, as when the step
    // hook returns false. A run-time error of a run that was asked to stop is reported as that stop.
    void Stop() { stoprequested.store(true, std::memory_order_relaxed); }
    // Whether the run in progress (or the run that just ended, in its error event) was asked to
    // stop, by Stop or by the step hook. Cleared when a run starts.
    bool StopRequested() const { return stoprequested.load(std::memory_order_relaxed); }
    // For host functions and long routines while a script runs: consults the step hook when
    // StepMilliseconds have passed since it was last consulted, and returns false once the run is
    // to stop. Reads the clock and nothing else when the time has not come.
    bool Poll();

    // Guards against runaway recursion: call depth and native stack used by the run. Scripts run
    // in the calling thread on a stack of their own, StackLimit and a reserve for host functions
    // large (address space, used as needed).
    int MaxCallDepth = 10000;
    size_t StackLimit = 64u << 20;

    // Registration; names are case-insensitive, a later registration of a name replaces the
    // earlier one, and registrations take precedence over the built-in functions and constants.
    void AddConstant(const std::string& name, const Tvariant& value);
    void DefineClassByRTTI(const std::string& classname); // registered as a type name only
    void DefineMethod(const std::string& name, int argcount, TatTypeKind resultkind, TatMethodHandler handler);

    // Compiles when the source, the registrations or the options changed since the last
    // compilation; a failed compilation is reported again on every call until the source changes.
    bool Compile();
    // Compiles (as above) and runs. Errors go to the events; returns true when the script ran to
    // its end. A call while a script is running does nothing and returns false.
    bool Execute();
    bool Running() const { return running; }

    // Registered names (lower-case keys), for the compiler.
    const std::unordered_map<std::string, Tvariant>& constants() const { return consts; }
    const std::unordered_map<std::string, std::shared_ptr<const Thostfunction>>& functions() const { return funcs; }
    const std::unordered_set<std::string>& classes() const { return classnames; }

    // The engine's own random numbers (when Services.random is unset).
    double ownrandom();

private:
    void reporterror(bool compile, Tscripterror err);

    std::unordered_map<std::string, Tvariant> consts;
    std::unordered_map<std::string, std::shared_ptr<const Thostfunction>> funcs;
    std::unordered_set<std::string> classnames;
    long long generation = 0;

    std::shared_ptr<scriptengine::Tprogram> program;
    std::vector<std::string> compiledsource;
    long long compiledgeneration = -1;
    bool compiledexplicit = false;
    bool compilefailed = false;
    Tscripterror compileerror{""};
    bool running = false;
    std::atomic<bool> stoprequested{false};
    std::chrono::steady_clock::duration hookperiod{};
    std::chrono::steady_clock::time_point nexthook{};
    unsigned long long randstate = 0x2545F4914F6CDD1DULL;
};
