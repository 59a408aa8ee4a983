// The compiled form of a script: a tree of nodes with resolved variable slots, and the run state.
// Internal to the engine (the compiler builds the tree, the scripter runs it).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "script/engine/scripter.h"
#include "script/engine/scriptvalue.h"

namespace scriptengine {

struct Tcontext;

// One activation: local slots, the addresses behind var parameters, and the run state.
struct Tframe {
    Tvariant* slots;
    Tvariant** refs;
    Tcontext* ctx;
};

enum class Tflow { Normal, Break, Continue, Exit };

struct Tnode {
    int row = 0, col = 0;
    int height = 1; // depth of the expression tree below, bounded by the compiler
    virtual ~Tnode() = default;
    // Gives an error without a position the position of this node.
    void stamp(Tscripterror& e) const {
        if (e.row == 0) {
            e.row = row;
            e.col = col;
        }
    }
};

struct Texpr : Tnode {
    virtual Tvariant eval(Tframe& f) const = 0;
    // Variables: the storage of the value (stable for the whole activation); nullptr otherwise.
    virtual Tvariant* ref(Tframe&) const { return nullptr; }
    virtual bool isvariable() const { return false; }
    // Literals: the value; nullptr otherwise.
    virtual const Tvariant* literal() const { return nullptr; }
};
using Texprp = std::shared_ptr<Texpr>;

struct Tstmt : Tnode {
    virtual Tflow exec(Tframe& f) const = 0;
};
using Tstmtp = std::shared_ptr<Tstmt>;

// Declared type of a variable, parameter or function result: a value assigned to it is converted
// to that type (Any: kept as it is).
enum class Tdecl : std::uint8_t { Any, Integer, Float, String, Boolean };
Tdecl decloftype(const Tvariant& init);
void convertdecl(Tdecl d, Tvariant& v, char decsep);

struct Troutine {
    std::string name;
    bool isfunction = false;
    bool defined = false;
    int row = 0, col = 0;
    std::vector<bool> varparam; // per parameter: passed by reference
    std::vector<bool> constparam;
    std::vector<Tdecl> paramdecl;
    int resultslot = -1;
    std::vector<Tvariant> slotinit; // initial value of every slot (parameters first)
    Tstmtp body;
    int nparams() const { return static_cast<int>(varparam.size()); }
};

struct Tprogram {
    std::vector<std::unique_ptr<Troutine>> routines;
    std::vector<Tvariant> globalinit;
    Tstmtp main;
};

// Stop requested by the step hook: not a script error, so try ... except cannot catch it.
struct Tscriptstop {
    int row, col;
};

struct Tcontext {
    TatScripter* scripter = nullptr;
    char decsep = '.';
    Tvariant* globals = nullptr;
    const char* stackbase = nullptr;
    size_t stacklimit = 0;
    int depth = 0, maxdepth = 0;
    // The step hook is consulted by elapsed time (TatScripter::Poll): every loop iteration and
    // call costs one unit of work, long operations on strings and arrays one unit per kilobyte,
    // host functions and dialogs one unit per microsecond they took; when checkunits units have
    // been spent the run checks whether it is to stop and reads the clock. A stop asked for during
    // a host function or dialog ends the run as soon as it returns.
    static constexpr long long checkunits = 256;
    long long stepcount = checkunits;
    const Tnode* callsite = nullptr;    // the built-in function being run, for its own checks
    std::vector<Tscripterror> handling; // errors being handled by except blocks, for "raise;"

    void tick(const Tnode& at) {
        stepcount = checkunits;
        if (!scripter->Poll())
            throw Tscriptstop{at.row, at.col};
    }
    // A host function or a dialog took the time since start.
    void spent(const Tnode& at, std::chrono::steady_clock::time_point start) {
        if (scripter->StopRequested())
            throw Tscriptstop{at.row, at.col};
        stepcount -=
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        if (stepcount < 0)
            tick(at);
    }
    void step(const Tnode& at) {
        if (--stepcount < 0)
            tick(at);
    }
    // Work on n bytes (or elements of 16 bytes) by a long operation at a node.
    void work(const Tnode& at, long long bytes) {
        stepcount -= bytes >> 10;
        if (stepcount < 0)
            tick(at);
    }
    // The same inside a built-in function.
    void work(long long bytes) { work(*callsite, bytes); }
};

// Assigning anything but one character to an element of a string.
inline constexpr const char* onecharmessage = "Incompatible types: an element of a string takes one character";

enum class Top { Add, Sub, Mul, FDiv, IDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge, Neg, Plus, Not };

struct Tbuiltin {
    const char* name;
    int minargs, maxargs;
    Tvariant (*fn)(const Tvariant* args, int n, Tcontext& ctx);
    bool pure = true; // no services used: can be evaluated while compiling
};
// The built-in function of a name (lower case), or nullptr.
const Tbuiltin* findbuiltin(const std::string& key);
// The built-in constant of a name (lower case); false when there is none.
bool findbuiltinconst(const std::string& key, Tvariant& value);
// The exception class of a name (lower case) as run-time errors carry it; nullptr when unknown.
const char* findexceptionclass(const std::string& key);
// Whether an exception of class cls is one of class base (the same or a descendant).
bool exceptionclassis(const char* cls, const char* base);

// ---- node factories ----
Texprp makeliteral(const Tvariant& v, int row, int col);
Texprp makelocal(int slot, int row, int col);
Texprp makeglobal(int slot, int row, int col);
Texprp makeref(int index, int row, int col);
Texprp makeindex(Texprp base, std::vector<Texprp> indices, int row, int col);
Texprp makeunary(Top op, Texprp e, int row, int col);
Texprp makebinary(Top op, Texprp l, Texprp r, int row, int col);
Texprp makecallscript(const Troutine* r, std::vector<Texprp> args, int row, int col);
Texprp makecallhost(std::shared_ptr<const Thostfunction> fn, std::vector<Texprp> args, int row, int col);
Texprp makecallbuiltin(const Tbuiltin* fn, std::vector<Texprp> args, int row, int col);
Texprp makeexceptionmessage(int row, int col); // message of the error being handled
Texprp makebracket(std::vector<Texprp> elements, int row, int col);

struct Tcaseentry {
    std::vector<std::pair<Texprp, Texprp>> labels; // single value: second is null
    Tstmtp body;
};

Tstmtp makeblock(std::vector<Tstmtp> stmts, int row, int col);
Tstmtp makeassign(Texprp variable, Texprp value, Tdecl decl, int row, int col);
Tstmtp makeassignindexed(Texprp variable, std::vector<std::vector<Texprp>> groups, Texprp value, int row, int col);
Tstmtp makeexprstmt(Texprp e, int row, int col);
Tstmtp makeif(Texprp cond, Tstmtp thenpart, Tstmtp elsepart, int row, int col);
Tstmtp makecase(Texprp selector, std::vector<Tcaseentry> entries, Tstmtp elsepart, int row, int col);
Tstmtp makefor(Texprp variable, Texprp from, Texprp to, bool down, Tstmtp body, int row, int col);
Tstmtp makewhile(Texprp cond, Tstmtp body, int row, int col);
Tstmtp makerepeat(Tstmtp body, Texprp cond, int row, int col);
Tstmtp makeflow(Tflow flow, int row, int col); // break, continue, exit
Tstmtp maketryexcept(Tstmtp body, Tstmtp handler, int row, int col);
// try ... except on E: EClass do ...; ... else ... end: the first handler of a matching class runs,
// else the else part; an error that neither takes goes on to the enclosing try.
struct Tonhandler {
    const char* eclass;
    Tstmtp body;
};
Tstmtp maketryon(Tstmtp body, std::vector<Tonhandler> handlers, Tstmtp elsepart, bool haselse, int row, int col);
Tstmtp maketryfinally(Tstmtp body, Tstmtp finalpart, int row, int col);
// null message: raise the error being handled
Tstmtp makeraise(Texprp message, const char* eclass, int row, int col);

// Runs a program's main part (the globals must be set up in the context).
void runmain(const Tprogram& p, Tcontext& ctx);

} // namespace scriptengine
