/*
 * Turns the lines of a script into a flat list of tokens, each with its kind, text and starting
 * position, closed by one end-of-file token. The scanner joins the lines into one buffer and walks
 * it with a single cursor; advance keeps row and column in step with it, so every consumed
 * character must go through that method. The main loop skips blanks and comments, then picks the
 * routine for words, numbers, strings or symbols by the first character. The first error throws
 * with its position and no tokens are returned.
 */
#include "script/engine/scriptlexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "script/engine/scriptvalue.h"

namespace {

// Keys are lower case because lookups use the folded key. Words mapped to kUnsupported are
// reserved as well: the scanner never delivers them as identifiers, so a script cannot use them as
// plain names.
const std::unordered_map<std::string, Ttok>& keywords() {
    static const std::unordered_map<std::string, Ttok> map = {
        {"and", Ttok::kAnd},
        {"array", Ttok::kArray},
        {"begin", Ttok::kBegin},
        {"break", Ttok::kBreak},
        {"case", Ttok::kCase},
        {"const", Ttok::kConst},
        {"continue", Ttok::kContinue},
        {"div", Ttok::kDiv},
        {"do", Ttok::kDo},
        {"downto", Ttok::kDownto},
        {"else", Ttok::kElse},
        {"end", Ttok::kEnd},
        {"except", Ttok::kExcept},
        {"exit", Ttok::kExit},
        {"finally", Ttok::kFinally},
        {"for", Ttok::kFor},
        {"function", Ttok::kFunction},
        {"if", Ttok::kIf},
        {"mod", Ttok::kMod},
        {"not", Ttok::kNot},
        {"of", Ttok::kOf},
        {"or", Ttok::kOr},
        {"procedure", Ttok::kProcedure},
        {"program", Ttok::kProgram},
        {"raise", Ttok::kRaise},
        {"repeat", Ttok::kRepeat},
        {"shl", Ttok::kShl},
        {"shr", Ttok::kShr},
        {"then", Ttok::kThen},
        {"to", Ttok::kTo},
        {"try", Ttok::kTry},
        {"until", Ttok::kUntil},
        {"uses", Ttok::kUses},
        {"var", Ttok::kVar},
        {"while", Ttok::kWhile},
        {"xor", Ttok::kXor},
        {"type", Ttok::kUnsupported},
        {"with", Ttok::kUnsupported},
        {"goto", Ttok::kUnsupported},
        {"label", Ttok::kUnsupported},
        {"class", Ttok::kUnsupported},
        {"record", Ttok::kUnsupported},
        {"set", Ttok::kUnsupported},
        {"in", Ttok::kUnsupported},
        {"is", Ttok::kUnsupported},
        {"as", Ttok::kUnsupported},
        {"nil", Ttok::kUnsupported},
        {"inherited", Ttok::kUnsupported},
        {"unit", Ttok::kUnsupported},
        {"interface", Ttok::kUnsupported},
        {"implementation", Ttok::kUnsupported},
        {"asm", Ttok::kUnsupported},
        {"object", Ttok::kUnsupported},
        {"packed", Ttok::kUnsupported},
        {"file", Ttok::kUnsupported},
        {"library", Ttok::kUnsupported},
    };
    return map;
}

// UTF-8 form of a character code (#nn and Chr).
void appendutf8(std::string& s, long long c) {
    // The ranges select one to four bytes, and each byte after the first carries six bits. Code
    // 233 (0xE9) gives C3 A9, 0x20AC gives E2 82 AC and 0x1F600 gives F0 9F 98 80. The caller must
    // keep the code between 0 and 0x10FFFF.
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Tscanner {
public:
    explicit Tscanner(const std::vector<std::string>& lines) {
        // Every line gets a newline, the last one included, so a line comment or an unclosed
        // string always meets a line end before the buffer runs out.
        for (const std::string& l : lines) {
            src += l;
            src += '\n';
        }
        // Without this the end of file would be reported on a row after the last one, because of
        // the added newline. For the lines "a" and "bc" it is row 2, column 3.
        if (!lines.empty()) { // the end of the text is the end of its last line
            endrow = static_cast<int>(lines.size());
            endcol = static_cast<int>(lines.back().size()) + 1;
        }
        if (src.compare(0, 3, "\xEF\xBB\xBF") == 0) { // a UTF-8 byte-order mark is not part of the text
            src.erase(0, 3);
            // Only with a single line is the line holding the mark also the one endcol was
            // measured on. A mark followed by "x := 1" has 9 bytes, so endcol goes from 10 to 7.
            if (lines.size() == 1)
                endcol -= 3;
        }
    }

    std::vector<Ttoken> run() {
        std::vector<Ttoken> out;
        for (;;) {
            skipblanks();
            Ttoken tok;
            // Recorded after the blanks are skipped and before anything is consumed, so errors
            // point at the first character of the token.
            tok.row = row;
            tok.col = col;
            if (pos >= src.size()) {
                tok.row = endrow;
                tok.col = endcol;
                tok.t = Ttok::Eof;
                tok.text = "end of file";
                out.push_back(tok);
                return out;
            }
            const char c = src[pos];
            // The cast is needed because a negative char is not a valid argument for the character
            // class functions, and bytes from 0x80 up are negative where char is signed.
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t b = pos;
                while (pos < src.size() && (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == '_'))
                    advance();
                tok.text = src.substr(b, pos - b);
                // The text keeps the spelling of the script for messages, while the key is folded
                // for comparison: "BEGIN" is looked up as "begin" and becomes a keyword.
                tok.key = scriptkey(tok.text);
                auto it = keywords().find(tok.key);
                tok.t = it == keywords().end() ? Ttok::Ident : it->second;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
                number(tok);
            } else if (c == '\'' || c == '#' || c == '"') {
                string(tok);
            } else {
                symbol(tok);
            }
            out.push_back(std::move(tok));
        }
    }

private:
    std::string src;
    size_t pos = 0;
    int row = 1, col = 1;
    int endrow = 1, endcol = 1;

    // Gives a zero character past the end, so callers can look ahead without a bounds check of
    // their own.
    char peek(size_t ahead = 0) const { return pos + ahead < src.size() ? src[pos + ahead] : '\0'; }
    // Needs pos to be inside the buffer. Columns count bytes, so a two-byte UTF-8 character moves
    // the column by two.
    void advance() {
        if (src[pos] == '\n') {
            ++row;
            col = 1;
        } else {
            ++col;
        }
        ++pos;
    }

    void skipblanks() {
        // Repeats because blanks and comments can follow each other in any order; it returns only
        // when neither is found.
        for (;;) {
            // Control characters count as blanks. The unsigned cast keeps bytes from 0x80 up from
            // comparing as negative and being skipped too.
            while (pos < src.size() && static_cast<unsigned char>(src[pos]) <= ' ')
                advance();
            if (peek() == '/' && peek(1) == '/') {
                while (pos < src.size() && src[pos] != '\n')
                    advance();
            } else if (peek() == '{') {
                // The opening position is kept for the error, since by then the cursor is at the
                // end of the text. Comments do not nest: the first closing brace ends this one.
                const int r = row, c = col;
                while (pos < src.size() && src[pos] != '}')
                    advance();
                if (pos >= src.size())
                    throw Tscripterror("Unterminated comment", r, c);
                advance();
            } else if (peek() == '(' && peek(1) == '*') {
                const int r = row, c = col;
                // Both opening characters are passed before the search, so the star in "(*)" does
                // not also serve as the start of the closing pair.
                advance();
                advance();
                while (pos < src.size() && !(src[pos] == '*' && peek(1) == ')'))
                    advance();
                if (pos >= src.size())
                    throw Tscripterror("Unterminated comment", r, c);
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    void number(Ttoken& tok) {
        const size_t b = pos;
        if (src[pos] == '$') {
            advance();
            const size_t hb = pos;
            while (std::isxdigit(static_cast<unsigned char>(peek())))
                advance();
            // At least one digit and at most 16, which is what 64 bits hold. The value is then
            // reinterpreted as signed, so $FFFFFFFFFFFFFFFF becomes -1.
            if (pos == hb || pos - hb > 16)
                throw Tscripterror("Invalid hexadecimal number", tok.row, tok.col);
            tok.t = Ttok::Intlit;
            tok.ival = static_cast<long long>(std::strtoull(src.substr(hb, pos - hb).c_str(), nullptr, 16));
            tok.text = src.substr(b, pos - b);
            return;
        }
        while (std::isdigit(static_cast<unsigned char>(peek())))
            advance();
        bool isfloat = false;
        // The point belongs to the number only when a digit follows. In "1..5" the scan stops
        // after 1 and leaves ".." to be read as a range symbol.
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            isfloat = true;
            advance();
            while (std::isdigit(static_cast<unsigned char>(peek())))
                advance();
        }
        // An exponent is accepted only with a digit after the letter and optional sign. "1e"
        // therefore ends at 1, and the check at the end of this method rejects the letter that
        // follows.
        if ((peek() == 'e' || peek() == 'E') &&
            (std::isdigit(static_cast<unsigned char>(peek(1))) ||
             ((peek(1) == '+' || peek(1) == '-') && std::isdigit(static_cast<unsigned char>(peek(2)))))) {
            isfloat = true;
            advance();
            if (peek() == '+' || peek() == '-')
                advance();
            while (std::isdigit(static_cast<unsigned char>(peek())))
                advance();
        }
        tok.text = src.substr(b, pos - b);
        long long iv;
        // The conversion also fails when the value does not fit, so 9223372036854775808 falls
        // through and becomes a float.
        if (!isfloat && scriptstrtoint(tok.text, iv)) {
            tok.t = Ttok::Intlit;
            tok.ival = iv;
        } else {
            tok.t = Ttok::Floatlit; // also an integer too large for 64 bits
            tok.dval = std::strtod(tok.text.c_str(), nullptr);
        }
        if (std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_')
            throw Tscripterror("Invalid number '" + tok.text + peek() + "'", tok.row, tok.col);
    }

    // Joins adjacent quoted pieces and character codes into one token, as in 'a'#13#10'b', which
    // gives four bytes. A blank between pieces ends the token. The text then holds the decoded
    // value, not the spelling in the script.
    void string(Ttoken& tok) {
        tok.t = Ttok::Strlit;
        std::string value;
        for (;;) {
            const char c = peek();
            if (c == '\'' || c == '"') {
                // Position of this piece, not of the whole token, so the error names the quote
                // that was left open.
                const int r = row, cc = col;
                advance();
                for (;;) {
                    if (pos >= src.size() || src[pos] == '\n')
                        throw Tscripterror("Unterminated string", r, cc);
                    if (src[pos] == c) {
                        // A doubled quote stands for one quote character: 'it''s' gives it's. Only
                        // the kind that opened the piece can close it, so the other kind is
                        // ordinary text.
                        if (peek(1) == c) {
                            value += c;
                            advance();
                            advance();
                            continue;
                        }
                        advance();
                        break;
                    }
                    value += src[pos];
                    advance();
                }
            } else if (c == '#') {
                const int r = row, cc = col;
                advance();
                long long code = 0;
                size_t db = pos;
                if (peek() == '$') {
                    advance();
                    // Moved past the dollar sign so that the digit count and the test for missing
                    // digits cover the digits alone. At most eight are read, which keeps the
                    // conversion within 64 bits.
                    db = pos;
                    while (std::isxdigit(static_cast<unsigned char>(peek())) && pos - db < 8)
                        advance();
                    code = pos > db ? std::strtoll(src.substr(db, pos - db).c_str(), nullptr, 16) : -1;
                } else {
                    while (std::isdigit(static_cast<unsigned char>(peek())) && pos - db < 8)
                        advance();
                    code = pos > db ? std::strtoll(src.substr(db, pos - db).c_str(), nullptr, 10) : -1;
                }
                if (pos == db || code < 0 || code > 0x10FFFF)
                    throw Tscripterror("Invalid character code", r, cc);
                appendutf8(value, code);
            } else {
                break;
            }
        }
        tok.text = std::move(value);
    }

    // Tries the two-character symbols before their one-character prefixes, so ":=" is not split
    // into a colon and an equals sign. Comment openers never arrive here, because skipblanks has
    // consumed them.
    void symbol(Ttoken& tok) {
        const char c = src[pos];
        const char n = peek(1);
        auto two = [&](Ttok t, const char* text) {
            advance();
            advance();
            tok.t = t;
            tok.text = text;
        };
        auto one = [&](Ttok t) {
            advance();
            tok.t = t;
            tok.text = std::string(1, c);
        };
        switch (c) {
        case ':':
            return n == '=' ? two(Ttok::Assign, ":=") : one(Ttok::Colon);
        case '<':
            if (n == '>')
                return two(Ttok::Ne, "<>");
            return n == '=' ? two(Ttok::Le, "<=") : one(Ttok::Lt);
        case '>':
            return n == '=' ? two(Ttok::Ge, ">=") : one(Ttok::Gt);
        case '.':
            return n == '.' ? two(Ttok::Dotdot, "..") : one(Ttok::Dot);
        case '+':
            return one(Ttok::Plus);
        case '-':
            return one(Ttok::Minus);
        case '*':
            return one(Ttok::Star);
        case '/':
            return one(Ttok::Slash);
        case '=':
            return one(Ttok::Eq);
        case '(':
            return one(Ttok::Lparen);
        case ')':
            return one(Ttok::Rparen);
        case '[':
            return one(Ttok::Lbrack);
        case ']':
            return one(Ttok::Rbrack);
        case ',':
            return one(Ttok::Comma);
        case ';':
            return one(Ttok::Semi);
        case '^':
            return one(Ttok::Caret);
        case '@':
            return one(Ttok::At);
        default:
            break;
        }
        std::string shown(1, c);
        // One byte of a multi-byte character is not valid text by itself, so its number is shown
        // instead: "é" in UTF-8 is reported as '#195'.
        if (static_cast<unsigned char>(c) >= 0x80)
            shown = "#" + std::to_string(static_cast<unsigned char>(c));
        throw Tscripterror("Illegal character '" + shown + "'", tok.row, tok.col);
    }
};

} // namespace

// Folds byte by byte. The scanner and the registration methods of the scripter both use it, which
// is what makes names match regardless of case; a key built any other way could miss.
std::string scriptkey(const std::string& name) {
    std::string k = name;
    for (char& c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

std::vector<Ttoken> scriptscan(const std::vector<std::string>& lines) { return Tscanner(lines).run(); }

// Wording for error messages. String constants are named without their content, while keywords and
// symbols appear in quotes as they were written.
std::string tokendescription(const Ttoken& tok) {
    switch (tok.t) {
    case Ttok::Eof:
        return "end of file";
    case Ttok::Ident:
        return "identifier '" + tok.text + "'";
    case Ttok::Intlit:
    case Ttok::Floatlit:
        return "number " + tok.text;
    case Ttok::Strlit:
        return "string constant";
    default:
        return "'" + tok.text + "'";
    }
}
