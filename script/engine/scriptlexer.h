// The scanner of the script language: Pascal tokens with rows and columns counted from 1.
#pragma once

#include <string>
#include <vector>

enum class Ttok {
    Eof,
    Ident,
    Intlit,
    Floatlit,
    Strlit,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Lparen,
    Rparen,
    Lbrack,
    Rbrack,
    Comma,
    Semi,
    Colon,
    Assign,
    Dot,
    Dotdot,
    Caret,
    At,
    // keywords
    kAnd,
    kArray,
    kBegin,
    kBreak,
    kCase,
    kConst,
    kContinue,
    kDiv,
    kDo,
    kDownto,
    kElse,
    kEnd,
    kExcept,
    kExit,
    kFinally,
    kFor,
    kFunction,
    kIf,
    kMod,
    kNot,
    kOf,
    kOr,
    kProcedure,
    kProgram,
    kRaise,
    kRepeat,
    kShl,
    kShr,
    kThen,
    kTo,
    kTry,
    kUntil,
    kUses,
    kVar,
    kWhile,
    kXor,
    // reserved words of the language that scripts cannot use
    kUnsupported
};

struct Ttoken {
    Ttok t = Ttok::Eof;
    int row = 1, col = 1;
    std::string text; // identifier as written, string literal value, or the symbol / keyword
    std::string key;  // identifiers and keywords in lower case
    long long ival = 0;
    double dval = 0.0;
};

// Scans the whole source; throws Tscripterror with the position of a bad token or an unterminated
// string or comment.
std::vector<Ttoken> scriptscan(const std::vector<std::string>& lines);

// Lower-case copy (ASCII), the form in which names are compared.
std::string scriptkey(const std::string& name);

// How a token reads in a message ("identifier 'x'", "';'", "end of file").
std::string tokendescription(const Ttoken& tok);
