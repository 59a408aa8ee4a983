/*
 * Runs formulas through the parser and checks the value, the error flags, the dialog codes and the
 * order of variable lookups. A fixture supplies the parser's callbacks and records what they
 * receive; two tables hold formulas that succeed and formulas that fail. The last test reuses both
 * tables to hold Translate followed by Evaluate to the behaviour of Parse. The variable r changes
 * at each lookup, so a skipped, repeated or reordered read shows up in the result.
 */
#include "app/expression/mathparser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr long double missing = 2147483647.0L;

// A parser with the variables x = 5, m = missing and r counting up 1, 2, 3... at each lookup;
// every dialog code is recorded.
struct Tparserfixture {
    Tmathparser parser;
    std::vector<int> dialogs;
    std::vector<std::string> lookups;
    int draws = 0;

    // Both callbacks capture this, so a fixture has to stay where it was constructed.
    Tparserfixture() {
        // Names are recorded as written but matched without regard to case. found is only ever
        // cleared here, so the caller must pass it in as true.
        parser.MathParserGetVar = [this](const std::string& name, long double& value, bool& found) {
            lookups.push_back(name);
            std::string upper = name;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (upper == "X")
                value = 5;
            else if (upper == "M")
                value = missing;
            else if (upper == "R")
                value = ++draws;
            else
                found = false;
        };
        parser.MathParserParseError = [this](int code) { dialogs.push_back(code); };
    }
    void parse(const std::string& formula) {
        parser.FInput = formula;
        parser.Parse();
    }
};

// The table pins down precedence and rounding. Unary minus binds tighter than ^, so -2^2 is (-2)^2
// = 4, and ^ groups to the right, so 2^3^2 is 2^9 = 512. Halves round to even: ROUND(2.5) is 2,
// and 7.5 mod 4 is 8 mod 4 = 0.
struct Tvaluecase {
    const char* formula;
    long double value;
};

// Worked cases of the language, all evaluating without error.
const Tvaluecase valuecases[] = {
    {"2+3*4", 14},
    {"2^3^2", 512},
    {"-2^2", 4},
    {"2^-1", 0.5L},
    {"2*-3", -6},
    {"-(-2)", 2},
    {"7.5 mod 4", 0},
    {"-7 mod 3", -1},
    {"7 mod 2 * 3", 3},
    {"10 - 7 mod 4", 7},
    {"3 mod 2 ^ 2", 3},
    {"2 ^ 3 mod 5", 3},
    {"8 MoD 3", 2},
    {"ROUND(2.5)", 2},
    {"ROUND(3.5)", 4},
    {"round(-2.5)", -2},
    {"TRUNC(-2.7)", -2},
    {"abs (x)", 5},
    {"Sqr(3)", 9},
    {"sqrt(16)", 4},
    {"exp(0)+ln(1)+sin(0)+cos(0)+atan(0)+asin(0)", 2},
    {"1.5E3", 1500},
    {"1.5e-1", 0.15L},
    {".5", 0.5L},
    {"2 + .", 2},
    {"  x  ", 5},
    {"X*x", 25},
    {"(((((((((((( 1 ))))))))))))", 1},
    {"10/4", 2.5L},
    {"1-2-3", -4},
    {"12/2/3", 2},
    // missing passes through every operation, functions included
    {"m+1", missing},
    {"1-m", missing},
    {"m*0", missing},
    {"m/0", missing},
    {"m^0", missing},
    {"m mod 0", missing},
    {"-m", missing},
    {"ln(m)", missing},
    {"sqrt(m)", missing},
    {"(m)", missing},
};

TEST(Mathparser, EvaluatesWorkedCases) {
    for (const auto& c : valuecases) {
        Tparserfixture f;
        f.parse(c.formula);
        EXPECT_FALSE(f.parser.ParseError) << c.formula;
        // The tolerance is absolute. Near the missing value neighbouring doubles lie about 2.4e-7
        // apart, so there it demands an exact match.
        EXPECT_NEAR(double(f.parser.ParseValue), double(c.value), 1e-15) << c.formula;
        EXPECT_TRUE(f.dialogs.empty()) << c.formula;
    }
}

// The code can depend on where the error sits: 1.2.3 gives 3 at the start of a formula but 7 after
// 2+. In 5 mod 0.4 the divisor rounds to 0, which makes it a numeric error like 5 mod 0.
struct Terrorcase {
    const char* formula;
    int code; // dialog code, 0 = numeric error without dialog
};

const Terrorcase errorcases[] = {
    {"--2", 3},        {"(1+2", 6},     {"7 * 2 mod 3", 4},
    {"5 mod 0.4", 0},  {"5 mod 0", 0},  {"LN(0)", 0},
    {"SQRT(-1)", 0},   {"ASIN(2)", 0},  {"1/0", 0},
    {"!", 0},          {"2+!", 0},      {"EXP(11357)", 0},
    {"ROUND(2E9)", 0}, {"(-8)^0.5", 0}, {"abs", 5},
    {"foo", 3},        {"sqrt2", 3},    {"2+1.2.3", 7},
    {"1.2.3", 3},      {".", 3},        {"1E", 3},
    {"2*1E", 7},       {"", 3},         {"2 3", 4},
    {"2 # 3", 4},      {"abs(2", 6},    {"((((((((((((( 1 )))))))))))))", 1},
};

TEST(Mathparser, ReportsErrorsWithTheirCodes) {
    for (const auto& c : errorcases) {
        Tparserfixture f;
        f.parse(c.formula);
        EXPECT_TRUE(f.parser.ParseError) << c.formula;
        EXPECT_EQ(f.parser.ParseValue, 0) << c.formula;
        if (c.code == 0) {
            EXPECT_TRUE(f.parser.MathError) << c.formula;
            EXPECT_TRUE(f.dialogs.empty()) << c.formula;
        } else {
            // An assertion, because the next line indexes the first dialog; a failure here ends
            // the test and leaves the remaining cases unchecked.
            ASSERT_EQ(f.dialogs.size(), 1u) << c.formula;
            EXPECT_EQ(f.dialogs[0], c.code) << c.formula;
        }
    }
}

TEST(Mathparser, DialogTexts) {
    EXPECT_EQ(mathparsermessage(1), "Parser stack overflow - aborting");
    EXPECT_EQ(mathparsermessage(3), "Expected expression - aborting");
    EXPECT_EQ(mathparsermessage(4), "Expected operator - aborting");
    EXPECT_EQ(mathparsermessage(5), "Expected opening parenthesis - aborting");
    EXPECT_EQ(mathparsermessage(6), "Expected operator or closing parenthesis. - aborting");
    // Code 7 has no text of its own, only the common ending.
    EXPECT_EQ(mathparsermessage(7), " - aborting");
}

TEST(Mathparser, LooksUpEachVariableOnceLeftToRight) {
    Tparserfixture f;
    f.parse("r*10 + r - %Col_1 + 0*x");
    EXPECT_EQ(f.lookups, (std::vector<std::string>{"r", "r", "%Col_1"}));
    // %Col_1 is unknown here, so the parse stops with "Expected expression" before x is read.
    ASSERT_EQ(f.dialogs, std::vector<int>{3});

    Tparserfixture g;
    g.parse("r*10 + r");
    // The draws are 1 and then 2, giving 1*10 + 2 = 12. Reading right to left would give 21, and
    // reusing the first draw 11.
    EXPECT_EQ(g.parser.ParseValue, 12);
    g.parse("r");
    // The count belongs to the fixture, so a new parse goes on with the third draw.
    EXPECT_EQ(g.parser.ParseValue, 3);
}

TEST(Mathparser, ParsesAgainAfterAFailure) {
    Tparserfixture f;
    f.parse("1/0");
    EXPECT_TRUE(f.parser.ParseError);
    // The same parser is used again, so Parse itself has to clear the flags left by the division.
    f.parse("1+1");
    EXPECT_FALSE(f.parser.ParseError);
    EXPECT_FALSE(f.parser.MathError);
    EXPECT_EQ(f.parser.ParseValue, 2);
}

TEST(Mathparser, ComputesInExtendedPrecision) {
    Tparserfixture f;
    // 2^63 + 1 needs a 64-bit mantissa: in double precision the 1 would be lost.
    f.parse("2^63 + 1 - 2^63");
    // Compared exactly, since a step rounded to double would give 0 instead of 1.
    EXPECT_EQ(f.parser.ParseValue, 1);
}

TEST(Mathparser, ATranslationEvaluatesAsTheParse) {
    // Every formula of the tables, and some that draw and fail midway: the translation gives the
    // value, the errors and the lookups of the parse, or refuses a formula with a syntax error
    // without any lookup or dialog.
    std::vector<std::string> formulas = {"r*10 + r - m + 0*x",      "r + 1/0 + r", "ln(r - 1) * r", "r + !", "x mod r",
                                         "abs(-r) ^ -sqr(r mod 3)", "-(r) - -r"};
    for (const auto& c : valuecases)
        formulas.push_back(c.formula);
    for (const auto& c : errorcases)
        formulas.push_back(c.formula);
    for (const std::string& formula : formulas) {
        // Separate fixtures keep separate counts of r, so neither side's draws disturb the
        // other's.
        Tparserfixture parsed, translated;
        Tmathprogram program;
        translated.parser.FInput = formula;
        // Tells Translate which names exist without calling the variable callback, which would use
        // up a draw of r.
        const auto known = [](const std::string& name) {
            return name == "x" || name == "X" || name == "m" || name == "r" || name == "R";
        };
        const bool ok = translated.parser.Translate(known, program);
        EXPECT_TRUE(translated.lookups.empty()) << formula;
        EXPECT_TRUE(translated.dialogs.empty()) << formula;
        parsed.parse(formula);
        parsed.parse(formula); // the second time, for the draws of r
        if (!ok) {
            // A refusal is right only if parsing the same formula raises a dialog. There is no
            // program to evaluate then, so the case ends here.
            EXPECT_FALSE(parsed.dialogs.empty()) << formula;
            continue;
        }
        // Turns the program's variable index back into a name and goes through the fixture's
        // callback, so that these lookups are recorded and drawn just as in a parse.
        const auto lookup = [&](int k) {
            long double v = 0;
            bool found = true;
            translated.parser.MathParserGetVar(program.variables[size_t(k)], v, found);
            return v;
        };
        // Two rounds match the two parses above and show that a program can be evaluated again. If
        // the first round read r more or fewer times than the parse did, the second would start
        // from a different draw.
        for (int round = 0; round < 2; ++round)
            translated.parser.Evaluate(program, lookup);
        // An accepted formula may still fail numerically, as 1/0 does, but must not raise a dialog
        // when parsed.
        EXPECT_TRUE(parsed.dialogs.empty()) << formula;
        EXPECT_EQ(translated.parser.ParseError, parsed.parser.ParseError) << formula;
        EXPECT_EQ(translated.parser.MathError, parsed.parser.MathError) << formula;
        EXPECT_EQ(translated.parser.ParseValue, parsed.parser.ParseValue) << formula;
        EXPECT_EQ(translated.lookups, parsed.lookups) << formula;
    }
}

} // namespace
