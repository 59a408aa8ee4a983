// The formula language of "Evaluate expression": a scanner and a table-driven shift-reduce parser
// that evaluates while it parses, in extended precision. The missing value 2147483647 passes
// through every operation. Plain C++: names are resolved and syntax errors reported through two
// callbacks, so the window supplies its variables and its error dialog.
//
// Grammar (rule numbers as used by Reduce and GotoState):
//   1 E -> E + T    2 E -> E - T    3 E -> T
//   4 T -> T * F    5 T -> T / F    6 T -> F
//   7 F -> P ^ F    8 F -> P      100 F -> F mod F
//   9 P -> - U     10 P -> U
//  12 U -> A
//  14 A -> ( E )   15 A -> number or variable   16 A -> function ( E )
// Unary minus binds tighter than "^" (-2^2 = 4) and cannot be doubled; "^" is right-associative;
// "mod" may only follow a factor at the start of a term.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TokenTypes : uint8_t { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };

// One token or one parser-stack entry: the value of a number or variable, or a function's name.
struct TokenRec {
    uint8_t State = 0;
    long double Value = 0;
    char FuncName[6] = {};
};

// A formula translated once: the steps of its parse in the order Parse takes them (tokens scanned,
// shifted and reduced), so that it can be evaluated again and again without scanning.
struct Tmathprogram {
    enum class Tstep : uint8_t { Constant, Variable, Function, Shift, Reduce, Failure };
    struct Tinstruction {
        Tstep step = Tstep::Constant;
        int arg = 0; // state, rule, or index into variables
        long double value = 0;
        char FuncName[6] = {};
    };
    std::vector<Tinstruction> code;
    // The distinct variable names as written, in order of first appearance.
    std::vector<std::string> variables;
};

class Tmathparser {
public:
    // Variable lookup: (name as written, value out, found out). found arrives true.
    using Tgetvar = std::function<void(const std::string& name, long double& value, bool& found)>;
    // Syntax error report with the code (1, 3..7).
    using Tparseerror = std::function<void(int code)>;

    Tgetvar MathParserGetVar;
    Tparseerror MathParserParseError;

    std::string FInput;
    unsigned Position = 1; // 1-based cursor into FInput
    TokenTypes TokenType = TokenTypes::EOL;
    unsigned TokenLen = 0;
    TokenRec CurrToken;
    TokenRec Stack[16]; // entries 1..15
    int StackTop = 0;
    int TokenError = 0; // 0 = none
    bool MathError = false;
    bool ParseError = false;
    long double ParseValue = 0;

    // Evaluates FInput; sets ParseError, ParseValue, MathError and TokenError.
    void Parse();
    // Translates FInput once, looking up no variable: known tells whether a name is a variable.
    // False when the formula has a syntax error; Parse then gives its dialog.
    bool Translate(const std::function<bool(const std::string&)>& known, Tmathprogram& program);
    // Evaluates a translation exactly as Parse evaluates its formula: the same value, the same
    // numeric errors, and the variables looked up in the same order (lookup(k) gives the value of
    // program.variables[k], once per occurrence).
    void Evaluate(const Tmathprogram& program, const std::function<long double(int)>& lookup);
    TokenTypes NextToken();
    bool IsFunc(const char* name);
    bool IsVar(long double& value);
    void Push(const TokenRec& token);
    void Pop(TokenRec& token);
    void Shift(int state);
    void Reduce(int reduction);
    int GotoState(int production);

private:
    // While translating: where the steps go, and which names are variables.
    Tmathprogram* recording = nullptr;
    const std::function<bool(const std::string&)>* knownvariable = nullptr;
    void record(Tmathprogram::Tstep step, int arg, long double value = 0);
    void finishparse();
    char at(unsigned pos) const { return pos >= 1 && pos <= FInput.size() ? FInput[pos - 1] : '\0'; }
    TokenTypes scannumber(unsigned start);
    long double applyfunction(const char* name, long double x);
};

// The syntax error dialog's text for a code: its message followed by " - aborting".
std::string mathparsermessage(int code);
