#include "script/engine/scriptcompiler.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

#include "script/engine/scriptlexer.h"

namespace scriptengine {

namespace {

constexpr int maxnesting = 500; // nested statements and parenthesised expressions
constexpr int maxheight = 1000; // depth of one expression tree
constexpr int maxindexgroups = 8;

struct Tsym {
    enum Kind { Global, Local, Ref, Const, Routine, Host, Builtin, Type } kind = Global;
    int index = 0;
    bool readonly = false;
    Tdecl decl = Tdecl::Any;
    Tvariant value;
    Troutine* routine = nullptr;
    std::shared_ptr<const Thostfunction> host;
    const Tbuiltin* builtin = nullptr;
    bool isexception = false; // the name of "on E: Exception do": E.Message is its message
    bool isvariable() const { return kind == Global || kind == Local || kind == Ref; }
    bool iscallable() const { return kind == Routine || kind == Host || kind == Builtin; }
};

struct Tparamdecl {
    const Ttoken* name;
    bool isvar = false, isconst = false;
    Tvariant init;
};

struct Theader {
    const Ttoken* kw;
    const Ttoken* name;
    bool isfunction = false;
    bool hasparams = false;
    std::vector<Tparamdecl> params;
    Tvariant resultinit;
};

// A variable with the index groups that follow it: a, a[i], a[i, j], a[i][j].
struct Tdesignator {
    Texprp var;
    std::vector<std::vector<Texprp>> groups;
    bool readonly = false;
    Tdecl decl = Tdecl::Any;
};

class Tcompiler {
public:
    Tcompiler(const std::vector<std::string>& source, const TatScripter& h, bool optionexplicit)
        : host(h), expl(optionexplicit), toks(scriptscan(source)), prog(std::make_shared<Tprogram>()) {}

    std::shared_ptr<Tprogram> run() {
        prescan();
        if (accept(Ttok::kProgram)) {
            ident();
            expect(Ttok::Semi, "';'");
        }
        if (accept(Ttok::kUses)) { // nothing is loaded: the names are only read
            ident();
            while (accept(Ttok::Comma))
                ident();
            expect(Ttok::Semi, "';'");
        }
        std::vector<Tstmtp> main;
        const Ttoken& first = tok();
        while (!is(Ttok::Eof)) {
            if (is(Ttok::kConst)) {
                constsection();
            } else if (is(Ttok::kVar)) {
                varsection();
            } else if (is(Ttok::kProcedure) || is(Ttok::kFunction)) {
                routine();
            } else if (accept(Ttok::Semi)) {
                continue;
            } else {
                const bool block = is(Ttok::kBegin);
                Tstmtp s = statement();
                if (!s)
                    stray();
                main.push_back(s);
                if (block && accept(Ttok::Dot))
                    break; // "end." closes the program; what follows is not read
                if (!is(Ttok::Eof))
                    expectsemicolon();
            }
        }
        for (const auto& r : prog->routines)
            if (!r->defined)
                throw Tscripterror("Unsatisfied forward or external declaration: '" + r->name + "'", r->row, r->col);
        prog->main = makeblock(std::move(main), first.row, first.col);
        return prog;
    }

private:
    const TatScripter& host;
    bool expl;
    std::vector<Ttoken> toks;
    size_t p = 0;
    std::shared_ptr<Tprogram> prog;
    std::unordered_map<std::string, Tsym> globals;
    std::unordered_map<std::string, Tsym>* locals = nullptr;
    Troutine* cur = nullptr;
    std::unordered_map<const Troutine*, Theader> forwards;
    int loopdepth = 0, exceptdepth = 0, nesting = 0, nonconst = 0;

    // ---- tokens ----
    const Ttoken& tok() const { return toks[p]; }
    const Ttoken& ahead(size_t k) const { return toks[std::min(p + k, toks.size() - 1)]; }
    bool is(Ttok t) const { return toks[p].t == t; }
    bool accept(Ttok t) {
        if (!is(t))
            return false;
        next();
        return true;
    }
    void next() {
        if (p + 1 < toks.size())
            ++p;
    }
    [[noreturn]] static void fail(const std::string& msg, const Ttoken& at) { throw Tscripterror(msg, at.row, at.col); }
    void expect(Ttok t, const char* what) {
        if (!accept(t))
            fail(std::string(what) + " expected but " + tokendescription(tok()) + " found", tok());
    }
    void expectsemicolon() { expect(Ttok::Semi, "';'"); }
    const Ttoken& ident() {
        const Ttoken& t = tok();
        if (t.t != Ttok::Ident)
            fail("Identifier expected but " + tokendescription(t) + " found", t);
        next();
        return t;
    }

    struct Tnest {
        Tcompiler& c;
        Tnest(Tcompiler& comp, const Ttoken& at) : c(comp) {
            if (++c.nesting > maxnesting)
                fail("Statements or expressions nested too deeply", at);
        }
        ~Tnest() { --c.nesting; }
    };

    template <class N> N heightof(N n, std::initializer_list<const Texpr*> children, const Ttoken& at) {
        int h = 0;
        for (const Texpr* c : children)
            if (c)
                h = std::max(h, c->height);
        n->height = h + 1;
        if (n->height > maxheight)
            fail("Expression too complex", at);
        return n;
    }
    Texprp withargs(Texprp n, const std::vector<Texprp>& args, const Ttoken& at) {
        int h = 0;
        for (const Texprp& a : args)
            h = std::max(h, a->height);
        n->height = h + 1;
        if (n->height > maxheight)
            fail("Expression too complex", at);
        return n;
    }

    // ---- names ----
    std::optional<Tsym> lookup(const std::string& key) const {
        if (locals) {
            auto it = locals->find(key);
            if (it != locals->end())
                return it->second;
        }
        auto it = globals.find(key);
        if (it != globals.end())
            return it->second;
        Tsym s;
        auto c = host.constants().find(key);
        if (c != host.constants().end()) {
            s.kind = Tsym::Const;
            s.value = c->second;
            return s;
        }
        auto f = host.functions().find(key);
        if (f != host.functions().end()) {
            s.kind = Tsym::Host;
            s.host = f->second;
            return s;
        }
        if (host.classes().count(key)) {
            s.kind = Tsym::Type;
            return s;
        }
        if (const Tbuiltin* b = findbuiltin(key)) {
            s.kind = Tsym::Builtin;
            s.builtin = b;
            return s;
        }
        if (findbuiltinconst(key, s.value)) {
            s.kind = Tsym::Const;
            return s;
        }
        return std::nullopt;
    }

    void declare(const Ttoken& at, const Tsym& sym) {
        auto& scope = locals ? *locals : globals;
        if (scope.count(at.key))
            fail("Identifier redeclared: '" + at.text + "'", at);
        scope[at.key] = sym;
    }

    Tsym newvariable(const Tvariant& init) {
        Tsym s;
        s.decl = decloftype(init);
        if (cur) {
            s.kind = Tsym::Local;
            s.index = static_cast<int>(cur->slotinit.size());
            cur->slotinit.push_back(init);
        } else {
            s.kind = Tsym::Global;
            s.index = static_cast<int>(prog->globalinit.size());
            prog->globalinit.push_back(init);
        }
        return s;
    }

    Tsym implicitvariable(const Ttoken& at) {
        Tsym s = newvariable(Tvariant());
        (locals ? *locals : globals)[at.key] = s;
        return s;
    }

    Texprp variablenode(const Tsym& s, const Ttoken& at) {
        ++nonconst;
        switch (s.kind) {
        case Tsym::Local:
            return makelocal(s.index, at.row, at.col);
        case Tsym::Global:
            return makeglobal(s.index, at.row, at.col);
        default:
            return makeref(s.index, at.row, at.col);
        }
    }

    // ---- declarations ----
    Tvariant parsetype() {
        static const std::unordered_map<std::string, Tvariant> types = {
            {"integer", Tvariant(0)},     {"int64", Tvariant(0)},          {"longint", Tvariant(0)},
            {"cardinal", Tvariant(0)},    {"longword", Tvariant(0)},       {"byte", Tvariant(0)},
            {"word", Tvariant(0)},        {"smallint", Tvariant(0)},       {"shortint", Tvariant(0)},
            {"double", Tvariant(0.0)},    {"real", Tvariant(0.0)},         {"extended", Tvariant(0.0)},
            {"single", Tvariant(0.0)},    {"currency", Tvariant(0.0)},     {"tdatetime", Tvariant(0.0)},
            {"string", Tvariant("")},     {"char", Tvariant("")},          {"widestring", Tvariant("")},
            {"ansistring", Tvariant("")}, {"unicodestring", Tvariant("")}, {"boolean", Tvariant(false)},
            {"variant", Tvariant()},      {"olevariant", Tvariant()},
        };
        const Ttoken& t = tok();
        if (t.t == Ttok::kArray)
            fail("Array types are not supported: make arrays with VarArrayCreate", t);
        if (t.t != Ttok::Ident)
            fail("Type expected but " + tokendescription(t) + " found", t);
        auto it = types.find(t.key);
        if (it != types.end()) {
            next();
            return it->second;
        }
        if (host.classes().count(t.key)) {
            next();
            return Tvariant();
        }
        fail("Unknown type '" + t.text + "'", t);
    }

    Tvariant constantvalue() {
        const Ttoken& at = tok();
        const int before = nonconst;
        Texprp e = expression();
        if (nonconst != before)
            fail("Constant expression expected", at);
        Tcontext ctx;
        Tframe f{nullptr, nullptr, &ctx};
        try {
            return e->eval(f);
        } catch (Tscripterror& err) {
            fail(err.what(), at);
        }
    }

    void constsection() {
        next();
        do {
            const Ttoken& name = ident();
            if (accept(Ttok::Colon))
                parsetype();
            expect(Ttok::Eq, "'='");
            Tsym s;
            s.kind = Tsym::Const;
            s.value = constantvalue();
            expectsemicolon();
            declare(name, s);
        } while (is(Ttok::Ident) && (ahead(1).t == Ttok::Eq || ahead(1).t == Ttok::Colon));
    }

    bool looksdeclaration() const {
        const Ttok n = ahead(1).t;
        if (n == Ttok::Comma || n == Ttok::Colon)
            return true;
        return n == Ttok::Semi && !lookup(tok().key);
    }

    void varsection() {
        next();
        do {
            std::vector<const Ttoken*> names;
            do
                names.push_back(&ident());
            while (accept(Ttok::Comma));
            Tvariant init;
            if (accept(Ttok::Colon))
                init = parsetype();
            if (is(Ttok::Eq)) {
                if (names.size() > 1)
                    fail("Only one variable can be initialised at a time", tok());
                next();
                init = constantvalue();
            }
            expectsemicolon();
            for (const Ttoken* n : names) {
                auto& scope = locals ? *locals : globals;
                if (scope.count(n->key))
                    fail("Identifier redeclared: '" + n->text + "'", *n);
                declare(*n, newvariable(init));
            }
        } while (is(Ttok::Ident) && looksdeclaration());
    }

    Theader header() {
        Theader h;
        h.kw = &tok();
        h.isfunction = tok().t == Ttok::kFunction;
        next();
        h.name = &ident();
        if (accept(Ttok::Lparen)) {
            h.hasparams = true;
            if (!is(Ttok::Rparen)) {
                for (;;) {
                    bool isvar = false, isconst = false;
                    if (accept(Ttok::kVar))
                        isvar = true;
                    else if (accept(Ttok::kConst))
                        isconst = true;
                    else if (is(Ttok::Ident) && tok().key == "out" && ahead(1).t == Ttok::Ident) {
                        isvar = true;
                        next();
                    }
                    std::vector<const Ttoken*> names;
                    do
                        names.push_back(&ident());
                    while (accept(Ttok::Comma));
                    Tvariant init;
                    if (accept(Ttok::Colon))
                        init = parsetype();
                    if (is(Ttok::Eq))
                        fail("Default parameter values are not supported", tok());
                    for (const Ttoken* n : names)
                        h.params.push_back({n, isvar, isconst, init});
                    if (!accept(Ttok::Semi))
                        break;
                }
            }
            expect(Ttok::Rparen, "')'");
        }
        if (h.isfunction && accept(Ttok::Colon))
            h.resultinit = parsetype();
        expectsemicolon();
        return h;
    }

    static void fillroutine(Troutine& r, const Theader& h) {
        r.name = h.name->text;
        r.isfunction = h.isfunction;
        r.row = h.kw->row;
        r.col = h.kw->col;
        r.varparam.clear();
        r.constparam.clear();
        r.paramdecl.clear();
        r.slotinit.clear();
        for (const Tparamdecl& pd : h.params) {
            r.varparam.push_back(pd.isvar);
            r.paramdecl.push_back(pd.isvar ? Tdecl::Any : decloftype(pd.init));
            r.constparam.push_back(pd.isconst);
            r.slotinit.push_back(pd.isvar ? Tvariant() : pd.init);
        }
        r.resultslot = -1;
        if (h.isfunction) {
            r.resultslot = static_cast<int>(r.slotinit.size());
            r.slotinit.push_back(h.resultinit);
        }
    }

    // Every routine is known by name and signature before the bodies are compiled, so routines can
    // call each other in any order.
    void prescan() {
        for (size_t i = 0; i + 1 < toks.size(); ++i) {
            if ((toks[i].t != Ttok::kProcedure && toks[i].t != Ttok::kFunction) || toks[i + 1].t != Ttok::Ident)
                continue;
            if (globals.count(toks[i + 1].key))
                continue;
            p = i;
            try {
                const Theader h = header();
                auto r = std::make_unique<Troutine>();
                fillroutine(*r, h);
                Tsym s;
                s.kind = Tsym::Routine;
                s.routine = r.get();
                globals[h.name->key] = s;
                prog->routines.push_back(std::move(r));
            } catch (Tscripterror&) {
                // reported when the declaration is compiled
            }
        }
        p = 0;
    }

    static bool isdirective(const std::string& key) {
        return key == "forward" || key == "external" || key == "stdcall" || key == "cdecl" || key == "register" ||
               key == "pascal" || key == "safecall" || key == "overload";
    }

    void routine() {
        const Ttoken& start = tok();
        Theader h = header();
        auto it = globals.find(h.name->key);
        if (it == globals.end() || it->second.kind != Tsym::Routine || it->second.routine->defined)
            fail("Identifier redeclared: '" + h.name->text + "'", *h.name);
        Troutine* r = it->second.routine;
        bool isforward = false;
        while (is(Ttok::Ident) && isdirective(tok().key)) {
            if (tok().key == "external")
                fail("External routines are not allowed in scripts: '" + h.name->text + "'", start);
            if (tok().key == "forward")
                isforward = true;
            next();
            expectsemicolon();
        }
        auto fw = forwards.find(r);
        if (isforward) {
            if (fw != forwards.end())
                fail("Identifier redeclared: '" + h.name->text + "'", *h.name);
            forwards[r] = h;
            return;
        }
        if (fw != forwards.end()) {
            if (!h.hasparams) // the implementation may leave out the parameter list
                h.params = fw->second.params;
            else if (h.params.size() != fw->second.params.size() || h.isfunction != fw->second.isfunction)
                fail("Declaration of '" + h.name->text + "' differs from the previous declaration", *h.name);
            if (h.isfunction && h.resultinit.isempty())
                h.resultinit = fw->second.resultinit;
            for (size_t i = 0; i < h.params.size(); ++i)
                if (h.params[i].isvar != fw->second.params[i].isvar)
                    fail("Declaration of '" + h.name->text + "' differs from the previous declaration", *h.name);
        }
        fillroutine(*r, h);

        std::unordered_map<std::string, Tsym> scope;
        locals = &scope;
        cur = r;
        const int savedloops = loopdepth, savedexcept = exceptdepth;
        loopdepth = exceptdepth = 0;
        for (size_t i = 0; i < h.params.size(); ++i) {
            Tsym s;
            s.kind = h.params[i].isvar ? Tsym::Ref : Tsym::Local;
            s.index = static_cast<int>(i);
            s.readonly = h.params[i].isconst;
            s.decl = h.params[i].isvar ? Tdecl::Any : decloftype(h.params[i].init);
            declare(*h.params[i].name, s);
        }
        if (r->isfunction) {
            Tsym s;
            s.kind = Tsym::Local;
            s.index = r->resultslot;
            s.decl = decloftype(h.resultinit);
            scope["result"] = s;
        }
        for (;;) {
            if (is(Ttok::kConst))
                constsection();
            else if (is(Ttok::kVar))
                varsection();
            else if (is(Ttok::kProcedure) || is(Ttok::kFunction))
                fail("Nested routines are not supported", tok());
            else
                break;
        }
        const Ttoken& b = tok();
        expect(Ttok::kBegin, "'begin'");
        r->body = stmtlist(b);
        expect(Ttok::kEnd, "'end'");
        expectsemicolon();
        r->defined = true;
        cur = nullptr;
        locals = nullptr;
        loopdepth = savedloops;
        exceptdepth = savedexcept;
    }

    // ---- statements ----
    bool endsstatement() const {
        switch (tok().t) {
        case Ttok::Semi:
        case Ttok::kEnd:
        case Ttok::kUntil:
        case Ttok::kElse:
        case Ttok::kExcept:
        case Ttok::kFinally:
        case Ttok::Eof:
            return true;
        default:
            return false;
        }
    }

    // A token that cannot start a statement where one is expected.
    [[noreturn]] void stray() {
        if (is(Ttok::kElse) && p > 0 && toks[p - 1].t == Ttok::Semi)
            fail("';' not allowed before 'else'", toks[p - 1]);
        fail("Statement expected but " + tokendescription(tok()) + " found", tok());
    }

    // Statements separated by ';' up to (not including) end, until, except, finally or else.
    Tstmtp stmtlist(const Ttoken& at) {
        std::vector<Tstmtp> list;
        for (;;) {
            if (Tstmtp s = statement())
                list.push_back(s);
            if (accept(Ttok::Semi))
                continue;
            switch (tok().t) {
            case Ttok::kElse:
                stray();
            case Ttok::kEnd:
            case Ttok::kUntil:
            case Ttok::kExcept:
            case Ttok::kFinally:
                return makeblock(std::move(list), at.row, at.col);
            case Ttok::Eof:
                fail("'end' expected but end of file found", tok());
            default:
                fail("';' expected but " + tokendescription(tok()) + " found", tok());
            }
        }
    }

    Tstmtp statement() {
        const Ttoken& t = tok();
        Tnest guard(*this, t);
        switch (t.t) {
        case Ttok::kBegin: {
            next();
            Tstmtp b = stmtlist(t);
            expect(Ttok::kEnd, "'end'");
            return b;
        }
        case Ttok::kIf:
            return ifstatement();
        case Ttok::kCase:
            return casestatement();
        case Ttok::kFor:
            return forstatement();
        case Ttok::kWhile: {
            next();
            Texprp cond = expression();
            expect(Ttok::kDo, "'do'");
            ++loopdepth;
            Tstmtp body = statement();
            --loopdepth;
            return makewhile(cond, body, t.row, t.col);
        }
        case Ttok::kRepeat: {
            next();
            ++loopdepth;
            Tstmtp body = stmtlist(t);
            --loopdepth;
            expect(Ttok::kUntil, "'until'");
            Texprp cond = expression();
            return makerepeat(body, cond, t.row, t.col);
        }
        case Ttok::kTry:
            return trystatement();
        case Ttok::kRaise:
            return raisestatement();
        case Ttok::kBreak:
        case Ttok::kContinue:
            if (loopdepth == 0)
                fail(std::string(t.t == Ttok::kBreak ? "BREAK" : "CONTINUE") + " outside a loop", t);
            next();
            return makeflow(t.t == Ttok::kBreak ? Tflow::Break : Tflow::Continue, t.row, t.col);
        case Ttok::kExit:
            return exitstatement();
        case Ttok::Ident:
            return simplestatement();
        case Ttok::kArray:
            if (ahead(1).t == Ttok::Lparen)
                return simplestatement();
            break;
        case Ttok::kUnsupported:
            fail("'" + t.text + "' is not supported in scripts", t);
        default:
            if (endsstatement())
                return nullptr;
            break;
        }
        fail("Statement expected but " + tokendescription(t) + " found", t);
    }

    Tstmtp ifstatement() {
        const Ttoken& t = tok();
        next();
        Texprp cond = expression();
        expect(Ttok::kThen, "'then'");
        Tstmtp thenpart = statement();
        Tstmtp elsepart;
        if (accept(Ttok::kElse))
            elsepart = statement();
        return makeif(cond, thenpart, elsepart, t.row, t.col);
    }

    Tstmtp casestatement() {
        const Ttoken& t = tok();
        next();
        Texprp selector = expression();
        expect(Ttok::kOf, "'of'");
        std::vector<Tcaseentry> entries;
        Tstmtp elsepart;
        for (;;) {
            if (is(Ttok::kEnd))
                break;
            if (is(Ttok::kElse)) {
                const Ttoken& e = tok();
                next();
                std::vector<Tstmtp> list;
                for (;;) {
                    if (Tstmtp s = statement())
                        list.push_back(s);
                    if (accept(Ttok::Semi))
                        continue;
                    if (is(Ttok::kEnd))
                        break;
                    fail("';' expected but " + tokendescription(tok()) + " found", tok());
                }
                elsepart = makeblock(std::move(list), e.row, e.col);
                break;
            }
            Tcaseentry entry;
            do {
                Texprp lo = makeliteral(constantvalue(), tok().row, tok().col);
                Texprp hi;
                if (accept(Ttok::Dotdot))
                    hi = makeliteral(constantvalue(), tok().row, tok().col);
                entry.labels.emplace_back(lo, hi);
            } while (accept(Ttok::Comma));
            expect(Ttok::Colon, "':'");
            entry.body = statement();
            entries.push_back(std::move(entry));
            if (accept(Ttok::Semi))
                continue;
            if (!is(Ttok::kEnd) && !is(Ttok::kElse))
                fail("';' expected but " + tokendescription(tok()) + " found", tok());
        }
        expect(Ttok::kEnd, "'end'");
        return makecase(selector, std::move(entries), elsepart, t.row, t.col);
    }

    Tstmtp forstatement() {
        const Ttoken& t = tok();
        next();
        const Ttoken& name = tok();
        Tdesignator d = designator();
        if (!d.groups.empty() || d.readonly)
            fail("A simple variable is required as the loop variable", name);
        expect(Ttok::Assign, "':='");
        Texprp from = expression();
        bool down = false;
        if (accept(Ttok::kDownto))
            down = true;
        else
            expect(Ttok::kTo, "'to'");
        Texprp to = expression();
        expect(Ttok::kDo, "'do'");
        ++loopdepth;
        Tstmtp body = statement();
        --loopdepth;
        return makefor(d.var, from, to, down, body, t.row, t.col);
    }

    Tstmtp trystatement() {
        const Ttoken& t = tok();
        next();
        Tstmtp body = stmtlist(t);
        if (is(Ttok::kExcept)) {
            const Ttoken& e = tok();
            next();
            ++exceptdepth;
            if (is(Ttok::Ident) && tok().key == "on") {
                std::vector<Tonhandler> handlers;
                Tstmtp elsepart;
                const bool haselse = onhandlers(handlers, elsepart);
                --exceptdepth;
                expect(Ttok::kEnd, "'end'");
                return maketryon(body, std::move(handlers), elsepart, haselse, t.row, t.col);
            }
            Tstmtp handler = stmtlist(e);
            --exceptdepth;
            expect(Ttok::kEnd, "'end'");
            return maketryexcept(body, handler, t.row, t.col);
        }
        if (is(Ttok::kFinally)) {
            const Ttoken& f = tok();
            next();
            Tstmtp finalpart = stmtlist(f);
            expect(Ttok::kEnd, "'end'");
            return maketryfinally(body, finalpart, t.row, t.col);
        }
        fail("'except' or 'finally' expected but " + tokendescription(tok()) + " found", tok());
    }

    // on E: EClass do ...; ... [else ...]: the handlers in order; true when there is an else part.
    bool onhandlers(std::vector<Tonhandler>& handlers, Tstmtp& elsepart) {
        while (is(Ttok::Ident) && tok().key == "on") {
            const Ttoken& on = tok();
            next();
            const Ttoken* name = nullptr;
            if (ahead(1).t == Ttok::Colon) {
                name = &ident();
                next();
            }
            const char* eclass = exceptionclass(ident());
            expect(Ttok::kDo, "'do'");
            std::vector<Tstmtp> parts;
            auto& scope = locals ? *locals : globals;
            std::optional<Tsym> hidden;
            if (name) {
                Tsym v = newvariable(Tvariant());
                v.isexception = true;
                auto it = scope.find(name->key);
                if (it != scope.end())
                    hidden = it->second;
                scope[name->key] = v;
                parts.push_back(makeassign(variablenode(v, *name), makeexceptionmessage(on.row, on.col), Tdecl::Any,
                                           on.row, on.col));
            }
            if (Tstmtp body = statement())
                parts.push_back(body);
            if (name) {
                if (hidden)
                    scope[name->key] = *hidden;
                else
                    scope.erase(name->key);
            }
            handlers.push_back({eclass, makeblock(std::move(parts), on.row, on.col)});
            if (!accept(Ttok::Semi))
                break;
        }
        if (is(Ttok::kElse)) {
            const Ttoken& e = tok();
            next();
            elsepart = stmtlist(e);
            return true;
        }
        return false;
    }

    static const char* exceptionclass(const Ttoken& name) {
        const char* c = findexceptionclass(name.key);
        if (!c)
            fail("Undeclared identifier: '" + name.text + "' is no exception class", name);
        return c;
    }

    Tstmtp raisestatement() {
        const Ttoken& t = tok();
        next();
        if (endsstatement()) {
            if (exceptdepth == 0)
                fail("'raise' without an exception is only allowed in an exception handler", t);
            return makeraise(nullptr, nullptr, t.row, t.col);
        }
        // raise EConvertError.Create('message')
        if (is(Ttok::Ident) && ahead(1).t == Ttok::Dot && ahead(2).t == Ttok::Ident && ahead(2).key == "create") {
            const char* eclass = exceptionclass(tok());
            next();
            next();
            next();
            expect(Ttok::Lparen, "'('");
            Texprp msg = expression();
            expect(Ttok::Rparen, "')'");
            return makeraise(msg, eclass, t.row, t.col);
        }
        return makeraise(expression(), "Exception", t.row, t.col);
    }

    Tstmtp exitstatement() {
        const Ttoken& t = tok();
        next();
        if (is(Ttok::Lparen)) {
            if (!cur || !cur->isfunction)
                fail("Exit with a value is only allowed in a function", t);
            next();
            Texprp v = expression();
            expect(Ttok::Rparen, "')'");
            std::vector<Tstmtp> pair{
                makeassign(makelocal(cur->resultslot, t.row, t.col), v, resultdecl(), t.row, t.col),
                makeflow(Tflow::Exit, t.row, t.col)};
            return makeblock(std::move(pair), t.row, t.col);
        }
        return makeflow(Tflow::Exit, t.row, t.col);
    }

    Tdecl resultdecl() const { return decloftype(cur->slotinit[static_cast<size_t>(cur->resultslot)]); }

    Tstmtp assignment(const Tdesignator& d, Texprp value, const Ttoken& at, const Ttoken& valueat) {
        if (d.readonly)
            fail("Left side cannot be assigned to", at);
        if (d.decl == Tdecl::String && d.groups.size() == 1 && d.groups[0].size() == 1)
            if (const Tvariant* lit = value->literal(); lit && !(lit->isstring() && lit->rawstr().size() == 1))
                fail(onecharmessage, valueat);
        if (d.groups.empty())
            return makeassign(d.var, value, d.decl, at.row, at.col);
        return makeassignindexed(d.var, d.groups, value, at.row, at.col);
    }

    Tstmtp simplestatement() {
        const Ttoken& t = tok();
        const std::string& key = t.t == Ttok::kArray ? std::string("array") : t.key;
        std::optional<Tsym> s = lookup(key);
        if (!s && (key == "inc" || key == "dec") && ahead(1).t == Ttok::Lparen)
            return incdec(key == "inc");
        if (s && s->kind == Tsym::Builtin && ahead(1).t == Ttok::Assign && !expl && t.t == Ttok::Ident)
            s = implicitvariable(t); // an undeclared variable may take the name of a built-in function
        if (s && s->kind == Tsym::Routine && s->routine == cur && cur->isfunction && ahead(1).t == Ttok::Assign) {
            next();
            next();
            return makeassign(makelocal(cur->resultslot, t.row, t.col), expression(), resultdecl(), t.row, t.col);
        }
        if (s && s->iscallable()) {
            Texprp call = callexpr();
            if (is(Ttok::Assign))
                fail("Left side cannot be assigned to", t);
            return makeexprstmt(call, t.row, t.col);
        }
        if (s && (s->kind == Tsym::Const || s->kind == Tsym::Type)) {
            if (ahead(1).t == Ttok::Assign)
                fail("Left side cannot be assigned to", t);
            fail("Statement expected but " + tokendescription(t) + " found", t);
        }
        if (!s && ahead(1).t != Ttok::Assign && ahead(1).t != Ttok::Lbrack)
            fail("Undeclared identifier: '" + t.text + "'", t);
        Tdesignator d = designator();
        if (!is(Ttok::Assign)) {
            if (d.groups.empty())
                fail("Statement expected but " + tokendescription(t) + " found", t);
            expect(Ttok::Assign, "':='");
        }
        next();
        const Ttoken& valueat = tok();
        return assignment(d, expression(), t, valueat);
    }

    Tstmtp incdec(bool inc) {
        const Ttoken& t = tok();
        next();
        expect(Ttok::Lparen, "'('");
        const Ttoken& target = tok();
        if (target.t != Ttok::Ident)
            fail("Variable required", target);
        Tdesignator d = designator();
        Texprp delta = makeliteral(Tvariant(1), t.row, t.col);
        if (accept(Ttok::Comma))
            delta = expression();
        expect(Ttok::Rparen, "')'");
        Texprp read = d.var;
        for (auto& g : d.groups)
            read = makeindex(read, g, target.row, target.col);
        Texprp sum = makebinary(inc ? Top::Add : Top::Sub, read, delta, t.row, t.col);
        return assignment(d, sum, t, t);
    }

    // A variable (declared, or declared here when OptionExplicit is off) and its index groups.
    Tdesignator designator() {
        const Ttoken& t = tok();
        if (t.t != Ttok::Ident)
            fail("Variable required", t);
        std::optional<Tsym> s = lookup(t.key);
        if (!s) {
            if (expl)
                fail("Undeclared identifier: '" + t.text + "'", t);
            s = implicitvariable(t);
        }
        if (!s->isvariable())
            fail("Variable required but '" + t.text + "' is not a variable", t);
        next();
        Tdesignator d;
        d.var = variablenode(*s, t);
        d.readonly = s->readonly;
        d.decl = s->decl;
        while (is(Ttok::Lbrack)) {
            if (d.groups.size() >= static_cast<size_t>(maxindexgroups))
                fail("Too many indices", tok());
            d.groups.push_back(indexgroup());
        }
        if (is(Ttok::Dot))
            fail("Members are not accessible in scripts", tok());
        return d;
    }

    std::vector<Texprp> indexgroup() {
        const Ttoken& b = tok();
        expect(Ttok::Lbrack, "'['");
        std::vector<Texprp> idx;
        do
            idx.push_back(expression());
        while (accept(Ttok::Comma));
        if (idx.size() > 2)
            fail("Arrays have at most two dimensions", b);
        expect(Ttok::Rbrack, "']'");
        return idx;
    }

    // ---- expressions ----
    static std::optional<Top> relop(Ttok t) {
        switch (t) {
        case Ttok::Eq:
            return Top::Eq;
        case Ttok::Ne:
            return Top::Ne;
        case Ttok::Lt:
            return Top::Lt;
        case Ttok::Gt:
            return Top::Gt;
        case Ttok::Le:
            return Top::Le;
        case Ttok::Ge:
            return Top::Ge;
        default:
            return std::nullopt;
        }
    }
    static std::optional<Top> addop(Ttok t) {
        switch (t) {
        case Ttok::Plus:
            return Top::Add;
        case Ttok::Minus:
            return Top::Sub;
        case Ttok::kOr:
            return Top::Or;
        case Ttok::kXor:
            return Top::Xor;
        default:
            return std::nullopt;
        }
    }
    static std::optional<Top> mulop(Ttok t) {
        switch (t) {
        case Ttok::Star:
            return Top::Mul;
        case Ttok::Slash:
            return Top::FDiv;
        case Ttok::kDiv:
            return Top::IDiv;
        case Ttok::kMod:
            return Top::Mod;
        case Ttok::kAnd:
            return Top::And;
        case Ttok::kShl:
            return Top::Shl;
        case Ttok::kShr:
            return Top::Shr;
        default:
            return std::nullopt;
        }
    }

    Texprp binary(Top op, Texprp l, Texprp r, const Ttoken& at) {
        Texprp n = makebinary(op, l, r, at.row, at.col);
        return heightof(n, {l.get(), r.get()}, at);
    }

    Texprp expression() {
        Tnest guard(*this, tok());
        Texprp l = simpleexpression();
        if (auto op = relop(tok().t)) {
            const Ttoken& at = tok();
            next();
            l = binary(*op, l, simpleexpression(), at);
        }
        return l;
    }

    Texprp simpleexpression() {
        Texprp l = term();
        while (auto op = addop(tok().t)) {
            const Ttoken& at = tok();
            next();
            l = binary(*op, l, term(), at);
        }
        return l;
    }

    Texprp term() {
        Texprp l = factor();
        while (auto op = mulop(tok().t)) {
            const Ttoken& at = tok();
            next();
            l = binary(*op, l, factor(), at);
        }
        return l;
    }

    Texprp factor() {
        const Ttoken& t = tok();
        Tnest guard(*this, t);
        switch (t.t) {
        case Ttok::Intlit:
            next();
            return makeliteral(Tvariant(t.ival), t.row, t.col);
        case Ttok::Floatlit:
            next();
            return makeliteral(Tvariant(t.dval), t.row, t.col);
        case Ttok::Strlit:
            next();
            return makeliteral(Tvariant(t.text), t.row, t.col);
        case Ttok::Lparen: {
            next();
            Texprp e = expression();
            expect(Ttok::Rparen, "')'");
            return e;
        }
        case Ttok::kNot:
        case Ttok::Minus:
        case Ttok::Plus: {
            next();
            if (t.t == Ttok::Minus && is(Ttok::Floatlit) && tok().text == "9223372036854775808") {
                next(); // the smallest Int64, whose magnitude alone does not fit
                return makeliteral(Tvariant(std::numeric_limits<long long>::min()), t.row, t.col);
            }
            Texprp e = factor();
            const Top op = t.t == Ttok::kNot ? Top::Not : (t.t == Ttok::Minus ? Top::Neg : Top::Plus);
            return heightof(makeunary(op, e, t.row, t.col), {e.get()}, t);
        }
        case Ttok::Lbrack: {
            next();
            std::vector<Texprp> elements;
            if (!is(Ttok::Rbrack)) {
                do
                    elements.push_back(expression());
                while (accept(Ttok::Comma));
            }
            expect(Ttok::Rbrack, "']'");
            return withargs(makebracket(elements, t.row, t.col), elements, t);
        }
        case Ttok::Ident:
            return identifier();
        case Ttok::kArray:
            if (ahead(1).t == Ttok::Lparen)
                return identifier();
            break;
        default:
            break;
        }
        fail("Expression expected but " + tokendescription(t) + " found", t);
    }

    std::vector<Texprp> arguments(std::vector<const Ttoken*>* positions) {
        std::vector<Texprp> args;
        if (accept(Ttok::Lparen)) {
            if (!is(Ttok::Rparen)) {
                do {
                    if (positions)
                        positions->push_back(&tok());
                    args.push_back(expression());
                } while (accept(Ttok::Comma));
            }
            expect(Ttok::Rparen, "')'");
        }
        return args;
    }

    static void checkcount(size_t given, int min, int max, const Ttoken& at) {
        if (static_cast<int>(given) < min)
            fail("Not enough actual parameters for '" + at.text + "'", at);
        if (static_cast<int>(given) > max)
            fail("Too many actual parameters for '" + at.text + "'", at);
    }

    // A call of a script routine, host function or built-in function, at the current token.
    Texprp callexpr() {
        const Ttoken& t = tok();
        const std::string key = t.t == Ttok::kArray ? std::string("array") : t.key;
        const Tsym s = *lookup(key);
        next();
        if (s.kind != Tsym::Builtin || !s.builtin->pure)
            ++nonconst; // pure built-ins of constants are constants: const cr = Chr(13);
        std::vector<const Ttoken*> positions;
        std::vector<Texprp> args = arguments(&positions);
        if (s.kind == Tsym::Routine) {
            const Troutine* r = s.routine;
            checkcount(args.size(), r->nparams(), r->nparams(), t);
            for (size_t i = 0; i < args.size(); ++i)
                if (r->varparam[i] && !args[i]->isvariable())
                    fail("Variable required for var parameter " + std::to_string(i + 1) + " of '" + r->name + "'",
                         *positions[i]);
            return withargs(makecallscript(r, args, t.row, t.col), args, t);
        }
        if (s.kind == Tsym::Host) {
            checkcount(args.size(), s.host->argcount, s.host->argcount, t);
            return withargs(makecallhost(s.host, args, t.row, t.col), args, t);
        }
        checkcount(args.size(), s.builtin->minargs, s.builtin->maxargs, t);
        return withargs(makecallbuiltin(s.builtin, args, t.row, t.col), args, t);
    }

    Texprp identifier() {
        const Ttoken& t = tok();
        const std::string key = t.t == Ttok::kArray ? std::string("array") : t.key;
        std::optional<Tsym> s = lookup(key);
        Texprp e;
        if (s && s->iscallable()) {
            e = callexpr();
        } else if (s && s->kind == Tsym::Const) {
            next();
            e = makeliteral(s->value, t.row, t.col);
        } else if (s && s->kind == Tsym::Type) {
            fail("'" + t.text + "' is a type, not a value", t);
        } else {
            if (!s) {
                if (expl || ahead(1).t == Ttok::Lparen)
                    fail("Undeclared identifier: '" + t.text + "'", t);
                s = implicitvariable(t);
            }
            next();
            e = variablenode(*s, t);
            if (s->isexception && is(Ttok::Dot) && ahead(1).t == Ttok::Ident && ahead(1).key == "message") {
                next();
                next();
            }
        }
        while (is(Ttok::Lbrack)) {
            const Ttoken& b = tok();
            std::vector<Texprp> idx = indexgroup();
            Texprp n = makeindex(e, idx, b.row, b.col);
            idx.push_back(e);
            e = withargs(n, idx, b);
        }
        if (is(Ttok::Dot))
            fail("Members are not accessible in scripts", tok());
        return e;
    }
};

} // namespace

std::shared_ptr<Tprogram> compileprogram(const std::vector<std::string>& source, const TatScripter& host,
                                         bool optionexplicit) {
    return Tcompiler(source, host, optionexplicit).run();
}

} // namespace scriptengine
