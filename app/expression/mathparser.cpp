/*
 * Evaluates arithmetic formulas with a table-driven shift-reduce parser. NextToken cuts FInput
 * into tokens, and Parse picks a Shift or a Reduce from the state on top of Stack and the token
 * ahead. Reduce does the arithmetic on the popped values, and GotoState gives the state for the
 * result. Translate runs the same Parse while recording its steps, with the variables as indexes,
 * and Evaluate replays those steps without reading text again. Both ways end in finishparse, which
 * turns the error flags and the top of Stack into ParseError and ParseValue.
 */
#include "app/expression/mathparser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Marks a missing value. Arithmetic and functions with such an operand give it back, and it is
// compared exactly, so a literal 2147483647 in a formula counts as missing too.
constexpr long double missingvalue = 2147483647.0L;
// Entries are used from index 1 and the start state takes one. Twelve nested parentheses around a
// single number just fit: 1 start + 12 opening + 1 number + 1 closing = 15.
constexpr int stacksize = 15;

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigitchar(char c) { return c >= '0' && c <= '9'; }
char upcase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string uppercased(std::string s) {
    for (char& c : s)
        c = upcase(c);
    return s;
}

// Functions tried, in this order, before a word is taken as a variable.
constexpr const char* functionnames[] = {"ABS",   "ATAN", "ASIN", "COS", "EXP",  "LN",
                                         "ROUND", "SIN",  "SQRT", "SQR", "TRUNC"};

} // namespace

// Takes the codes that TokenError holds after a syntax error; a code without a text of its own
// yields only the ending.
std::string mathparsermessage(int code) {
    const char* message = "";
    switch (code) {
    case 1:
        message = "Parser stack overflow";
        break;
    case 3:
        message = "Expected expression";
        break;
    case 4:
        message = "Expected operator";
        break;
    case 5:
        message = "Expected opening parenthesis";
        break;
    case 6:
        message = "Expected operator or closing parenthesis.";
        break;
    default:
        break;
    }
    return std::string(message) + " - aborting";
}

// Compares the whole word ahead, in any letter case, so "SQR" cannot match the start of "SQRT".
// Position moves only on a match, which lets NextToken try one name after another from the same
// place.
bool Tmathparser::IsFunc(const char* name) {
    unsigned pos = Position;
    while (isletter(at(pos)) || isdigitchar(at(pos)) || at(pos) == '_')
        ++pos;
    // Position counts from 1, hence the - 1 for the string index.
    const std::string word = uppercased(FInput.substr(Position - 1, pos - Position));
    if (word != name)
        return false;
    std::strncpy(CurrToken.FuncName, name, 5);
    CurrToken.FuncName[5] = '\0';
    TokenLen = pos - Position;
    Position = pos;
    // MOD is matched here as well and so gets a Function step. Replaying it only stores a name
    // that the reduction for MOD does not read.
    if (recording) {
        record(Tmathprogram::Tstep::Function, 0);
        std::memcpy(recording->code.back().FuncName, CurrToken.FuncName, sizeof CurrToken.FuncName);
    }
    return true;
}

// Takes the word as written, without changing its case, and moves past it even when the name is
// unknown. While recording, the value stays 0 and only the name is checked.
bool Tmathparser::IsVar(long double& value) {
    unsigned pos = Position;
    while (at(pos) == '%' || isletter(at(pos)) || isdigitchar(at(pos)) || at(pos) == '_')
        ++pos;
    const std::string word = FInput.substr(Position - 1, pos - Position);
    TokenLen = pos - Position;
    Position = pos;
    bool found = true;
    value = 0;
    if (recording) {
        found = (*knownvariable)(word);
        if (found) {
            auto& names = recording->variables;
            const auto known = std::find(names.begin(), names.end(), word);
            // The index is taken before push_back: for a new name it is the current size, which is
            // the place the name then gets. "x+y+x" records the indexes 0, 1, 0.
            record(Tmathprogram::Tstep::Variable, int(known - names.begin()));
            if (known == names.end())
                names.push_back(word);
        }
    } else if (MathParserGetVar)
        MathParserGetVar(word, value, found);
    else
        found = false;
    return found;
}

// Reads a number from start. One that begins with a digit swallows further dots, so "1.2.3" is
// taken whole and then refused below because strtold stops at the second dot.
TokenTypes Tmathparser::scannumber(unsigned start) {
    const bool leadingdot = at(Position) == '.';
    bool dotseen = false;
    while (isdigitchar(at(Position)) || (at(Position) == '.' && (!leadingdot || !dotseen))) {
        if (at(Position) == '.')
            dotseen = true;
        ++Position;
    }
    if (leadingdot && Position - start == 1 && start == 1) {
        TokenLen = 1;
        return TokenTypes::Bad;
    }
    if (at(Position) == 'E' || at(Position) == 'e') {
        ++Position;
        if (at(Position) == '+' || at(Position) == '-')
            ++Position;
        // At most four exponent digits are taken. A fifth is left for the next token, where a
        // number directly after a number is a syntax error.
        for (int k = 0; k < 4 && isdigitchar(at(Position)); ++k)
            ++Position;
    }
    TokenLen = Position - start;
    std::string text = FInput.substr(start - 1, TokenLen);
    if (text[0] == '.')
        text = "0" + text;
    // Only digits, ".", "E" and a sign reach here, so strtold reads plain decimal notation.
    errno = 0;
    char* end = nullptr;
    const long double value = std::strtold(text.c_str(), &end);
    // errno was cleared first because strtold sets it only on failure. Text left over, such as
    // "1E" without digits, overflow, and a nonzero result out of range are errors; underflow to
    // exactly 0 is accepted.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || (errno == ERANGE && value != 0)) {
        MathError = true;
        TokenError = 7;
        return TokenTypes::EOL;
    }
    CurrToken.Value = value;
    if (recording)
        record(Tmathprogram::Tstep::Constant, 0, value);
    return TokenTypes::Num;
}

TokenTypes Tmathparser::NextToken() {
    while (at(Position) == ' ')
        ++Position;
    const unsigned start = Position;
    if (Position > FInput.size()) {
        TokenLen = 0;
        return TokenTypes::EOL;
    }
    const char ch = upcase(at(Position));
    TokenLen = 1;
    // "!" stands for a failed value: where an operand is expected, Parse ends with MathError but
    // without a syntax error.
    if (ch == '!') {
        ++Position;
        return TokenTypes::ERR;
    }
    if (isdigitchar(ch) || ch == '.')
        return scannumber(start);
    if (ch == '%' || isletter(ch)) {
        // Function names and MOD come before variables, so a variable with such a name cannot be
        // reached in any letter case.
        for (const char* name : functionnames)
            if (IsFunc(name))
                return TokenTypes::Func;
        if (IsFunc("MOD"))
            return TokenTypes::Modu;
        long double value = 0;
        if (IsVar(value)) {
            CurrToken.Value = value;
            return TokenTypes::Num;
        }
        // An unknown name is an ordinary bad token; the error code it leads to depends on what the
        // current state expected.
        return TokenTypes::Bad;
    }
    ++Position;
    switch (ch) {
    case '(':
        return TokenTypes::OParen;
    case ')':
        return TokenTypes::CParen;
    case '*':
        return TokenTypes::Times;
    case '+':
        return TokenTypes::Plus;
    case '-':
        return TokenTypes::Minus;
    case '/':
        return TokenTypes::Divide;
    case '^':
        return TokenTypes::Expo;
    default:
        return TokenTypes::Bad;
    }
}

// A full stack drops the token and sets TokenError, which ends the loop in Parse. Only Shift can
// meet this, since every reduction pops at least one entry before it pushes.
void Tmathparser::Push(const TokenRec& token) {
    if (StackTop == stacksize) {
        TokenError = 1;
        return;
    }
    Stack[++StackTop] = token;
}

// Has no check for an empty stack: it relies on the state on top, which guarantees that the
// entries a reduction pops were pushed before.
void Tmathparser::Pop(TokenRec& token) { token = Stack[StackTop--]; }

// Pushes the current token under the new state, then reads the one ahead. The order matters
// because NextToken overwrites CurrToken.
void Tmathparser::Shift(int state) {
    if (recording)
        record(Tmathprogram::Tstep::Shift, state);
    CurrToken.State = uint8_t(state);
    Push(CurrToken);
    TokenType = NextToken();
}

// Finds the state for a reduced value from the state uncovered below it, so it must run after the
// pops. The state also remembers the waiting operator: a product above "+" (12) gives 21, above
// "-" (13) gives 22. Returns 0 where no rule fits.
int Tmathparser::GotoState(int production) {
    const int s = Stack[StackTop].State;
    // States in which a whole operand may begin: the start, after an opening parenthesis, and
    // after a binary operator. State 5, after a sign, is left out because only a number, function
    // or parenthesis may follow, so "--2" is an error.
    const auto operandstate = [s] { return s == 0 || s == 9 || (s >= 12 && s <= 16) || s == 20 || s == 40; };
    if (production >= 1 && production <= 3) {
        if (s == 0)
            return 1;
        if (s == 9)
            return 19;
        if (s == 20)
            return 28;
    } else if (production >= 4 && production <= 6) {
        if (s == 0 || s == 9 || s == 20)
            return 2;
        if (s == 12)
            return 21;
        if (s == 13)
            return 22;
    } else if (production == 7 || production == 8 || production == 100) {
        if (s == 0 || s == 9 || s == 12 || s == 13 || s == 20)
            return 3;
        if (s == 14)
            return 23;
        if (s == 15)
            return 24;
        if (s == 16)
            return 25;
        if (s == 40)
            return 80;
    } else if (production == 9 || production == 10) {
        if (operandstate())
            return 4;
    } else if (production == 11 || production == 12) {
        if (operandstate())
            return 6;
        if (s == 5)
            return 17;
    } else {
        if (operandstate() || s == 5)
            return 8;
    }
    return 0;
}

// Expects the name in capitals. An argument outside a function's limits sets MathError and gives
// 0.
long double Tmathparser::applyfunction(const char* name, long double x) {
    const std::string f = name;
    const auto within = [&](long double lo, long double hi) {
        if (x >= lo && x <= hi)
            return true;
        MathError = true;
        return false;
    };
    if (f == "ABS")
        return std::fabs(x);
    if (f == "ATAN")
        return std::atan(x);
    if (f == "ASIN")
        return within(-1, 1) ? std::asin(x) : 0;
    if (f == "COS")
        return within(-9E18L, 9E18L) ? std::cos(x) : 0;
    // The limits for EXP and SQR keep the result finite in 80-bit extended precision: SQR of
    // 1E2466 is 1E4932, just below the largest value.
    if (f == "EXP")
        return within(-11356, 11356) ? std::exp(x) : 0;
    // The lower limit is the smallest positive number, so 0 and negative arguments are refused.
    if (f == "LN")
        return within(std::nextafter(0.0L, 1.0L), HUGE_VALL) ? std::log(x) : 0;
    // nearbyint follows the current rounding mode; in the default one halves go to the even
    // neighbour, so ROUND(2.5) is 2.
    if (f == "ROUND")
        return within(-1E9L, 1E9L) ? std::nearbyint(x) : 0;
    if (f == "SIN")
        return within(-9E18L, 9E18L) ? std::sin(x) : 0;
    if (f == "SQRT")
        return within(0, HUGE_VALL) ? std::sqrt(x) : 0;
    if (f == "SQR")
        return within(-1E2466L, 1E2466L) ? x * x : 0;
    if (f == "TRUNC")
        return within(-1E9L, 1E9L) ? std::trunc(x) : 0;
    throw std::logic_error("Invalid function");
}

// Replaces the top entries by one result. This overwrites CurrToken while TokenType still holds
// the token ahead; nothing is lost, because a number or function directly after a finished operand
// ends in a syntax error anyway.
void Tmathparser::Reduce(int reduction) {
    if (recording)
        record(Tmathprogram::Tstep::Reduce, reduction);
    TokenRec token1, token2, token3;
    const auto missing = [](long double v) { return v == missingvalue; };
    switch (reduction) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 100: {
        // The right operand lies on top, then the operator, then the left operand.
        Pop(token3);
        Pop(token2);
        Pop(token1);
        const long double l = token1.Value, r = token3.Value;
        long double v = 0;
        // Tested before the arithmetic, so a missing value divided by 0 is missing and not an
        // error.
        if (missing(l) || missing(r)) {
            v = missingvalue;
        } else if (reduction == 1) {
            v = l + r;
        } else if (reduction == 2) {
            v = l - r;
        } else if (reduction == 4) {
            v = l * r;
        } else if (reduction == 5) {
            if (r == 0)
                MathError = true;
            else
                v = l / r;
        } else if (reduction == 7) {
            v = std::pow(l, r);
        } else {
            // MOD works on rounded operands: 7.6 MOD 3.2 is 8 MOD 3 = 2. A divisor such as 0.4
            // rounds to 0 and is an error. The result has the sign of the left operand.
            const long double rl = std::nearbyint(l), rr = std::nearbyint(r);
            if (r == 0 || rr == 0)
                MathError = true;
            else
                v = std::fmod(rl, rr);
        }
        // An overflow or a power without a real value is a numeric error, never a written inf/nan.
        if (!std::isfinite(v)) {
            // A numeric error does not stop the parse: it goes on with 0, so a later syntax error
            // is still found.
            MathError = true;
            v = 0;
        }
        CurrToken.Value = v;
        break;
    }
    // These rules only raise a single value to the next level of precedence; the value stays and
    // its state changes.
    case 3:
    case 6:
    case 8:
    case 10:
    case 12:
    case 15:
        Pop(CurrToken);
        break;
    case 9:
        Pop(token2);
        Pop(token1);
        CurrToken.Value = missing(token2.Value) ? missingvalue : -token2.Value;
        break;
    case 14:
        // Drops the closing parenthesis, keeps the value, then drops the opening one.
        Pop(token1);
        Pop(CurrToken);
        Pop(token1);
        break;
    case 16: {
        Pop(token3);
        Pop(token2);
        Pop(token1);
        // The function's own entry comes out last and brings back its name, which nested calls in
        // the argument had overwritten in CurrToken.
        Pop(CurrToken);
        const long double x = token2.Value;
        CurrToken.Value = missing(x) ? missingvalue : applyfunction(CurrToken.FuncName, x);
        break;
    }
    default:
        throw std::logic_error("Invalid reduction");
    }
    CurrToken.State = uint8_t(GotoState(reduction));
    Push(CurrToken);
}

// Precedence from tightest: sign, "^", MOD, "*" and "/", "+" and "-". So -2^2 is 4. In 1+2*3,
// state 21 holds 2 with "+" waiting, sees "*" and shifts; the product 6 is reduced first, then the
// sum 7.
void Tmathparser::Parse() {
    Position = 1;
    StackTop = 0;
    TokenError = 0;
    MathError = false;
    ParseError = false;
    TokenRec first;
    first.State = 0;
    first.Value = 0;
    Push(first);
    TokenType = NextToken();
    bool accepted = false;
    do {
        switch (Stack[StackTop].State) {
        case 0:
        case 9:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 20:
        case 40:
            if (TokenType == TokenTypes::Num)
                Shift(10);
            else if (TokenType == TokenTypes::Func)
                Shift(11);
            else if (TokenType == TokenTypes::Minus)
                Shift(5);
            else if (TokenType == TokenTypes::OParen)
                Shift(9);
            else if (TokenType == TokenTypes::ERR) {
                // Recorded so that a replay fails in the same way; it is the last step of its
                // program.
                if (recording)
                    record(Tmathprogram::Tstep::Failure, 0);
                MathError = true;
                accepted = true;
            } else
                TokenError = 3;
            break;
        case 1:
            if (TokenType == TokenTypes::EOL)
                accepted = true;
            else if (TokenType == TokenTypes::Plus)
                Shift(12);
            else if (TokenType == TokenTypes::Minus)
                Shift(13);
            else
                TokenError = 4;
            break;
        case 2:
            if (TokenType == TokenTypes::Times)
                Shift(14);
            else if (TokenType == TokenTypes::Divide)
                Shift(15);
            else
                Reduce(3);
            break;
        case 3:
            if (TokenType == TokenTypes::Modu)
                Shift(40);
            else
                Reduce(6);
            break;
        case 4:
            // Shifting a further "^" before reducing makes powers group from the right: 2^3^2 is
            // 2^9 = 512.
            if (TokenType == TokenTypes::Expo)
                Shift(16);
            else
                Reduce(8);
            break;
        case 5:
            if (TokenType == TokenTypes::Num)
                Shift(10);
            else if (TokenType == TokenTypes::Func)
                Shift(11);
            else if (TokenType == TokenTypes::OParen)
                Shift(9);
            else
                TokenError = 3;
            break;
        case 6:
            Reduce(10);
            break;
        case 7:
            Reduce(13);
            break;
        case 8:
            Reduce(12);
            break;
        case 10:
            Reduce(15);
            break;
        case 11:
            if (TokenType == TokenTypes::OParen)
                Shift(20);
            else
                TokenError = 5;
            break;
        case 17:
            Reduce(9);
            break;
        case 19:
        case 28:
            if (TokenType == TokenTypes::Plus)
                Shift(12);
            else if (TokenType == TokenTypes::Minus)
                Shift(13);
            else if (TokenType == TokenTypes::CParen)
                Shift(Stack[StackTop].State == 19 ? 27 : 29);
            else
                TokenError = 6;
            break;
        case 21:
        case 22:
            if (TokenType == TokenTypes::Times)
                Shift(14);
            else if (TokenType == TokenTypes::Divide)
                Shift(15);
            else
                Reduce(Stack[StackTop].State == 21 ? 1 : 2);
            break;
        case 23:
            Reduce(4);
            break;
        case 24:
            Reduce(5);
            break;
        case 25:
            Reduce(7);
            break;
        case 26:
            Reduce(11);
            break;
        case 27:
            Reduce(14);
            break;
        case 29:
            Reduce(16);
            break;
        case 80:
            Reduce(100);
            break;
        default:
            throw std::logic_error("Bad token state");
        }
    } while (!accepted && TokenError == 0);
    // While recording, a syntax error is told only through the result of Translate.
    if (TokenError != 0 && MathParserParseError && !recording)
        MathParserParseError(TokenError);
    finishparse();
}

// Any error gives the value 0; otherwise the result is the value on top of the stack.
void Tmathparser::finishparse() {
    if (MathError || TokenError != 0) {
        ParseError = true;
        ParseValue = 0;
    } else {
        ParseError = false;
        ParseValue = Stack[StackTop].Value;
    }
}

// Needs recording to be set; the callers test it first.
void Tmathparser::record(Tmathprogram::Tstep step, int arg, long double value) {
    Tmathprogram::Tinstruction instruction;
    instruction.step = step;
    instruction.arg = arg;
    instruction.value = value;
    recording->code.push_back(instruction);
}

// The program may be evaluated only after true; after false it holds the steps up to the error.
// The known function is held by pointer for this call only.
bool Tmathparser::Translate(const std::function<bool(const std::string&)>& known, Tmathprogram& program) {
    program = Tmathprogram();
    recording = &program;
    knownvariable = &known;
    try {
        Parse();
    } catch (...) {
        // Must be cleared on an exception too, or later parses would keep writing into the
        // caller's program.
        recording = nullptr;
        throw;
    }
    recording = nullptr;
    knownvariable = nullptr;
    // MathError is left out on purpose of the result: variables count as 0 here, so 1/x divides by
    // 0 while translating but may be valid in Evaluate.
    return TokenError == 0;
}

// Runs a translated program; lookup gets the index of a name in program.variables. "1+2" replays
// as constant 1, shift, reductions, shift of "+", constant 2, shift, reductions, leaving 3 on top.
void Tmathparser::Evaluate(const Tmathprogram& program, const std::function<long double(int)>& lookup) {
    StackTop = 0;
    TokenError = 0;
    MathError = false;
    ParseError = false;
    TokenRec first;
    first.State = 0;
    first.Value = 0;
    Push(first);
    using Tstep = Tmathprogram::Tstep;
    for (const Tmathprogram::Tinstruction& i : program.code) {
        switch (i.step) {
        case Tstep::Constant:
            // Only fills CurrToken; the Shift step that follows pushes it, as in Parse.
            CurrToken.Value = i.value;
            break;
        case Tstep::Variable:
            CurrToken.Value = lookup(i.arg);
            break;
        case Tstep::Function:
            std::memcpy(CurrToken.FuncName, i.FuncName, sizeof CurrToken.FuncName);
            break;
        case Tstep::Shift:
            CurrToken.State = uint8_t(i.arg);
            Push(CurrToken);
            break;
        case Tstep::Reduce:
            Reduce(i.arg);
            break;
        case Tstep::Failure:
            MathError = true;
            break;
        }
    }
    finishparse();
}
