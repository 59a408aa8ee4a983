/*
 * Runs a script by walking a tree of nodes: expressions return a Tvariant from eval, statements
 * return a Tflow from exec. The node types are private to this unit, so a tree is built through
 * the make functions and started with runmain. A Tframe goes down through the calls and gives each
 * routine its own slots and var-parameter pointers, while the Tcontext behind it is shared by the
 * whole run: globals, call depth, the exceptions being handled and the count of work done. Break
 * and exit travel upwards as Tflow results to the loop or call that ends them; errors travel as
 * Tscripterror and get a row and column from stamp on the way.
 */
#include "script/engine/scriptnodes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <typeinfo>

namespace scriptengine {

namespace {

// ---- operators on values ----

// A value as a number for arithmetic: empty is 0, a Boolean 0 or 1, a string what it reads as.
Tvariant numify(const Tvariant& v, char decsep) {
    // A string is tried as an integer first, so the text of a whole number stays in exact 64-bit
    // arithmetic and becomes a double only when that fails. The result is either an Integer or a
    // Double, which lets callers use rawdouble as soon as isinteger is false.
    switch (v.kind()) {
    case Tvarkind::Integer:
    case Tvarkind::Double:
        return v;
    case Tvarkind::Empty:
        return Tvariant(0);
    case Tvarkind::Boolean:
        return Tvariant(v.rawbool() ? 1 : 0);
    case Tvarkind::String: {
        long long i;
        if (scriptstrtoint(v.rawstr(), i))
            return Tvariant(i);
        return Tvariant(v.todouble(decsep));
    }
    case Tvarkind::Array:
        break;
    }
    throw Tscripterror(Teclass{"EVariantError"}, "Array used as a number");
}

// Script integers wrap around on overflow. The sum is formed on unsigned values because signed
// overflow is undefined in C++: the largest integer plus 1 gives the smallest one. wrapsub and
// wrapmul work the same way.
long long wrapadd(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b));
}
long long wrapsub(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b));
}
long long wrapmul(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b));
}

// The text of a value for '+' with a string: the string itself, or the value converted into tmp.
const std::string& textof(const Tvariant& v, std::string& tmp, char decsep) {
    // The reference points into v or into tmp, so both must outlive its use, and a second call
    // with the same tmp can overwrite the text of the first.
    return v.isstring() ? v.rawstr() : (tmp = v.tostring(decsep));
}

Tvariant concat(const Tvariant& a, const Tvariant& b, char decsep) {
    std::string ta, tb;
    const std::string& sa = textof(a, ta, decsep);
    const std::string& sb = textof(b, tb, decsep);
    std::string r;
    r.reserve(sa.size() + sb.size());
    r.append(sa).append(sb);
    return Tvariant(std::move(r));
}

// -1, 0, 1, or 2 when unordered (NaN).
int comparevalues(const Tvariant& a, const Tvariant& b, char decsep) {
    if (a.isarray() || b.isarray())
        throw Tscripterror("Arrays cannot be compared");
    // One string operand is enough to make this a comparison of text, byte by byte: 10 against '9'
    // compares "10" with "9" and gives -1, although 10 is the larger number.
    if (a.isstring() || b.isstring()) {
        std::string ta, tb;
        const std::string& sa = a.isstring() ? a.rawstr() : (ta = a.tostring(decsep));
        const std::string& sb = b.isstring() ? b.rawstr() : (tb = b.tostring(decsep));
        const int c = sa.compare(sb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const Tvariant x = numify(a, decsep), y = numify(b, decsep);
    // Two integers are compared as integers because a double has 53 bits of precision:
    // 9007199254740993 and 9007199254740992 would come out equal as doubles.
    if (x.isinteger() && y.isinteger())
        return x.rawint() < y.rawint() ? -1 : (x.rawint() > y.rawint() ? 1 : 0);
    const double dx = x.todouble(), dy = y.todouble();
    if (dx < dy)
        return -1;
    if (dx > dy)
        return 1;
    if (dx == dy)
        return 0;
    return 2;
}

// Applies an operator to operands of mixed kinds, converting them as needed. Tbinary comes here
// with what its direct paths do not settle, Tlogical with its bitwise case. The errors thrown here
// carry no position, so a caller has to stamp them.
Tvariant slowbinary(Top op, const Tvariant& a, const Tvariant& b, char decsep) {
    switch (op) {
    case Top::Add:
        // For '+' a single string operand decides for text, so 1 + '2' gives '12'. Sub and Mul
        // have no such case: '3' * '2' goes through numify and gives 6.
        if (a.isstring() || b.isstring())
            return concat(a, b, decsep);
        [[fallthrough]];
    case Top::Sub:
    case Top::Mul: {
        const Tvariant x = numify(a, decsep), y = numify(b, decsep);
        if (x.isinteger() && y.isinteger()) {
            const long long i = x.rawint(), j = y.rawint();
            return Tvariant(op == Top::Add ? wrapadd(i, j) : (op == Top::Sub ? wrapsub(i, j) : wrapmul(i, j)));
        }
        const double dx = x.todouble(), dy = y.todouble();
        return Tvariant(checkedfloat(op == Top::Add ? dx + dy : (op == Top::Sub ? dx - dy : dx * dy), dx, dy));
    }
    case Top::FDiv: {
        // A zero divisor is sorted out before dividing: 0 / 0 and NaN / 0 are invalid operations,
        // any other dividend is a division by zero. The divisor is converted first, so if neither
        // operand reads as a number, the error reported is the divisor's.
        const double dy = numify(b, decsep).todouble();
        const double dx = numify(a, decsep).todouble();
        if (dy == 0.0) {
            if (dx == 0.0 || std::isnan(dx))
                throw Tscripterror(Teclass{"EInvalidOp"}, "Invalid floating point operation");
            throw Tscripterror(Teclass{"EZeroDivide"}, "Division by zero");
        }
        return Tvariant(checkedfloat(dx / dy, dx, dy));
    }
    case Top::IDiv:
    case Top::Mod: {
        const long long i = a.tointeger(decsep), j = b.tointeger(decsep);
        if (j == 0)
            throw Tscripterror(Teclass{"EDivByZero"}, "Division by zero");
        // The smallest integer divided by -1 does not fit in 64 bits, and the machine division may
        // trap on it, for the remainder too. Negating with wrapsub gives the smallest integer
        // again, and the remainder by -1 is 0 for every i.
        if (j == -1)
            return Tvariant(op == Top::IDiv ? wrapsub(0, i) : 0LL);
        // C++ division truncates towards zero and the remainder takes the sign of the dividend: -7
        // div 2 is -3 and -7 mod 2 is -1.
        return Tvariant(op == Top::IDiv ? i / j : i % j);
    }
    case Top::And:
    case Top::Or:
    case Top::Xor:
        // Two Booleans give a Boolean. Any other pair is converted to integers and combined bit by
        // bit, so 6 xor 3 is 5.
        if (a.isboolean() && b.isboolean()) {
            const bool x = a.rawbool(), y = b.rawbool();
            return Tvariant(op == Top::And ? (x && y) : (op == Top::Or ? (x || y) : (x != y)));
        } else {
            const long long i = a.tointeger(decsep), j = b.tointeger(decsep);
            return Tvariant(op == Top::And ? (i & j) : (op == Top::Or ? (i | j) : (i ^ j)));
        }
    case Top::Shl:
    case Top::Shr: {
        // Shifts work on the unsigned pattern, so shr fills with zeros: -1 shr 1 is the largest
        // integer, not -1. The count is cut to 0..63 because a shift by 64 or more is undefined in
        // C++; a count of 65 therefore shifts by 1.
        const auto i = static_cast<unsigned long long>(a.tointeger(decsep));
        const long long j = b.tointeger(decsep) & 63;
        return Tvariant(static_cast<long long>(op == Top::Shl ? i << j : i >> j));
    }
    case Top::Eq:
    case Top::Ne:
    case Top::Lt:
    case Top::Gt:
    case Top::Le:
    case Top::Ge: {
        // The result 2 for NaN fits none of the tests below except Ne, so NaN is unequal to
        // everything, itself included. The direct comparison of doubles in Tbinary gives the same
        // answers.
        const int c = comparevalues(a, b, decsep);
        switch (op) {
        case Top::Eq:
            return Tvariant(c == 0);
        case Top::Ne:
            return Tvariant(c != 0);
        case Top::Lt:
            return Tvariant(c == -1);
        case Top::Gt:
            return Tvariant(c == 1);
        case Top::Le:
            return Tvariant(c == -1 || c == 0);
        default:
            return Tvariant(c == 1 || c == 0);
        }
    }
    default:
        break;
    }
    throw Tscripterror("Invalid operation");
}

// ---- expressions ----

struct Tliteral final : Texpr {
    Tvariant v;
    Tvariant eval(Tframe&) const override { return v; }
    const Tvariant* literal() const override { return &v; }
};

// A variable in the slots of the running call. runmain passes a frame without slots, so such a
// node may stand only in the body of a routine.
struct Tlocal final : Texpr {
    int slot;
    Tvariant eval(Tframe& f) const override { return f.slots[slot]; }
    Tvariant* ref(Tframe& f) const override { return &f.slots[slot]; }
    bool isvariable() const override { return true; }
};

// A variable in the context, shared by all frames; ref gives its address, so an assignment in one
// routine is seen by the others.
struct Tglobal final : Texpr {
    int slot;
    Tvariant eval(Tframe& f) const override { return f.ctx->globals[slot]; }
    Tvariant* ref(Tframe& f) const override { return &f.ctx->globals[slot]; }
    bool isvariable() const override { return true; }
};

// A var parameter: refs[index] is the address of the caller's variable. When it is passed on as a
// var argument, ref hands over that same address, so a chain of calls works on the original
// storage without extra indirection.
struct Trefvar final : Texpr {
    int index;
    Tvariant eval(Tframe& f) const override { return *f.refs[index]; }
    Tvariant* ref(Tframe& f) const override { return f.refs[index]; }
    bool isvariable() const override { return true; }
};

// Whether two variable nodes name the same variable of the same activation.
bool sameplace(const Texpr& a, const Texpr& b) {
    // Equal dynamic types make the static_casts below valid. The comparison of slots means
    // something only when both nodes belong to the same routine, since slot 0 of two routines is
    // two different variables. Any other node kind answers false.
    if (typeid(a) != typeid(b))
        return false;
    if (const auto* x = dynamic_cast<const Tlocal*>(&a))
        return x->slot == static_cast<const Tlocal&>(b).slot;
    if (const auto* x = dynamic_cast<const Tglobal*>(&a))
        return x->slot == static_cast<const Tglobal&>(b).slot;
    if (const auto* x = dynamic_cast<const Trefvar*>(&a))
        return x->index == static_cast<const Trefvar&>(b).index;
    return false;
}

// Takes one byte of a string, counting from 1: index 2 of 'abc' reads s[1] and gives 'b'. Index 0
// is an error, and with an empty string so is every index.
Tvariant stringchar(const std::string& s, long long i) {
    if (i < 1 || i > static_cast<long long>(s.size()))
        throw Tscripterror(Teclass{"ERangeError"}, "String index out of range (" + std::to_string(i) + " not in 1.." +
                                                       std::to_string(s.size()) + ")");
    return Tvariant(std::string(1, s[static_cast<size_t>(i - 1)]));
}

// Being noreturn, it can end Tindex::eval without a return statement after it.
[[noreturn]] void notarray(const Tvariant& v) {
    throw Tscripterror(std::string("Not an array (the value is ") + (v.isempty() ? "empty" : v.kindname()) + ")");
}

// Reads an element of an array or, with a single index, a character of a string. An index that is
// not an integer is converted.
struct Tindex final : Texpr {
    Texprp base;
    std::vector<Texprp> idx;
    Tvariant eval(Tframe& f) const override {
        Tvariant tmp;
        // A base with storage is read where it lies, without copying its value. Otherwise its
        // value is put in tmp, which has to live as long as b points to it. For a variable, b is
        // followed only after the indices are evaluated, so an index expression that assigns to
        // that variable is taken into account.
        const Tvariant* b = base->ref(f);
        if (!b) {
            tmp = base->eval(f);
            b = &tmp;
        }
        // Room for two indices, so the node must not be built with more than two.
        long long iv[2];
        const int n = static_cast<int>(idx.size());
        try {
            for (int k = 0; k < n; ++k) {
                const Tvariant x = idx[k]->eval(f);
                iv[k] = x.isinteger() ? x.rawint() : x.tointeger(f.ctx->decsep);
            }
            if (b->isarray())
                return b->rawarray().at(iv, n);
            if (b->isstring() && n == 1)
                return stringchar(b->rawstr(), iv[0]);
            notarray(*b);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
    }
};

struct Tunary final : Texpr {
    Top op;
    Texprp e;
    Tvariant eval(Tframe& f) const override {
        const Tvariant v = e->eval(f);
        try {
            if (op == Top::Not) {
                if (v.isboolean())
                    return Tvariant(!v.rawbool());
                // On anything but a Boolean, not is bitwise: not 5 gives -6.
                return Tvariant(~v.tointeger(f.ctx->decsep));
            }
            const Tvariant x = numify(v, f.ctx->decsep);
            if (op == Top::Plus)
                return x;
            // Negation wraps like subtraction, so minus the smallest integer is that integer
            // again.
            if (x.isinteger())
                return Tvariant(wrapsub(0, x.rawint()));
            return Tvariant(-x.rawdouble());
        } catch (Tscripterror& err) {
            stamp(err);
            throw;
        }
    }
};

constexpr bool isrelation(Top op) {
    return op == Top::Eq || op == Top::Ne || op == Top::Lt || op == Top::Gt || op == Top::Le || op == Top::Ge;
}

// The operator is a template argument, so each instance keeps a single comparison and the choice
// costs nothing at run time. Ge is what is left after the other five.
template <Top op, class T> bool relation(T x, T y) {
    if constexpr (op == Top::Eq)
        return x == y;
    if constexpr (op == Top::Ne)
        return x != y;
    if constexpr (op == Top::Lt)
        return x < y;
    if constexpr (op == Top::Gt)
        return x > y;
    if constexpr (op == Top::Le)
        return x <= y;
    return x >= y;
}

// One class per operator, so that the common cases on numbers are decided at compile time and run
// without a switch. Both operands are evaluated, left before right, and whatever the direct paths
// do not answer goes to slowbinary through stamped.
template <Top op> struct Tbinary final : Texpr {
    Texprp l, r;
    Tvariant eval(Tframe& f) const override {
        const Tvariant a = l->eval(f);
        const Tvariant b = r->eval(f);
        if (a.isinteger() && b.isinteger()) {
            const long long i = a.rawint(), j = b.rawint();
            if constexpr (op == Top::Add)
                return Tvariant(wrapadd(i, j));
            if constexpr (op == Top::Sub)
                return Tvariant(wrapsub(i, j));
            if constexpr (op == Top::Mul)
                return Tvariant(wrapmul(i, j));
            if constexpr (isrelation(op))
                return Tvariant(relation<op>(i, j));
        }
        // Two integers also arrive here when the operator is '/', which gives a double: 7 / 2 is
        // 3.5. The operators div, mod, xor, shl and shr match no branch in either block and fall
        // through to stamped.
        if (a.isnumber() && b.isnumber()) {
            const double x = a.isdouble() ? a.rawdouble() : static_cast<double>(a.rawint());
            const double y = b.isdouble() ? b.rawdouble() : static_cast<double>(b.rawint());
            if constexpr (op == Top::Add || op == Top::Sub || op == Top::Mul || op == Top::FDiv) {
                const double r = op == Top::Add ? x + y : op == Top::Sub ? x - y : op == Top::Mul ? x * y : x / y;
                if (std::isfinite(r))
                    return Tvariant(r);
                return stamped(f, a, b); // division by zero, overflow or an undefined result: told apart there
            }
            if constexpr (isrelation(op))
                return Tvariant(relation<op>(x, y));
        }
        return stamped(f, a, b);
    }
    // Runs the general operator and gives its errors the position of this node. For a result that
    // was not finite the operation is done a second time, at a cost that only the rare case pays.
    Tvariant stamped(Tframe& f, const Tvariant& a, const Tvariant& b) const {
        try {
            Tvariant v = slowbinary(op, a, b, f.ctx->decsep);
            // Joining strings takes time in proportion to their length, so the length of the
            // result is charged as work; a loop that doubles a string would otherwise count as a
            // few cheap steps.
            if constexpr (op == Top::Add)
                if (v.isstring())
                    f.ctx->work(*this, static_cast<long long>(v.rawstr().size()));
            return v;
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
    }
};

// and / or: short-circuit when the left operand is a Boolean, bitwise on integers otherwise.
struct Tlogical final : Texpr {
    bool isor;
    Texprp l, r;
    Tvariant eval(Tframe& f) const override {
        const Tvariant a = l->eval(f);
        // A Boolean on the left can settle the result: False for and, True for or. The right
        // operand is then not evaluated, which scripts can rely on for guards such as (i > 0) and
        // (a[i] = 1).
        if (a.isboolean()) {
            if (isor ? a.rawbool() : !a.rawbool())
                return a;
            const Tvariant b = r->eval(f);
            if (b.isboolean())
                return b;
            try {
                return Tvariant(b.toboolean());
            } catch (Tscripterror& e) {
                stamp(e);
                throw;
            }
        }
        // With a left operand that is not a Boolean, both sides are evaluated and combined as
        // integers: 6 and 3 gives 2.
        const Tvariant b = r->eval(f);
        try {
            return slowbinary(isor ? Top::Or : Top::And, a, b, f.ctx->decsep);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
    }
};

// Calls a routine of the script: the arguments are evaluated in the caller's frame f, then the
// body runs in a new frame nf. The tables of the routine must agree with the call: varparam and
// paramdecl have an entry for each argument, and slotinit has at least as many entries as there
// are arguments.
struct Tcallscript final : Texpr {
    const Troutine* routine;
    std::vector<Texprp> args;
    Tvariant eval(Tframe& f) const override {
        Tcontext& c = *f.ctx;
        const Troutine& r = *routine;
        const size_t ns = r.slotinit.size();
        const size_t np = args.size();
        // Up to 12 slots and 8 arguments live on the C++ stack, which saves a heap allocation on
        // ordinary calls. Larger routines use arrays held by unique_ptr, so they are freed when an
        // error leaves this function as well.
        Tvariant sbuf[12];
        std::unique_ptr<Tvariant[]> sheap;
        Tvariant* slots = sbuf;
        if (ns > 12) {
            sheap.reset(new Tvariant[ns]);
            slots = sheap.get();
        }
        Tvariant* rbuf[8];
        std::unique_ptr<Tvariant*[]> rheap;
        Tvariant** refs = rbuf;
        if (np > 8) {
            rheap.reset(new Tvariant*[np]);
            refs = rheap.get();
        }
        for (size_t i = 0; i < np; ++i) {
            // A var parameter gets the address of the caller's variable, so its argument must be a
            // node whose ref gives storage. A value parameter gets its own copy in the slot of the
            // same index, converted to the declared type; a failed conversion is reported at the
            // argument, not at the call.
            if (r.varparam[i]) {
                refs[i] = args[i]->ref(f);
            } else {
                slots[i] = args[i]->eval(f);
                if (r.paramdecl[i] != Tdecl::Any) {
                    try {
                        convertdecl(r.paramdecl[i], slots[i], c.decsep);
                    } catch (Tscripterror& e) {
                        args[i]->stamp(e);
                        throw;
                    }
                }
            }
        }
        // The slots after the parameters start from their initial values on each call, so nothing
        // is left over from an earlier one.
        for (size_t k = np; k < ns; ++k)
            slots[k] = r.slotinit[k];
        // Recursion is bounded twice: by the number of nested calls and by the bytes of C++ stack
        // in use, since one script call can take many nested eval and exec frames. The subtraction
        // relies on a stack that grows towards lower addresses, with stackbase above this frame.
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        if (c.depth >= c.maxdepth || static_cast<size_t>(c.stackbase - here) > c.stacklimit) {
            Tscripterror e(Teclass{"EStackOverflow"}, "Stack overflow: too many nested calls of '" + r.name + "'");
            stamp(e);
            throw e;
        }
        // Restores the depth on a normal return and on an exception alike. It has to exist before
        // step is called, so that the count is also put right when step throws.
        struct Tdepthguard {
            int& d;
            explicit Tdepthguard(int& depth) : d(depth) { ++d; }
            ~Tdepthguard() { --d; }
        } guard(c.depth);
        c.step(*this);
        Tframe nf{slots, refs, &c};
        r.body->exec(nf);
        // The Tflow of the body was ignored above: an exit has done its work by ending the body.
        // The result can be moved out because the slots die with this call.
        if (r.resultslot >= 0)
            return std::move(slots[r.resultslot]);
        return Tvariant();
    }
};

// Storage for the arguments of a call, on the stack for up to 8 and in a vector beyond that. data
// can point into the object itself, so a copy would still refer to the buffer of the original;
// create it in place and do not copy it.
struct Targbuffer {
    Tvariant buf[8];
    std::vector<Tvariant> heap;
    Tvariant* data;
    explicit Targbuffer(size_t n) : data(buf) {
        if (n > 8) {
            heap.resize(n);
            data = heap.data();
        }
    }
};

// Calls a function of the host program through a TatVirtualMachine that gives it the arguments,
// and turns whatever the handler throws into a script error or a stop. The shared pointer keeps
// the function alive as long as the tree.
struct Tcallhost final : Texpr {
    std::shared_ptr<const Thostfunction> fn;
    std::vector<Texprp> args;
    Tvariant eval(Tframe& f) const override {
        Targbuffer a(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            a.data[i] = args[i]->eval(f);
        TatVirtualMachine vm(*f.ctx->scripter, a.data, static_cast<int>(args.size()));
        Tvariant result;
        // Taken after the arguments are evaluated, so that only the time of the handler and of the
        // result conversion is charged to this call.
        const auto start = std::chrono::steady_clock::now();
        try {
            fn->handler(vm);
            if (vm.hasresult) {
                // The declared kind decides the form of the result: with tkNone it is dropped and
                // the call yields an empty value, integers and floats are converted, other kinds
                // pass unchanged. The conversion is inside the try so that its errors get a
                // position too.
                switch (fn->resultkind) {
                case tkNone:
                    break;
                case tkInteger:
                    result = vm.result.isinteger() ? vm.result : Tvariant(vm.result.tointeger(f.ctx->decsep));
                    break;
                case tkFloat:
                    result = Tvariant(vm.result.todouble(f.ctx->decsep));
                    break;
                default:
                    result = std::move(vm.result);
                }
            }
        } catch (Tscriptstop& s) {
            if (s.row == 0) { // from the host function itself: at this call
                s.row = row;
                s.col = col;
            }
            throw;
        } catch (...) {
            // a host function that gave up because the run is to stop (a question answered by the
            // stop): the stop, which try ... except does not catch
            if (f.ctx->scripter->StopRequested())
                throw Tscriptstop{row, col};
            // Throwing the current exception again inside a new try sorts it by type. The specific
            // types must come before std::exception, and the last branch covers host code that
            // throws something else entirely.
            try {
                throw;
            } catch (Tscripterror& e) {
                stamp(e);
                throw;
            } catch (std::bad_alloc&) {
                throw Tscripterror("Out of memory in '" + fn->name + "'", row, col);
            } catch (std::exception& e) {
                throw Tscripterror(e.what(), row, col);
            } catch (...) {
                throw Tscripterror("Error in '" + fn->name + "'", row, col);
            }
        }
        // a host function may take long (a redraw, a dialog): its time counts as work
        f.ctx->spent(*this, start);
        return result;
    }
};

struct Tcallbuiltin final : Texpr {
    const Tbuiltin* fn;
    std::vector<Texprp> args;
    Tvariant eval(Tframe& f) const override {
        Targbuffer a(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            a.data[i] = args[i]->eval(f);
        try {
            // Set after the arguments are evaluated, because an argument may itself call a builtin
            // and leave its own node here.
            f.ctx->callsite = this;
            return fn->fn(a.data, static_cast<int>(args.size()), *f.ctx);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
    }
};

// The message of the exception handled by the innermost running handler. Ttryexcept keeps that
// list; outside a handler it is empty and the result is an empty string.
struct Texceptionmessage final : Texpr {
    Tvariant eval(Tframe& f) const override {
        return f.ctx->handling.empty() ? Tvariant(std::string()) : Tvariant(f.ctx->handling.back().what());
    }
};

// Builds a one-dimensional array of variants from a bracketed list, indexed from 0: three elements
// give bounds 0..2, and no elements give 0..-1. A failure to store an element is reported at the
// bracket, while an error in evaluating it comes from the element itself.
struct Tbracket final : Texpr {
    std::vector<Texprp> elements;
    Tvariant eval(Tframe& f) const override {
        const long long lo = 0, hi = static_cast<long long>(elements.size()) - 1;
        Tvariant arr;
        try {
            arr = makevararray(1, &lo, &hi, varVariant);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
        for (size_t i = 0; i < elements.size(); ++i) {
            Tvariant v = elements[i]->eval(f);
            Tvararray& a = arr.uniquearray();
            try {
                a.store(a.data[i], v);
            } catch (Tscripterror& e) {
                stamp(e);
                throw;
            }
        }
        return arr;
    }
};

// ---- statements ----

[[noreturn]] void outofmemory(const Tnode& at) {
    // Turns a C++ allocation failure into a script error, so that try ... except in a script can
    // handle it like any other.
    Tscripterror e(Teclass{"EOutOfMemory"}, "Out of memory");
    at.stamp(e);
    throw e;
}

// Runs statements in order and stops at the first one whose flow is not Normal, handing that flow
// up to the enclosing loop or routine. It also offers the position of the failing statement to
// errors that pass through. A length_error, thrown when a string would exceed its maximum size, is
// treated as lack of memory.
struct Tblock final : Tstmt {
    std::vector<Tstmtp> stmts;
    Tflow exec(Tframe& f) const override {
        for (const Tstmtp& s : stmts) {
            Tflow fl;
            try {
                fl = s->exec(f);
            } catch (Tscripterror& e) {
                s->stamp(e);
                throw;
            } catch (std::bad_alloc&) {
                outofmemory(*s);
            } catch (std::length_error&) {
                outofmemory(*s);
            }
            if (fl != Tflow::Normal)
                return fl;
        }
        return Tflow::Normal;
    }
};

struct Tassign final : Tstmt {
    Texprp var, value;
    Tdecl decl;
    // s := s + a + b ...: the operands after the variable and the '+' nodes that join them, for
    // appending to a string in place (amortised time of the appended text, not of the string).
    std::vector<std::pair<const Tnode*, Texprp>> appended;
    // The size of vals in append; makeassign does not record a longer chain, so such an assignment
    // is evaluated in the ordinary way.
    static constexpr size_t maxappended = 8;

    Tflow exec(Tframe& f) const override {
        Tvariant* target = nullptr; // a variable's storage stays where it is while its routine runs
        if (!appended.empty()) {
            target = var->ref(f);
            // Appending piece by piece equals the chain of '+' only if the variable holds a string
            // at this moment. With s = 'a', s := s + 1 + 2 gives 'a12' either way, but with s = 5
            // it must add up to 8, so a number goes through the full expression below.
            if (target->isstring() && (decl == Tdecl::Any || decl == Tdecl::String)) {
                append(f, target);
                return Tflow::Normal;
            }
        }
        Tvariant v = value->eval(f);
        // The conversion works on the local value, so when it fails the variable keeps its old
        // content.
        if (decl != Tdecl::Any) {
            try {
                convertdecl(decl, v, f.ctx->decsep);
            } catch (Tscripterror& e) {
                stamp(e);
                throw;
            }
        }
        *(target ? target : var->ref(f)) = std::move(v);
        return Tflow::Normal;
    }

    // Appends to the string that the variable (target) holds. The variable is read before the
    // operands are evaluated, as '+' reads it; when an operand changed it, the value read first is
    // the one extended.
    void append(Tframe& f, Tvariant* target) const {
        // This second reference keeps the value read first alive while the operands run, since
        // they may assign to the variable.
        Tvariant sum = *target;
        Tvariant vals[maxappended];
        const size_t n = appended.size();
        for (size_t i = 0; i < n; ++i)
            vals[i] = appended[i].second->eval(f);
        const char sep = f.ctx->decsep;
        std::string joined, tmp;
        // A single operand is appended straight from where textof found it, without a copy into
        // joined. With several operands this would not do, as they share tmp and each conversion
        // overwrites the previous text.
        const std::string* text = &joined;
        for (size_t i = 0; i < n; ++i) {
            try {
                const std::string& s = textof(vals[i], tmp, sep);
                if (n == 1)
                    text = &s;
                else
                    joined += s;
            } catch (Tscripterror& e) {
                appended[i].first->stamp(e);
                throw;
            }
        }
        // True if no operand gave the variable another string. If one did, the variable keeps that
        // string until the final assignment, and sum is extended from the old value.
        const bool taken = target->sameheap(sum);
        if (taken)
            *target = Tvariant(); // the variable's own reference is dropped: the string can grow in place
        try {
            // If an operand is the same string, as in s := s + s, vals still holds a reference to
            // it. sum is then shared and gets its own copy before it grows, so text stays valid
            // during the append.
            sum.uniquestring().append(*text);
        } catch (Tscripterror& e) {
            appended[n - 1].first->stamp(e);
            if (taken)
                *target = std::move(sum);
            throw;
        } catch (...) {
            // The variable was emptied above, so its string has to be put back before the error
            // goes on; otherwise a handler in the script would find it empty.
            if (taken)
                *target = std::move(sum);
            throw;
        }
        *target = std::move(sum);
        f.ctx->work(*this, static_cast<long long>(text->size()));
    }
};

// Assigns through one or more bracket groups, as in a[1][2,3] := v. All indices are evaluated into
// iv from left to right, with the size of each group in cnt; then the value; then the groups are
// walked from the variable down to the element.
struct Tassignindexed final : Tstmt {
    Texprp var;
    std::vector<std::vector<Texprp>> groups;
    Texprp value;
    Tflow exec(Tframe& f) const override {
        const char sep = f.ctx->decsep;
        // Room for 8 groups and 16 indices in all; the tree must not be built with more.
        long long iv[16];
        int cnt[8];
        int n = 0;
        try {
            for (size_t g = 0; g < groups.size(); ++g) {
                cnt[g] = static_cast<int>(groups[g].size());
                for (const Texprp& e : groups[g]) {
                    const Tvariant x = e->eval(f);
                    iv[n++] = x.isinteger() ? x.rawint() : x.tointeger(sep);
                }
            }
            // No script code may run once the walk has begun: p points into array storage, which
            // an assignment made by an index or by the value could replace.
            Tvariant v = value->eval(f);
            Tvariant* p = var->ref(f);
            int off = 0;
            // For a[1][2,3], iv is {1, 2, 3} and cnt is {1, 2}. The first round uses iv[0] and
            // moves p to that element; off becomes 1, and the second round stores at iv[1], iv[2].
            for (size_t g = 0; g < groups.size(); ++g) {
                const bool last = g + 1 == groups.size();
                if (p->isarray()) {
                    // An array referred to from elsewhere is copied before it is changed, so that
                    // the other holders keep their values. The copy is charged as work before it
                    // is made, at every level of the walk where it occurs.
                    if (p->shared())
                        f.ctx->work(*this, static_cast<long long>(p->rawarray().data.size() * sizeof(Tvariant)));
                    Tvararray& a = p->uniquearray();
                    Tvariant& el = a.at(iv + off, cnt[g]);
                    if (last)
                        a.store(el, v, sep);
                    else
                        p = &el;
                } else if (p->isstring() && last && cnt[g] == 1) {
                    // one character in place (the string is copied only when shared)
                    if (!v.isstring() || v.rawstr().size() != 1)
                        throw Tscripterror(onecharmessage);
                    stringchar(p->rawstr(), iv[off]); // range check
                    if (p->shared())
                        f.ctx->work(*this, static_cast<long long>(p->rawstr().size()));
                    p->uniquestring().s[static_cast<size_t>(iv[off] - 1)] = v.rawstr()[0];
                } else {
                    notarray(*p);
                }
                off += cnt[g];
            }
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
        return Tflow::Normal;
    }
};

struct Texprstmt final : Tstmt {
    Texprp e;
    Tflow exec(Tframe& f) const override {
        e->eval(f);
        return Tflow::Normal;
    }
};

// The value of a condition as a Boolean. Other kinds are converted, and a failure is reported at
// the node passed as at, which for the callers is the condition itself.
bool truth(const Tnode& at, const Tvariant& v) {
    if (v.isboolean())
        return v.rawbool();
    try {
        return v.toboolean();
    } catch (Tscripterror& e) {
        at.stamp(e);
        throw;
    }
}

struct Tif final : Tstmt {
    Texprp cond;
    Tstmtp thenpart, elsepart;
    Tflow exec(Tframe& f) const override {
        if (truth(*cond, cond->eval(f)))
            return thenpart ? thenpart->exec(f) : Tflow::Normal;
        return elsepart ? elsepart->exec(f) : Tflow::Normal;
    }
};

// Evaluates the selector once and tries the labels in the order written; the first hit runs its
// body and ends the statement, so later labels are not evaluated. Without a hit the else part
// runs, if there is one.
struct Tcase final : Tstmt {
    Texprp selector;
    std::vector<Tcaseentry> entries;
    Tstmtp elsepart;
    Tflow exec(Tframe& f) const override {
        const Tvariant sel = selector->eval(f);
        const char sep = f.ctx->decsep;
        try {
            for (const Tcaseentry& en : entries) {
                for (const auto& [lo, hi] : en.labels) {
                    // A range lo..hi hits when the selector is not below lo and not above hi: 5 in
                    // 3..8 gives a = 1 and b = -1. The results are tested one by one because a NaN
                    // gives 2, which must not count as above. Strings compare as text here, as
                    // with the relational operators.
                    const int a = comparevalues(sel, lo->eval(f), sep);
                    bool hit = a == 0;
                    if (hi) {
                        const int b = comparevalues(sel, hi->eval(f), sep);
                        hit = (a == 0 || a == 1) && (b == 0 || b == -1);
                    }
                    if (hit)
                        return en.body ? en.body->exec(f) : Tflow::Normal;
                }
            }
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
        return elsepart ? elsepart->exec(f) : Tflow::Normal;
    }
};

// Counts with its own integer i and copies it to the script variable at the start of each round.
// An assignment to the variable in the body therefore does not change the number of rounds.
struct Tfor final : Tstmt {
    Texprp var, from, to;
    bool down;
    Tstmtp body;
    Tflow exec(Tframe& f) const override {
        Tcontext& c = *f.ctx;
        long long a, b;
        try {
            // Both bounds are fixed before the variable is touched: with i = 4, for i := i to i +
            // 2 runs 4, 5, 6.
            a = from->eval(f).tointeger(c.decsep);
            b = to->eval(f).tointeger(c.decsep);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
        Tvariant* v = var->ref(f);
        if (!down) {
            // When the range is empty the body does not run and the variable keeps the value it
            // had.
            for (long long i = a; i <= b; ++i) {
                v->setint(i);
                // Counted in each round, even with an empty body, so that a long loop goes on
                // reporting its steps to the context.
                c.step(*this);
                const Tflow fl = body ? body->exec(f) : Tflow::Normal;
                if (fl == Tflow::Break)
                    break;
                if (fl == Tflow::Exit)
                    return fl;
                // Leaves before ++i, which would overflow when the upper bound is the largest
                // integer; the condition i <= b could also never become false then. The downward
                // loop does the same at the smallest integer.
                if (i == LLONG_MAX)
                    break;
            }
        } else {
            for (long long i = a; i >= b; --i) {
                v->setint(i);
                c.step(*this);
                const Tflow fl = body ? body->exec(f) : Tflow::Normal;
                if (fl == Tflow::Break)
                    break;
                if (fl == Tflow::Exit)
                    return fl;
                if (i == LLONG_MIN)
                    break;
            }
        }
        return Tflow::Normal;
    }
};

// Break ends the loop and is used up here, while Exit is passed on so that enclosing loops end as
// well. Any other flow has done its work by cutting the body short, and the condition is tested
// again.
struct Twhile final : Tstmt {
    Texprp cond;
    Tstmtp body;
    Tflow exec(Tframe& f) const override {
        Tcontext& c = *f.ctx;
        while (truth(*cond, cond->eval(f))) {
            c.step(*this);
            const Tflow fl = body ? body->exec(f) : Tflow::Normal;
            if (fl == Tflow::Break)
                break;
            if (fl == Tflow::Exit)
                return fl;
        }
        return Tflow::Normal;
    }
};

// The body runs before the first test, and the loop ends when the condition becomes true. Unlike
// the other loops, this one has no check for a null body, so it must be given one. A break leaves
// without evaluating the condition.
struct Trepeat final : Tstmt {
    Tstmtp body;
    Texprp cond;
    Tflow exec(Tframe& f) const override {
        Tcontext& c = *f.ctx;
        do {
            c.step(*this);
            const Tflow fl = body->exec(f);
            if (fl == Tflow::Break)
                break;
            if (fl == Tflow::Exit)
                return fl;
        } while (!truth(*cond, cond->eval(f)));
        return Tflow::Normal;
    }
};

struct Tflowstmt final : Tstmt {
    Tflow flow;
    Tflow exec(Tframe&) const override { return flow; }
};

// Catches script errors only, so a Tscriptstop passes through. The handler runs after the C++
// catch block has ended; an error it raises therefore goes to the enclosing try and not back to
// this one.
struct Ttryexcept final : Tstmt {
    // With ons set, handler is the else part, used when no entry of handlers fits. Either may be
    // null, which means the error is swallowed and nothing runs.
    Tstmtp body, handler;
    bool ons = false; // handler chosen by class from handlers, else elsepart (when haselse)
    std::vector<Tonhandler> handlers;
    bool haselse = false;
    Tflow exec(Tframe& f) const override {
        Tcontext& c = *f.ctx;
        const int depth = c.depth;
        const Tstmt* chosen = handler.get();
        try {
            return body->exec(f);
        } catch (Tscripterror& e) {
            stamp(e);
            if (ons) {
                // The first entry that accepts the class wins, so the order in the script matters
                // when more than one would fit.
                auto it = std::find_if(handlers.begin(), handlers.end(),
                                       [&](const Tonhandler& h) { return exceptionclassis(e.eclass, h.eclass); });
                if (it == handlers.end() && !haselse)
                    throw; // no handler takes it: on to the enclosing try
                chosen = it != handlers.end() ? it->body.get() : handler.get();
            }
            c.depth = depth;
            // The handler needs a copy because the C++ exception is gone once the catch block
            // ends. Texceptionmessage and a raise without a message read it from the top of this
            // list.
            c.handling.push_back(e);
        }
        // Removes the entry however the handler ends, by a normal end, a jump or a new error.
        // Nested handlers thus see their own exception first and the outer one again afterwards.
        struct Tpop {
            std::vector<Tscripterror>& h;
            ~Tpop() { h.pop_back(); }
        } pop{c.handling};
        return chosen ? chosen->exec(f) : Tflow::Normal;
    }
};

// Runs the final part on every way out of the body: a normal end, a break or exit, an error, and a
// stop.
struct Ttryfinally final : Tstmt {
    Tstmtp body, finalpart;
    Tflow exec(Tframe& f) const override {
        Tflow fl;
        try {
            fl = body->exec(f);
        } catch (...) {
            // The flow of the final part is not used on this path, and the exception goes on
            // afterwards. If the final part throws an exception of its own, that one takes the
            // place of the first.
            if (finalpart)
                finalpart->exec(f);
            throw;
        }
        if (finalpart) {
            const Tflow f2 = finalpart->exec(f);
            // A jump in the final part overrides the flow of the body: an exit in the body
            // followed by a break in the final part results in the break.
            if (f2 != Tflow::Normal)
                return f2;
        }
        return fl;
    }
};

// Raises a script error of class eclass with the message as its text. A null message means raising
// the current exception again.
struct Traise final : Tstmt {
    Texprp message;
    // Kept as a bare pointer, so the characters must live as long as the tree.
    const char* eclass;
    Tflow exec(Tframe& f) const override {
        if (!message) {
            // A C++ rethrow is not possible here, as the handler runs outside the catch block. A
            // copy of the innermost handled exception is thrown instead, made before Ttryexcept
            // removes that entry.
            if (f.ctx->handling.empty())
                throw Tscripterror("No exception to raise again", row, col);
            throw Tscripterror(f.ctx->handling.back());
        }
        const Tvariant m = message->eval(f);
        std::string text;
        try {
            text = m.tostring(f.ctx->decsep);
        } catch (Tscripterror& e) {
            stamp(e);
            throw;
        }
        Tscripterror e(Teclass{eclass}, text);
        stamp(e);
        throw e;
    }
};

// Creates a node with its position set; the make functions below fill in the rest. The position is
// what stamp later gives to errors.
template <class T> std::shared_ptr<T> node(int row, int col) {
    auto n = std::make_shared<T>();
    n->row = row;
    n->col = col;
    return n;
}

} // namespace

Texprp makeliteral(const Tvariant& v, int row, int col) {
    auto n = node<Tliteral>(row, col);
    n->v = v;
    return n;
}
Texprp makelocal(int slot, int row, int col) {
    auto n = node<Tlocal>(row, col);
    n->slot = slot;
    return n;
}
Texprp makeglobal(int slot, int row, int col) {
    auto n = node<Tglobal>(row, col);
    n->slot = slot;
    return n;
}
Texprp makeref(int index, int row, int col) {
    auto n = node<Trefvar>(row, col);
    n->index = index;
    return n;
}
Texprp makeindex(Texprp base, std::vector<Texprp> indices, int row, int col) {
    auto n = node<Tindex>(row, col);
    n->base = std::move(base);
    n->idx = std::move(indices);
    return n;
}
Texprp makeunary(Top op, Texprp e, int row, int col) {
    auto n = node<Tunary>(row, col);
    n->op = op;
    n->e = std::move(e);
    return n;
}

template <Top op> static Texprp bin(Texprp l, Texprp r, int row, int col) {
    auto n = node<Tbinary<op>>(row, col);
    n->l = std::move(l);
    n->r = std::move(r);
    return n;
}

// Turns an operator known at run time into the matching Tbinary class, so this choice is made once
// when the tree is built and not on each evaluation.
Texprp makebinary(Top op, Texprp l, Texprp r, int row, int col) {
    switch (op) {
    case Top::Add:
        return bin<Top::Add>(l, r, row, col);
    case Top::Sub:
        return bin<Top::Sub>(l, r, row, col);
    case Top::Mul:
        return bin<Top::Mul>(l, r, row, col);
    case Top::FDiv:
        return bin<Top::FDiv>(l, r, row, col);
    case Top::IDiv:
        return bin<Top::IDiv>(l, r, row, col);
    case Top::Mod:
        return bin<Top::Mod>(l, r, row, col);
    case Top::Xor:
        return bin<Top::Xor>(l, r, row, col);
    case Top::Shl:
        return bin<Top::Shl>(l, r, row, col);
    case Top::Shr:
        return bin<Top::Shr>(l, r, row, col);
    case Top::Eq:
        return bin<Top::Eq>(l, r, row, col);
    case Top::Ne:
        return bin<Top::Ne>(l, r, row, col);
    case Top::Lt:
        return bin<Top::Lt>(l, r, row, col);
    case Top::Gt:
        return bin<Top::Gt>(l, r, row, col);
    case Top::Le:
        return bin<Top::Le>(l, r, row, col);
    case Top::Ge:
        return bin<Top::Ge>(l, r, row, col);
    // These need a node of their own because they may skip the right operand, whereas Tbinary
    // evaluates both.
    case Top::And:
    case Top::Or: {
        auto n = node<Tlogical>(row, col);
        n->isor = op == Top::Or;
        n->l = std::move(l);
        n->r = std::move(r);
        return n;
    }
    default:
        throw Tscripterror("Invalid operator", row, col);
    }
}

// The routine is held by a bare pointer and must outlive the tree. Its body and tables are read
// only when the call runs, so a recursive call can be built before the routine is complete.
Texprp makecallscript(const Troutine* r, std::vector<Texprp> args, int row, int col) {
    auto n = node<Tcallscript>(row, col);
    n->routine = r;
    n->args = std::move(args);
    return n;
}
Texprp makecallhost(std::shared_ptr<const Thostfunction> fn, std::vector<Texprp> args, int row, int col) {
    auto n = node<Tcallhost>(row, col);
    n->fn = std::move(fn);
    n->args = std::move(args);
    return n;
}
Texprp makecallbuiltin(const Tbuiltin* fn, std::vector<Texprp> args, int row, int col) {
    auto n = node<Tcallbuiltin>(row, col);
    n->fn = fn;
    n->args = std::move(args);
    return n;
}
Texprp makeexceptionmessage(int row, int col) { return node<Texceptionmessage>(row, col); }
Texprp makebracket(std::vector<Texprp> elements, int row, int col) {
    auto n = node<Tbracket>(row, col);
    n->elements = std::move(elements);
    return n;
}

Tstmtp makeblock(std::vector<Tstmtp> stmts, int row, int col) {
    auto n = node<Tblock>(row, col);
    n->stmts = std::move(stmts);
    return n;
}
Tstmtp makeassign(Texprp variable, Texprp value, Tdecl decl, int row, int col) {
    auto n = node<Tassign>(row, col);
    // This has to come before variable and value are moved into the node further down.
    if (variable->isvariable()) {
        // v := v + a + b: the '+' chain down its left side ends in a variable (the same one is
        // checked when it runs)
        std::vector<std::pair<const Tnode*, Texprp>> chain;
        // '+' groups to the left, so s + a + b is (s + a) + b: the walk collects b, then a, and
        // ends at s. An expression such as a + s ends at a and does not qualify, and in s + (a +
        // b) the bracket counts as one operand.
        const Texpr* e = value.get();
        while (const auto* b = dynamic_cast<const Tbinary<Top::Add>*>(e)) {
            chain.emplace_back(b, b->r);
            e = b->l.get();
        }
        if (!chain.empty() && chain.size() <= Tassign::maxappended && e->isvariable() && sameplace(*e, *variable)) {
            // Back to the order in which the script evaluates them. The operands are shared with
            // the full expression, which the node keeps as well, since the variable may not hold a
            // string when the assignment runs.
            std::reverse(chain.begin(), chain.end());
            n->appended = std::move(chain);
        }
    }
    n->decl = decl;
    n->var = std::move(variable);
    n->value = std::move(value);
    return n;
}
Tstmtp makeassignindexed(Texprp variable, std::vector<std::vector<Texprp>> groups, Texprp value, int row, int col) {
    auto n = node<Tassignindexed>(row, col);
    n->var = std::move(variable);
    n->groups = std::move(groups);
    n->value = std::move(value);
    return n;
}
Tstmtp makeexprstmt(Texprp e, int row, int col) {
    auto n = node<Texprstmt>(row, col);
    n->e = std::move(e);
    return n;
}
Tstmtp makeif(Texprp cond, Tstmtp thenpart, Tstmtp elsepart, int row, int col) {
    auto n = node<Tif>(row, col);
    n->cond = std::move(cond);
    n->thenpart = std::move(thenpart);
    n->elsepart = std::move(elsepart);
    return n;
}
Tstmtp makecase(Texprp selector, std::vector<Tcaseentry> entries, Tstmtp elsepart, int row, int col) {
    auto n = node<Tcase>(row, col);
    n->selector = std::move(selector);
    n->entries = std::move(entries);
    n->elsepart = std::move(elsepart);
    return n;
}
Tstmtp makefor(Texprp variable, Texprp from, Texprp to, bool down, Tstmtp body, int row, int col) {
    auto n = node<Tfor>(row, col);
    n->var = std::move(variable);
    n->from = std::move(from);
    n->to = std::move(to);
    n->down = down;
    n->body = std::move(body);
    return n;
}
Tstmtp makewhile(Texprp cond, Tstmtp body, int row, int col) {
    auto n = node<Twhile>(row, col);
    n->cond = std::move(cond);
    n->body = std::move(body);
    return n;
}
Tstmtp makerepeat(Tstmtp body, Texprp cond, int row, int col) {
    auto n = node<Trepeat>(row, col);
    n->body = std::move(body);
    n->cond = std::move(cond);
    return n;
}
Tstmtp makeflow(Tflow flow, int row, int col) {
    auto n = node<Tflowstmt>(row, col);
    n->flow = flow;
    return n;
}
Tstmtp maketryexcept(Tstmtp body, Tstmtp handler, int row, int col) {
    auto n = node<Ttryexcept>(row, col);
    n->body = std::move(body);
    n->handler = std::move(handler);
    return n;
}
// The form with handlers chosen by class. haselse is passed separately because an else part may be
// present but empty: it then swallows the error, whereas without one the error goes on.
Tstmtp maketryon(Tstmtp body, std::vector<Tonhandler> handlers, Tstmtp elsepart, bool haselse, int row, int col) {
    auto n = node<Ttryexcept>(row, col);
    n->body = std::move(body);
    n->ons = true;
    n->handlers = std::move(handlers);
    n->handler = std::move(elsepart);
    n->haselse = haselse;
    return n;
}
Tstmtp maketryfinally(Tstmtp body, Tstmtp finalpart, int row, int col) {
    auto n = node<Ttryfinally>(row, col);
    n->body = std::move(body);
    n->finalpart = std::move(finalpart);
    return n;
}
Tstmtp makeraise(Texprp message, const char* eclass, int row, int col) {
    auto n = node<Traise>(row, col);
    n->eclass = eclass;
    n->message = std::move(message);
    return n;
}

// Derives the declared type from the initial value of a variable. Empty values and arrays give
// Any, which accepts every kind.
Tdecl decloftype(const Tvariant& init) {
    switch (init.kind()) {
    case Tvarkind::Integer:
        return Tdecl::Integer;
    case Tvarkind::Double:
        return Tdecl::Float;
    case Tvarkind::String:
        return Tdecl::String;
    case Tvarkind::Boolean:
        return Tdecl::Boolean;
    default:
        return Tdecl::Any;
    }
}

// Brings a value to its declared type in place, for assignments and value parameters; Any leaves
// it alone. The new value is complete before it is stored, so v is unchanged if the conversion
// throws.
void convertdecl(Tdecl d, Tvariant& v, char decsep) {
    switch (d) {
    case Tdecl::Integer:
        if (!v.isinteger())
            v = Tvariant(v.tointeger(decsep));
        break;
    case Tdecl::Float:
        if (!v.isdouble())
            v = Tvariant(v.todouble(decsep));
        break;
    case Tdecl::String:
        if (!v.isstring())
            v = Tvariant(v.tostring(decsep));
        break;
    case Tdecl::Boolean:
        if (!v.isboolean())
            v = Tvariant(v.toboolean());
        break;
    default:
        break;
    }
}

// Runs the main block in a frame without slots or refs, so variables of the main program have to
// be globals. The resulting flow is ignored, and errors and stops pass on to the caller.
void runmain(const Tprogram& p, Tcontext& ctx) {
    Tframe f{nullptr, nullptr, &ctx};
    p.main->exec(f);
}

} // namespace scriptengine
