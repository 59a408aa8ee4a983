/*
 * Runs small Pascal-like scripts through TatScripter and checks what a host program would notice:
 * the lines written, the error events with their row and column, and the memory counted. Tfakehost
 * wraps one engine, registers functions and constants in its constructor and collects what the
 * engine calls back; its run() hands over a source text and executes it. Two tables drive the bulk
 * of the checks, one kind listing programs with their output, the other listing faulty programs
 * with the error expected. The single tests after them cover what a table row cannot express, such
 * as step hooks, stop requests, repeated runs and replaced services. The last tests use the value
 * and memory functions directly, without a script.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "script/engine/scripter.h"

namespace {

// Splits at newlines and keeps blank lines, so that vector index 0 is row 1 of an error position.
// "a\n\nb" gives three entries, while a newline at the very end adds no extra one. An empty text
// gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

// One recorded error event. compile tells which of the two handlers received it, and row and col
// count from 1, as an error on the very first token is expected at 1, 1.
struct Terror {
    bool compile;
    std::string message;
    int row, col;
};

// A host like the script window: text output, a few functions, error events recorded.
struct Tfakehost {
    // The callbacks set up in the constructor capture this, so a Tfakehost has to stay where it
    // was built: a copy would carry handlers that still write into the first object. The tests use
    // it as a local variable or a temporary.
    TatScripter s;
    // Grows over several runs, since run() does not empty it. Tests that run twice rely on this or
    // clear it themselves.
    std::vector<std::string> output;
    // Also kept from run to run, in the order the events arrive; the tests index it by that order.
    std::vector<Terror> errors;
    // Texts that reach the showmessage service. They come from a script's ShowMessage and also
    // from the engine itself, when an error event leaves show switched on.
    std::vector<std::string> shown;

    Tfakehost() {
        // Clearing show keeps the engine from passing the error to Services.showmessage as well.
        // ScriptErrors depends on that when it expects shown to be empty.
        s.OnCompileError = [this](TatScripter&, std::string& msg, int row, int col, bool& show) {
            errors.push_back({true, msg, row, col});
            show = false;
        };
        s.OnRuntimeError = [this](TatScripter&, std::string& msg, int row, int col, bool& show) {
            errors.push_back({false, msg, row, col});
            show = false;
        };
        s.Services.showmessage = [this](const std::string& t) { shown.push_back(t); };
        s.AddConstant("mrOk", 1);
        // The dialog test compares the number its messagedlg service returns with this name inside
        // a script, so the value has to agree with the mrCancel the C++ side uses.
        s.AddConstant("mrCancel", 2);
        s.AddConstant("pi", 3.141592653589793);
        // Makes TButton known as a type name, so that scripts can declare var b: TButton. One
        // error case then checks that b.Caption is still refused.
        s.DefineClassByRTTI("TButton");
        // The argument is fetched as a string, so numbers and booleans arrive already converted.
        // The expected lines therefore check the engine's number format along with the computed
        // value.
        s.DefineMethod("textout", 1, tkNone,
                       [this](TatVirtualMachine& vm) { output.push_back(vm.GetInputArgAsString(0)); });
        // Throws the engine's own error type with a text chosen by the script, which lets a case
        // check that the message arrives unchanged.
        s.DefineMethod("fail", 1, tkNone, [](TatVirtualMachine& vm) { throw Tscripterror(vm.GetInputArgAsString(0)); });
        // Throws a standard library exception instead, which the engine has to turn into a script
        // error. It is declared with a float result so that it can stand in an expression such as
        // 1 + stdfail.
        s.DefineMethod("stdfail", 0, tkFloat, [](TatVirtualMachine&) -> void { throw std::out_of_range("vector"); });
        // Reading the argument as a float makes twice(a) fail when a is an array; that error is
        // expected at the position of the call in the script.
        s.DefineMethod("twice", 1, tkFloat,
                       [](TatVirtualMachine& vm) { vm.ReturnOutputArg(2 * vm.GetInputArgAsFloat(0)); });
        // The declared result kind wins over the kind of the value returned: half(7) hands back
        // 3.5, and the script is expected to see 4.
        s.DefineMethod("half", 1, tkInteger, [](TatVirtualMachine& vm) {
            vm.ReturnOutputArg(vm.GetInputArgAsInteger(0) / 2.0); // an integer function handing back a float
        });
        // Returns without setting a result. The script then holds an empty value, which counts as
        // 0 in x + 1 and as an empty text in '[' + x + ']'.
        s.DefineMethod("nothing", 1, tkVariant, [](TatVirtualMachine&) {});
        // The bounds list holds a low and a high bound for each dimension, so array(2, 3) yields
        // rows 1 to 2 and columns 1 to 3. Its name is also a Pascal keyword, yet a script must be
        // able to call it.
        s.DefineMethod("array", 2, tkVariant, [](TatVirtualMachine& vm) {
            vm.ReturnOutputArg(
                VarArrayCreate({1, vm.GetInputArgAsInteger(0), 1, vm.GetInputArgAsInteger(1)}, varDouble));
        });
        // Only element 1 is set. The others keep the zero they start with, so v[1] + v[4] of
        // vector(4) gives 42.
        s.DefineMethod("vector", 1, tkVariant, [](TatVirtualMachine& vm) {
            Tvariant v = VarArrayCreate({1, vm.GetInputArgAsInteger(0)}, varDouble);
            v.setelement(1, 42.0);
            vm.ReturnOutputArg(v);
        });
        s.DefineMethod("setfirst", 1, tkVariant, [](TatVirtualMachine& vm) {
            Tvariant v = vm.GetInputArg(0); // a copy: the script's array must not change
            v.setelement(1, -1.0);
            vm.ReturnOutputArg(v);
        });
    }

    // Compiles and runs the text, returning false when either step fails; the reason is then in
    // errors. OptionExplicit is set on each call, so a strict run does not carry over to the next
    // one. Settings such as OnStep or StepMilliseconds are left as the test put them.
    bool run(const std::string& text, bool optionexplicit = false) {
        s.OptionExplicit = optionexplicit;
        s.SourceCode = lines(text);
        return s.Execute();
    }
};

// A program and the exact lines it must write, one entry for each textout call that is reached, in
// order.
struct Toutputcase {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
};

const Toutputcase outputcases[] = {
    {"recursion",
     R"(function fib(n: integer): integer;
begin
  if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2);
end;
function fact(n): Double;
begin
  if n <= 1 then fact := 1 else fact := n * fact(n - 1);
end;
textout(fib(20)); textout(fact(20)); textout(fact(25));)",
     {"6765", "2.43290200817664E18", "1.5511210043331E25"}},
    {"routines called before their declaration, locals per call",
     R"(procedure a(n: integer);
var local: integer;
begin
  local := n * 10;
  if n > 0 then b(n - 1);
  textout(local);
end;
procedure b(n: integer);
begin
  a(n);
end;
a(2);)",
     {"0", "10", "20"}},
    {"var and const parameters",
     R"(procedure swap(var x, y);
var t;
begin
  t := x; x := y; y := t;
end;
procedure bump(var a; const step: integer);
begin
  a := a + step;
end;
p := 1; q := 'two';
swap(p, q); bump(q, 5);
textout(p); textout(q);)",
     {"two", "6"}},
    {"arrays are copied on assignment and when handed to the host",
     R"(a := VarArrayCreate([1, 3], varDouble);
a[1] := 5;
b := a;
b[1] := 7;
c := setfirst(a);
textout(a[1]); textout(b[1]); textout(c[1]); textout(a[2]);)",
     {"5", "7", "-1", "0"}},
    {"array bounds, dimensions and element types",
     R"(m := VarArrayCreate([-2, 2, 0, 3], varInteger);
textout(VarArrayDimCount(m)); textout(VarArrayLowBound(m, 1)); textout(VarArrayHighBound(m, 1));
textout(VarArrayLowBound(m, 2)); textout(VarArrayHighBound(m, 2));
m[-2, 3] := 2.5; m[2, 0] := 3.5;
textout(m[-2, 3] + m[2, 0]);
textout(VarIsArray(m)); textout(VarIsArray(m[0, 0])); textout(VarArrayDimCount(5));
s := VarArrayCreate([0, 1], varString); s[0] := 1.5; textout(s[0] + s[1] + '|');
v := VarArrayCreate([1, 2], varVariant); v[1] := m; v[1][2, 3] := 9; textout(v[1][2, 3]); textout(m[2, 3]);)",
     {"2", "-2", "2", "0", "3", "6", "True", "False", "0", "1.5|", "9", "0"}},
    {"host functions that make arrays, including one named array",
     R"(m := array(2, 3);
v := vector(4);
textout(VarArrayHighBound(m, 2)); textout(v[1] + v[4]);
m[2, 3] := 1.25; total := 0;
for i := 1 to 2 do for j := 1 to 3 do total := total + m[i, j];
textout(total);)",
     {"3", "42", "1.25"}},
    {"try except catches errors of host functions and the run goes on",
     R"(try
  fail('boom');
  textout('not reached');
except
  textout('caught');
end;
try
  x := stdfail;
except
  textout('caught again');
end;
textout('after');)",
     {"caught", "caught again", "after"}},
    {"raise, raise again, try finally with exit",
     R"(procedure p;
begin
  try
    textout('body');
    exit;
  finally
    textout('finally');
  end;
  textout('not reached');
end;
p;
try
  try
    raise Exception.Create('mine');
  except
    textout('inner');
    raise;
  end;
except
  textout('outer');
end;
try
  raise 'plain';
except
end;
try
  x := 1 div 0;
except
  on E: Exception do textout('handled: ' + E.Message);
end;
textout('done');)",
     {"body", "finally", "inner", "outer", "handled: Division by zero", "done"}},
    {"expressions and precedence",
     R"(textout(2 + 3 * 4); textout((2 + 3) * 4); textout(7 div 2); textout(-7 div 2); textout(7 mod 3);
textout(-7 mod 3); textout(7 / 2); textout(1 shl 4); textout($FF shr 4); textout(5 xor 3); textout(6 and 3);
textout(6 or 3); textout(not true); textout(not 0); textout(1 < 2); textout(2 <= 1); textout(1.5e3); textout(-2 * -3);
textout(3 = 3.0); textout('a' < 'b'); textout(2 - 3 - 4); textout(2 * 3 / 4);
textout(true and (1 < 2) or false); textout(9223372036854775807 + 1);)",
     {"14",    "20", "3",    "-3",    "1",    "-1", "3.5",  "16",   "15", "6",   "2",    "7",
      "False", "-1", "True", "False", "1500", "6",  "True", "True", "-5", "1.5", "True", "-9223372036854775808"}},
    {"and and or do not evaluate the right side when the left decides",
     R"(if false and (fail('evaluated') = 0) then textout('no');
if true or (fail('evaluated') = 0) then textout('yes');)",
     {"yes"}},
    {"strings and conversions",
     R"(s := 'It''s' + " ""q""" + #65#$42;
textout(s); textout(Length(s)); textout(Copy(s, 2, 3)); textout(Pos('s', s)); textout(UpperCase('abC'));
textout(LowerCase('AbC') + '|' + Trim('  x  ') + '|'); textout(IntToStr(12) + FloatToStr(0.5));
textout(FloatToStr(0.1 + 0.2)); textout(FloatToStr(1 / 3)); textout(FloatToStr(1e20)); textout(FloatToStr(0.0001));
textout(FloatToStr(0.00001)); textout(FloatToStr(123456789012345)); textout(StrToInt(' 42') + StrToFloat('0.5'));
textout(Chr(72) + Chr(105)); textout(Ord('A')); textout(Ord(true)); textout(s[1]); textout('n = ' + 3);
t := 'abc'; t[2] := 'X'; textout(t);)",
     {"It's \"q\"AB",
      "10",
      "t's",
      "4",
      "ABC",
      "abc|x|",
      "120.5",
      "0.3",
      "0.333333333333333",
      "1E20",
      "0.0001",
      "1E-5",
      "123456789012345",
      "42.5",
      "Hi",
      "65",
      "1",
      "I",
      "n = 3",
      "aXc"}},
    {"numeric built-ins",
     R"(textout(Abs(-3)); textout(Abs(-2.5)); textout(Sqr(3)); textout(Sqrt(16)); textout(Trunc(-2.7));
textout(Round(2.5)); textout(Round(3.5)); textout(Round(-2.6)); textout(Int(2.7)); textout(Frac(2.75));
textout(Exp(0)); textout(Ln(1)); textout(Sin(0) + Cos(0)); textout(ArcTan(1) * 4); textout(pi);)",
     {"3", "2.5", "9", "4", "-2", "2", "4", "-3", "2", "0.75", "1", "0", "1", "3.14159265358979", "3.14159265358979"}},
    {"loops, case, break, continue, Inc and Dec",
     R"(s := 0;
for i := 10 downto 1 do begin
  if i = 9 then continue;
  if i = 3 then break;
  Inc(s, i);
end;
textout(s);
n := 0; while n < 5 do Inc(n); textout(n);
repeat Dec(n, 2) until n < 0; textout(n);
a := VarArrayCreate([1, 2], varInteger); Inc(a[2], 5); Inc(a[2]); textout(a[2]);
for k := 1 to 6 do
  case k of
    1: textout('one');
    2, 3: textout('two or three');
    4..5: begin textout('four to five') end;
  else
    textout('other');
  end;
case 'b' of 'a': textout('a'); 'b': textout('b'); end;)",
     {"40", "5", "-1", "6", "one", "two or three", "two or three", "four to five", "four to five", "other", "b"}},
    {"program header, uses, constants, typed variables, comments, end.",
     R"(program demo;
uses Classes, SysUtils;
const
  n = 3;
  greeting: string = 'hi';
  twice_n = n * 2;
  tab = Chr(9);
var
  i, total: integer;
  x: double;
  b: TButton;
  s: string;
{ a brace comment }
(* a parenthesis
   comment *)
begin
  // a line comment
  for i := 1 to twice_n do total := total + i;
  textout(total); textout(x); textout(s + greeting); textout(VarIsArray(b)); textout(Length(tab));
end.
this text is not read)",
     {"21", "0", "hi", "False", "1"}},
    {"a host function that hands nothing back gives an empty value",
     R"(x := nothing(1);
textout(VarIsArray(x)); textout(x + 1); textout('[' + x + ']'); textout(half(7));)",
     {"False", "1", "[]", "4"}},
    {"undeclared variables while OptionExplicit is off",
     R"(procedure p;
begin
  local := 5;
  textout(local);
end;
counter := counter + 1;
p;
textout(counter);)",
     {"5", "1"}},
    {"an undeclared variable may take the name of a built-in function",
     R"(pos := 3; textout(pos + 1); textout(Length('abc'));)",
     {"4", "3"}},
    // Expected lines of the next two cases: the same programs compiled by Free Pascal 3.2.2 ({$mode delphi})
    {"control flow as Pascal runs it",
     R"(var i, n: Integer;
procedure tree(k: Integer);
begin
  try
    if k = 0 then raise Exception.Create('deep');
    tree(k - 1);
  finally
    textout('finally ' + IntToStr(k));
  end;
end;
n := 2;
for i := 1 to n do begin n := 10; textout(i); end;
i := 0;
repeat
  i := i + 1;
  if i = 2 then continue;
  textout(i);
until i >= 3;
for i := 1 to 3 do
  try
    if i = 2 then break;
  finally
    textout('loop ' + IntToStr(i));
  end;
if i = 2 then if n = 0 then textout('no') else textout('inner else');
try
  tree(1);
except
  on E: Exception do textout(E.Message);
end;)",
     {"1", "2", "1", "3", "loop 1", "loop 2", "inner else", "finally 0", "finally 1", "deep"}},
    {"arithmetic and strings as Pascal computes them",
     R"(a := VarArrayCreate([1, 4], varInteger);
a[1] := 2.5; a[2] := 3.5; a[3] := -2.5; a[4] := -0.5;
textout(a[1]); textout(a[2]); textout(a[3]); textout(a[4]);
textout(7 div -2); textout(-7 div -2); textout(7 mod -3); textout(-7 mod -3);
textout(1 + 2 * 3 shl 1); textout(not 1 = -2); textout(5 xor 1 and 3);
textout(Copy('Hello', 0, 3)); textout('[' + Copy('Hello', 9, 2) + ']'); textout(StrToInt(' 7'));)",
     {"2", "4", "-2", "0", "-3", "3", "1", "-1", "13", "True", "4", "Hel", "[]", "7"}},
};

// Programs that Free Pascal 3.2.2 (fpc -Mdelphi, with textout writing IntToStr, FloatToStr or
// BoolToStr(b, True) of its argument) compiles; the expected lines are its output.
const Toutputcase pascalcases[] = {
    {"the smallest Int64 literal; Round and Trunc over the whole Int64 range",
     R"(var i: Int64; x: Double;
begin
  i := -9223372036854775808; textout(i); textout(-9223372036854775807 - 1);
  x := 9.2e18; textout(Round(x)); textout(Trunc(-x));
  x := -9223372036854775808.0; textout(Round(x)); textout(Trunc(x));
  x := 9223372036854774784.0; textout(Round(x)); textout(Trunc(-x));
  textout(Round(2.5)); textout(Round(-3.5)); textout(Trunc(-2.9));
end.)",
     {"-9223372036854775808", "-9223372036854775808", "9200000000000000000", "-9200000000000000000",
      "-9223372036854775808", "-9223372036854775808", "9223372036854774784", "-9223372036854774784", "2", "-4", "-2"}},
    {"FloatToStr rounds 17 digits to 15, halves away from zero",
     R"(begin
  textout(FloatToStr(1/4194304)); textout(FloatToStr(100000000000000.5)); textout(FloatToStr(123456789012345.5));
  textout(FloatToStr(999999999999999.5)); textout(FloatToStr(0.1 + 0.2)); textout(FloatToStr(1.7976931348623157e308));
  textout(FloatToStr(2.2250738585072014e-308)); textout(FloatToStr(2/3)); textout(FloatToStr(-1.25e-7)); textout(FloatToStr(1e15));
  textout(FloatToStr(6.5232341040236915E-18)); textout(FloatToStr(8.7650133406617625E+19)); textout(FloatToStr(-0.0001234567890123455));
end.)",
     {"2.38418579101563E-7", "100000000000001", "123456789012346", "1E15", "0.3", "1.79769313486232E308",
      "2.2250738585072E-308", "0.666666666666667", "-1.25E-7", "1E15", "6.52323410402369E-18", "8.76501334066176E19",
      "-0.000123456789012346"}},
    {"on E: EClass do picks the handler of the raised class and passes other errors on",
     R"(var n: Integer; x: Double;
begin
  n := 0;
  try x := StrToFloat('abc'); except on E: EConvertError do textout('convert'); on E: Exception do textout('general'); end;
  try n := 1 div n; except on E: EConvertError do textout('convert'); on E: Exception do textout('general ' + E.Message); end;
  try
    try n := 1 div n; except on E: EConvertError do textout('inner'); end;
  except
    on E: EDivByZero do textout('outer ' + E.Message);
  end;
  try raise EConvertError.Create('mine'); except on E: EMathError do textout('math'); on E: EConvertError do textout('convert ' + E.Message); end;
  try n := StrToInt('x'); except on E: EMathError do textout('math'); else textout('else'); end;
  try
    try raise Exception.Create('plain'); except on E: EConvertError do textout('no'); end;
  except
    textout('passed on');
  end;
  try
    try n := 1 div n; finally textout('finally'); end;
  except
    on E: EIntError do textout('int error');
  end;
end.)",
     {"convert", "general Division by zero", "outer Division by zero", "convert mine", "else", "passed on", "finally",
      "int error"}},
    {"floating-point overflow and undefined results",
     R"(var x, y: Double;
begin
  x := 1e300;
  try y := x * x; textout(y); except on E: EOverflow do textout(E.Message); end;
  x := 1000;
  try y := Exp(x); textout(y); except on E: EMathError do textout(E.Message); end;
  x := 0;
  try y := x / x; textout(y); except on E: EInvalidOp do textout(E.Message); end;
  try y := 1 / x; textout(y); except on E: EZeroDivide do textout('zero divide'); end;
  x := -1;
  try y := Sqrt(x); textout(y); except on E: Exception do textout(E.Message); end;
  x := 1e19;
  try textout(Round(x)); except on E: EInvalidOp do textout('round: invalid op'); end;
  try textout(Trunc(-x)); except on E: EInvalidOp do textout('trunc: invalid op'); end;
  x := 1e308;
  try y := x + x; textout(y); except on E: EOverflow do textout(E.Message); end;
  try y := Sqr(x); textout(y); except on E: EOverflow do textout(E.Message); end;
  try y := x / 1e-10; textout(y); except on E: EOverflow do textout(E.Message); end;
  textout(Exp(-1000)); textout(x * 1.5e-300);
end.)",
     {"Floating point overflow", "Floating point overflow", "Invalid floating point operation", "zero divide",
      "Invalid floating point operation", "round: invalid op", "trunc: invalid op", "Floating point overflow",
      "Floating point overflow", "Floating point overflow", "0", "150000000"}},
    {"recursion to MaxCallDepth, also inside try except",
     R"(function depth(k: Integer): Integer;
begin
  if k = 0 then Result := 0 else Result := 1 + depth(k - 1);
end;
function guarded(k: Integer): Integer;
begin
  try
    if k = 0 then Result := 0 else Result := 1 + guarded(k - 1);
  except
    Result := -1;
  end;
end;
begin
  textout(depth(9999)); textout(guarded(9999));
end.)",
     {"9999", "9999"}},
    {"strings built, searched and changed in place",
     R"(var s, t: string; i: Integer;
begin
  s := '';
  for i := 1 to 1000 do s := s + 'ab';
  textout(Length(s)); textout(Pos('ba', s)); textout(Copy(s, 1999, 5)); textout(Pos('abc', s));
  t := s; s[1] := 'X'; textout(Copy(s, 1, 3) + Copy(t, 1, 3));
  s := 'abc'; s := s + 'd' + IntToStr(5) + 'e'; textout(s);
  s[Length(s)] := 'Z'; textout(s); textout(s[4]);
  textout(Copy(s, 3, 1)); textout(Copy(s, 0, 2)); textout(Pos('', s)); textout(Pos('cd5', s));
end.)",
     {"2000", "2", "ab", "0", "Xbaaba", "abcd5e", "abcd5Z", "d", "c", "ab", "0", "3"}},
};

// One fixture serves both output tables, which is why they share a row type and a single test
// body.
class ScriptOutput : public testing::TestWithParam<Toutputcase> {};

// Runs with OptionExplicit off, so the sources may use variables they do not declare.
TEST_P(ScriptOutput, GivesTheExpectedLines) {
    Tfakehost h;
    const bool ok = h.run(GetParam().source);
    // Unexpected error events are reported with their position first, because a plain mismatch of
    // the output would not tell why a script ended early.
    for (const Terror& e : h.errors)
        ADD_FAILURE() << (e.compile ? "compile" : "run-time") << " error " << e.message << " at " << e.row << ","
                      << e.col;
    // Not a fatal check, so the lines written up to the failure are still compared below.
    EXPECT_TRUE(ok);
    // Compares the whole vector, so a missing, extra or reordered line fails as well as a wrong
    // one.
    EXPECT_EQ(h.output, GetParam().expected);
}

// The prefix keeps the two tables apart, since both number their cases from 0: Engine and Pascal
// each have a case0.
INSTANTIATE_TEST_SUITE_P(Engine, ScriptOutput, testing::ValuesIn(outputcases),
                         [](const testing::TestParamInfo<Toutputcase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, which rules out the descriptive titles with blanks and
                             // commas. The index is the position in the table, so inserting a row
                             // renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });
INSTANTIATE_TEST_SUITE_P(Pascal, ScriptOutput, testing::ValuesIn(pascalcases),
                         [](const testing::TestParamInfo<Toutputcase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// A faulty program and the single error it must raise. optionexplicit has a default so that only
// the rows that need strict declarations spell it out.
struct Terrorcase {
    const char* name;
    const char* source;
    bool compile;
    // Looked for anywhere in the message, so the wording around it may change without breaking the
    // case.
    const char* fragment;
    // Position of the token the error is pinned to, not of the statement's start.
    int row, col;
    bool optionexplicit = false;
};

// The column depends on the kind of error. In y := 1 / x the division by zero is reported at the
// operator, column 8. In x := twice(a) the bad argument is reported at the function name, column
// 6. Reading a[1, 2] out of bounds points at the bracket, while writing a[i] out of bounds points
// at the variable. A missing semicolon shows up at the next token, often a row later, and an
// unfinished text one column past its last character.
const Terrorcase errorcases[] = {
    {"missing semicolon is reported at the next token", "x := 1\ny := 2;", true, "';' expected", 2, 1},
    {"missing semicolon inside a block", "begin\n  x := 1;\n  y := x + 1\n  textout(y);\nend.", true, "';' expected", 4,
     3},
    {"index out of bounds when writing", "a := VarArrayCreate([1, 3], varDouble);\nfor i := 1 to 4 do\n  a[i] := i;",
     false, "out of bounds", 3, 3},
    {"index out of bounds when reading", "a := VarArrayCreate([0, 1, 0, 1], varDouble);\nx := 1;\nx := x + a[1, 2];",
     false, "out of bounds", 3, 11},
    {"too many indices", "a := VarArrayCreate([1, 3], varDouble);\ntextout(a[1, 1]);", false, "Wrong number of indices",
     2, 10},
    {"OptionExplicit on refuses undeclared variables", "var x;\nx := 1;\ny := 2;", true, "Undeclared identifier: 'y'",
     3, 1, true},
    {"OptionExplicit on, undeclared name read", "var x;\nx := z + 1;", true, "Undeclared identifier: 'z'", 2, 6, true},
    {"an error of a host function ends the run at the calling line", "x := 1;\n  fail('boom');", false, "boom", 2, 3},
    {"a standard exception of a host function", "\nx := 1 + stdfail;", false, "vector", 2, 10},
    {"an array used as a number at the calling row", "a := VarArrayCreate([1, 2], varDouble);\nx := twice(a);", false,
     "Array used as a number", 2, 6},
    {"an array in arithmetic", "a := VarArrayCreate([1, 2], varDouble);\n\nx := 1 + a;", false,
     "Array used as a number", 3, 8},
    {"division by zero", "x := 0;\ny := 1 / x;", false, "Division by zero", 2, 8},
    {"integer division by zero", "x := 0;\ny := 1 mod x;", false, "Division by zero", 2, 8},
    {"runaway recursion is a run-time error",
     "function f(n: integer): integer;\nbegin\n  Result := f(n + 1);\nend;\nf(1);", false, "Stack overflow", 3, 13},
    {"a huge array is a run-time error", "\na := VarArrayCreate([1, 100000, 1, 100000], varDouble);", false,
     "Array too large", 2, 6},
    {"array bounds beyond the integer range", "a := VarArrayCreate([0, 9223372036854775807], varDouble);", false,
     "Invalid array bounds", 1, 6},
    {"a string that keeps doubling is a run-time error", "s := 'x';\nwhile true do\n  s := s + s;", false,
     "String too long", 3, 10},
    {"external routines are refused",
     "var x;\nprocedure Beep(n: integer); stdcall;\n  external 'user32.dll';\nBeep(1);", true,
     "External routines are not allowed", 2, 1},
    {"break outside a loop", "x := 1;\nbreak;", true, "BREAK outside a loop", 2, 1},
    {"unterminated string", "x := 1;\ntextout('abc);", true, "Unterminated string", 2, 9},
    {"unterminated comment", "x := 1; { no end", true, "Unterminated comment", 1, 9},
    {"wrong number of arguments of a host function", "textout();", true, "Not enough actual parameters", 1, 1},
    {"too many arguments of a script routine", "procedure p(a);\nbegin\nend;\np(1, 2);", true,
     "Too many actual parameters", 4, 1},
    {"a var parameter needs a variable", "procedure p(var a);\nbegin\nend;\np(1 + 2);", true, "Variable required", 4,
     3},
    {"an unknown function", "x := nosuch(1);", true, "Undeclared identifier: 'nosuch'", 1, 6},
    {"a constant cannot be assigned", "const c = 1;\nc := 2;", true, "Left side cannot be assigned to", 2, 1},
    {"redeclared identifier", "var a;\nvar a;", true, "Identifier redeclared", 2, 5},
    {"members are not accessible", "var b: TButton;\nb.Caption := 'x';", true, "Members are not accessible", 2, 2},
    {"semicolon before else", "x := 1;\nif x = 1 then\n  x := 2;\nelse\n  x := 3;", true,
     "';' not allowed before 'else'", 3, 9},
    {"a stray end", "x := 1;\nend;", true, "Statement expected but 'end' found", 2, 1},
    {"a constant cannot call a service", "const r = Random;", true, "Constant expression expected", 1, 11},
    {"raise with a message", "x := 1;\nraise Exception.Create('custom ' + IntToStr(x));", false, "custom 1", 2, 1},
    {"a string that is no number", "x := StrToInt('12a');", false, "not a valid integer", 1, 6},
    {"StrToInt refuses blanks after the digits", "x := 1;\ny := StrToInt('7 ');", false, "not a valid integer", 2, 6},
    {"an error inside a routine is reported where it happens",
     "function f(n: Integer): Integer;\nbegin\n  Result := 10 mod n;\nend;\n\nx := f(3);\nx := f(0);", false,
     "Division by zero", 3, 16},
    {"missing semicolon after a declaration", "var x: Integer\nbegin\n  x := 1;\nend.", true, "';' expected", 2, 1},
    {"the end of the text is at the end of its last line", "begin\n  x := 1;", true, "'end' expected", 2, 10},
    // Free Pascal refuses these three at the same position: "Incompatible types"
    {"an element of a string takes one character", "var s: string;\ns := 'abc';\n  s[2] := 'XYZ';", true,
     "one character", 3, 11},
    {"an element of a string takes no empty string", "var s: string;\ns[1] := '';", true, "one character", 2, 9},
    {"an element of a string takes no number", "var s: string;\ns[1] := 65;", true, "one character", 2, 9},
    {"an element of an untyped string takes one character", "t := 'abc';\n\nt[1] := 'x' + 'y';", false, "one character",
     3, 1},
    {"an element of a string out of range", "t := 'abc';\nt[4] := 'x';", false, "String index out of range", 2, 1},
    {"an error no handler takes reaches the event",
     "try\n  x := StrToInt('z');\nexcept\n  on E: EMathError do x := 0;\nend;", false, "not a valid integer", 2, 8},
    {"an unknown exception class", "try\nexcept\n  on E: ENoSuchError do x := 0;\nend;", true,
     "Undeclared identifier: 'ENoSuchError'", 3, 9},
    {"a UTF-8 byte-order mark is not part of the text", "\xEF\xBB\xBFx := 1;\ny := ;", true, "Expression expected", 2,
     6},
};

// Separate from ScriptOutput because its rows carry a position and a message fragment instead of
// output lines.
class ScriptErrors : public testing::TestWithParam<Terrorcase> {};

TEST_P(ScriptErrors, ReachTheEventWithRowAndColumn) {
    const Terrorcase& c = GetParam();
    Tfakehost h;
    // A false result alone does not tell a compile error from a run-time error; the recorded event
    // does that below.
    EXPECT_FALSE(h.run(c.source, c.optionexplicit));
    // Fatal, since errors[0] must not be read from an empty vector. It also rejects a second event
    // for the same failure. The title is streamed because the test's own name holds only an index.
    ASSERT_EQ(h.errors.size(), 1u) << c.name;
    const Terror& e = h.errors[0];
    EXPECT_EQ(e.compile, c.compile) << c.name << ": " << e.message;
    EXPECT_NE(e.message.find(c.fragment), std::string::npos) << c.name << ": " << e.message;
    EXPECT_EQ(e.row, c.row) << c.name << ": " << e.message;
    EXPECT_EQ(e.col, c.col) << c.name << ": " << e.message;
    EXPECT_TRUE(h.shown.empty()); // the event asked the engine not to show its own message
}

INSTANTIATE_TEST_SUITE_P(Engine, ScriptErrors, testing::ValuesIn(errorcases),
                         [](const testing::TestParamInfo<Terrorcase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Checks two separate limits of the compiler, one on nesting and one on the size of an expression,
// and that a long but harmless else-if chain stays within both.
TEST(ScriptEngine, DeepNestingIsACompileError) {
    Tfakehost h;
    // 300 open parentheses nest 300 levels deep although the expression is just the number 1.
    EXPECT_FALSE(h.run("x := " + std::string(300, '(') + "1" + std::string(300, ')') + ";"));
    std::string chain = "x := 1";
    for (int i = 0; i < 2000; ++i)
        chain += " + 1";
    // Here nothing is nested in the source: 2000 additions follow one another, and the message
    // expected is a different one.
    EXPECT_FALSE(h.run(chain + ";"));
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_NE(h.errors[0].message.find("nested too deeply"), std::string::npos) << h.errors[0].message;
    EXPECT_NE(h.errors[1].message.find("too complex"), std::string::npos) << h.errors[1].message;
    // x is 3, so only the branch for 3 may write, and 'none' at the end of the chain stays unused.
    std::string elseifs = "x := 3;\n";
    for (int i = 0; i < 150; ++i)
        elseifs += "if x = " + std::to_string(i) + " then textout(" + std::to_string(i) + ") else\n";
    // Must compile and run although each else holds the next if. The two refused programs wrote
    // nothing, so output holds this run's single line.
    EXPECT_TRUE(h.run(elseifs + "textout('none');"));
    EXPECT_EQ(h.output, std::vector<std::string>{"3"});
}

// Each level adds 1 to the result of the level below, so the printed number equals the depth
// reached: 1000 calls below the first one, with MaxCallDepth left at its default.
TEST(ScriptEngine, RecursionDepthAvailableToScripts) {
    Tfakehost h;
    EXPECT_TRUE(h.run("function depth(n: integer): integer;\nbegin\n  if n = 0 then Result := 0 else Result := "
                      "1 + depth(n - 1);\nend;\ntextout(depth(1000));"));
    EXPECT_EQ(h.output, std::vector<std::string>{"1000"});
}

// Guards against a stale program: once new source has failed to compile, the one compiled before
// it must not run in its place.
TEST(ScriptEngine, FailedCompileIsReportedAgainInsteadOfRunningTheOldProgram) {
    Tfakehost h;
    EXPECT_TRUE(h.run("textout('old');"));
    // The semicolon after the first line is missing, so the error belongs to row 2, where the next
    // token stands.
    EXPECT_FALSE(h.run("textout('new')\ntextout(1);"));
    // Executes again without touching the source. The failure has to be reported a second time,
    // which makes two events in all, and 'old' must not be written again.
    EXPECT_FALSE(h.s.Execute());
    EXPECT_EQ(h.output, std::vector<std::string>{"old"});
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_TRUE(h.errors[1].compile);
    EXPECT_EQ(h.errors[1].row, 2);
    // A corrected source is picked up by the same engine; the failed attempts leave nothing that
    // blocks it.
    EXPECT_TRUE(h.run("textout('fixed');"));
    EXPECT_EQ(h.output.back(), "fixed");
}

// The second Execute runs the same source without setting it again. If n kept its value, the
// second line would be 2 instead of 1.
TEST(ScriptEngine, GlobalsStartAfreshOnEveryRun) {
    Tfakehost h;
    h.run("var n: integer;\nn := n + 1; textout(n);");
    h.s.Execute();
    EXPECT_EQ(h.output, (std::vector<std::string>{"1", "1"}));
}

// The message is passed by reference, so a handler can rewrite it before the engine shows it.
TEST(ScriptEngine, EngineShowsItsOwnMessageUnlessTheEventSaysNo) {
    Tfakehost h;
    // Replaces the recording handler and leaves show untouched, so the engine goes on to call
    // showmessage, which fills shown.
    h.s.OnRuntimeError = [](TatScripter&, std::string& msg, int, int, bool&) { msg = "changed: " + msg; };
    h.run("x := 1 div 0;");
    ASSERT_EQ(h.shown.size(), 1u);
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // check; text may follow the message.
    EXPECT_EQ(h.shown[0].rfind("changed: Division by zero", 0), 0u) << h.shown[0];
}

// Being stopped is not an error a script can handle: with the endless loop inside try, the except
// part must be skipped.
TEST(ScriptEngine, StepHookStopsARunThatTryExceptCannotCatch) {
    Tfakehost h;
    int calls = 0;
    // Answers true four times and false on the fifth call. False is the hook's way to end the run.
    h.s.OnStep = [&] { return ++calls < 5; };
    EXPECT_FALSE(h.run("try\n  while true do\n    x := x + 1;\nexcept\n  textout('caught');\nend;"));
    EXPECT_TRUE(h.output.empty());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].message, "Script stopped");
    // The stop is reported at the while on row 2, not at the assignment in the loop body on row 3.
    EXPECT_EQ(h.errors[0].row, 2);
}

// Each search of the 4 MB string is work enough for the hook to be consulted, though the loop
// runs only three times.
TEST(ScriptEngine, StepHookIsConsultedDuringLongStringWork) {
    Tfakehost h;
    h.s.StepMilliseconds = 0; // at every check
    int calls = 0;
    bool stop = false;
    // Value of calls at each mark. If the numbers rise from one mark to the next, the hook was
    // consulted in between.
    std::vector<int> seen;
    h.s.OnStep = [&] {
        ++calls;
        return !stop;
    };
    // Registered after the hook was set and capturing the test's locals by reference; both stay
    // valid because the runs end inside this test.
    h.s.DefineMethod("mark", 0, tkNone, [&](TatVirtualMachine&) { seen.push_back(calls); });
    h.s.DefineMethod("stop", 0, tkNone, [&](TatVirtualMachine&) { stop = true; });
    // 4194304 is 2 to the power of 22, so the loop doubles the single 'x' 22 times. The text holds
    // no 'z', so a search has to go through the whole string.
    const std::string build = "s := 'x';\nwhile Length(s) < 4194304 do s := s + s;\n";
    EXPECT_TRUE(h.run(build + "for i := 1 to 3 do begin\n  n := Pos('z', s);\n  mark;\nend;"));
    ASSERT_EQ(seen.size(), 3u);
    // The search is the only heavy work between the first two marks, so a rise here comes from
    // that one statement.
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);

    // stop only sets the flag that the hook reads at its next consultation. The search that
    // follows on row 6 is long enough to bring one, so the second pass of the loop is not reached
    // and only 1 is written.
    EXPECT_FALSE(h.run(build + "for i := 1 to 3 do begin\n  textout(i);\n  stop;\n  n := Pos('z', s);\nend;"));
    EXPECT_EQ(h.output, std::vector<std::string>{"1"});
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].message, "Script stopped");
    EXPECT_EQ(h.errors[0].row, 6); // at the search
}

// A host function counts by the time it takes, not as one unit of work: three calls of 30 ms each
// already have the step hook consulted after each of them.
TEST(ScriptEngine, HostFunctionsCountTheTimeTheyTake) {
    Tfakehost h;
    // Shorter than the 30 ms sleep, so the period has passed by the time each call returns.
    h.s.StepMilliseconds = 20;
    int calls = 0;
    h.s.OnStep = [&calls] {
        ++calls;
        return true;
    };
    h.s.DefineMethod("slow", 0, tkNone,
                     [](TatVirtualMachine&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
    EXPECT_TRUE(h.run("for i := 1 to 3 do slow;"));
    // A lower bound only: a slow machine may bring further consultations.
    EXPECT_GE(calls, 3);
}

// Stop (the user's Stop) ends the run as soon as the host function or dialog that saw it returns,
// and whatever ended a run that was asked to stop is reported as the stop.
TEST(ScriptEngine, AStopRequestedDuringAHostFunctionOrDialogEndsTheRunAfterIt) {
    // A program and the row at which the stop has to be reported, which is the row of the call
    // that asked for it.
    struct Tcase {
        const char* source;
        int row;
    };
    // Covers the ways a stop can arrive: from a host function inside try, from one that also
    // throws, and from each of the two dialogs. In each source textout(2) follows the stop and
    // must not run.
    const Tcase cases[] = {
        {"textout(1);\ntry\n  stopnow;\nexcept\n  textout('caught');\nend;\ntextout(2);", 3},
        {"textout(1);\nstopandfail;\ntextout(2);", 2},
        {"textout(1);\nShowMessage('stop here');\ntextout(2);", 2},
        {"textout(1);\nx := MessageDlg('Go on?', mtConfirmation, [mbYes, mbNo], 0);\ntextout(2);", 2},
    };
    for (const Tcase& c : cases) {
        // A new host for each case, so that the output and errors of one do not count in the next.
        Tfakehost h;
        h.s.DefineMethod("stopnow", 0, tkNone, [](TatVirtualMachine& vm) { vm.Scripter().Stop(); });
        // The stop is asked for before the throw, so the run has two reasons to end. "Gave up"
        // must not be what the event receives.
        h.s.DefineMethod("stopandfail", 0, tkNone, [](TatVirtualMachine& vm) {
            vm.Scripter().Stop();
            throw Tscripterror("Gave up");
        });
        // the dialogs are answered by their "Stop script" button
        h.s.Services.showmessage = [&h](const std::string&) { h.s.Stop(); };
        // The answer returned here has no effect on the script, because the run ends before x is
        // used.
        h.s.Services.messagedlg = [&h](const std::string&, int, unsigned) {
            h.s.Stop();
            return static_cast<int>(mrNo);
        };
        EXPECT_FALSE(h.run(c.source)) << c.source;
        // Shows both that the statement after the call was not run and that the except part in the
        // first case did not write 'caught'.
        EXPECT_EQ(h.output, std::vector<std::string>{"1"}) << c.source;
        ASSERT_EQ(h.errors.size(), 1u) << c.source;
        EXPECT_EQ(h.errors[0].message, "Script stopped") << c.source;
        EXPECT_EQ(h.errors[0].row, c.row) << c.source;
        // The request stays readable after the run has ended, so a host can ask afterwards whether
        // the user stopped it.
        EXPECT_TRUE(h.s.StopRequested());
        // the next run starts afresh
        EXPECT_TRUE(h.run("textout(3);"));
        // Starting the next run clears the request; otherwise an engine stopped once could not be
        // used again.
        EXPECT_FALSE(h.s.StopRequested());
    }
}

// Poll consults the hook only when the step period has passed, and says stop at once after Stop.
TEST(ScriptEngine, PollConsultsTheHookByTimeAndSeesAStopAtOnce) {
    Tfakehost h;
    // One minute, far longer than the polling loop takes, so the period does not run out during
    // the test.
    h.s.StepMilliseconds = 60000;
    int calls = 0, polls = 0;
    h.s.OnStep = [&calls] {
        ++calls;
        return true;
    };
    // Stands for a long host function that polls while it works. polls counts the calls to Poll
    // that came back.
    h.s.DefineMethod("spin", 0, tkNone, [&polls](TatVirtualMachine& vm) {
        for (int i = 0; i < 100000; ++i) {
            vm.Poll();
            ++polls;
        }
        // Stop takes effect at the next Poll, which does not return, so the increment after it is
        // skipped.
        vm.Scripter().Stop();
        vm.Poll(); // ends the run
        ++polls;
    });
    EXPECT_FALSE(h.run("spin;\ntextout(1);"));
    // The hook was not consulted even once: the period had not passed, and a requested stop is
    // noticed without asking the hook.
    EXPECT_EQ(calls, 0);
    // Exactly the loop's count. 100001 would mean that the Poll after Stop had returned.
    EXPECT_EQ(polls, 100000);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].message, "Script stopped");
    EXPECT_EQ(h.errors[0].row, 1);
}

// s := s + ... grows the string in place, but the value stays a value: other variables that
// hold the string keep it, and the variable is read before the operands are evaluated.
TEST(ScriptEngine, AppendingKeepsValueSemantics) {
    // Worth tracing: f sets s to 'changed' while s := s + f is being evaluated, but the left
    // operand was read before, so the result is 'abc!'. In n + 1 + 'a' the sum is formed first, 5
    // + 1, and then becomes text, '6a'. grow appends through a var parameter, so t itself turns
    // from 'ab' into 'abr'. Appending to w leaves the array element 'e' alone, hence 'e' + 'ef'.
    Tfakehost h;
    EXPECT_TRUE(h.run(R"(var s;
function f: string;
begin
  s := 'changed';
  Result := '!';
end;
procedure grow(var v);
begin
  v := v + 'r';
end;
s := 'ab'; t := s; s := s + 'c'; textout(t); textout(s);
s := s + f; textout(s);
u := 'x'; u := u + u + u; textout(u);
n := 5; n := n + 1 + 'a'; textout(n);
grow(t); textout(t);
a := VarArrayCreate([1, 1], varVariant); a[1] := 'e'; w := a[1]; w := w + 'f'; textout(a[1] + w);)"));
    EXPECT_EQ(h.output, (std::vector<std::string>{"ab", "abc", "abc!", "xxx", "6a", "abr", "eef"}));
}

// Mutated scripts (characters deleted, repeated or swapped, tokens inserted) must end in a result
// or an error: no crash, no hang, no report of the sanitizers, the memory budget given back.
TEST(ScriptEngine, MutatedScriptsEndCleanly) {
    Tfakehost().run("var s: string;"); // the compiler's table of type names holds strings for good
    // Taken after the warm-up run above, so what the type table keeps for good is part of the
    // baseline and does not look like a leak at the end.
    const long long before = scriptmemoryinuse();
    const long long oldlimit = scriptmemorylimit();
    // Leaves 8 MiB above the baseline. A mutant that keeps doubling a string runs into this limit
    // and ends with an error instead of exhausting the machine.
    setscriptmemorylimit(before + (8 << 20));
    {
        // Lives in an inner block so that the engine and its values are destroyed before the
        // memory count is compared with the baseline.
        Tfakehost h;
        int calls = 0;
        h.s.StepMilliseconds = 0;
        // Ends mutants that loop forever: the first 29 consultations let the run go on, the 30th
        // stops it. With the period at 0 they come at every check rather than by the clock.
        h.s.OnStep = [&] { return ++calls < 30; };
        // Keeps runaway recursion shallow, so that a mutant that lost its end condition fails
        // early.
        h.s.MaxCallDepth = 300;
        // Both output tables serve as starting points, so a new row there also widens this test.
        std::vector<std::string> seeds;
        for (const Toutputcase& c : outputcases)
            seeds.emplace_back(c.source);
        for (const Toutputcase& c : pascalcases)
            seeds.emplace_back(c.source);
        // Fragments that random edits of characters would hardly produce: unbalanced keywords and
        // brackets, extreme numbers, oversized arrays and copies, a byte-order mark in mid-text.
        const char* const inserts[] = {" begin ",
                                       " end;",
                                       "(",
                                       ")",
                                       "[",
                                       "]",
                                       " := ",
                                       "'",
                                       "{",
                                       "}",
                                       "s + s",
                                       "a[1] := 'x';",
                                       " while true do ",
                                       " div 0",
                                       "1e308 * 1e308",
                                       "-9223372036854775808",
                                       " try ",
                                       " except ",
                                       " finally ",
                                       " raise; ",
                                       " repeat ",
                                       " until ",
                                       "[1, 2]",
                                       "VarArrayCreate([0, 100000], 12)",
                                       "Copy(s, 1, 99999999)",
                                       "#255",
                                       "..",
                                       " on E: Exception do ",
                                       "\xEF\xBB\xBF",
                                       "; ",
                                       ",",
                                       " else ",
                                       " exit; ",
                                       " break; ",
                                       "s[1] := 'q';",
                                       "Pos(s, s)",
                                       " Result := Result + s; "};
        // The fixed seed and the generator's standardised sequence make each test run try the same
        // mutants, so a failure can be repeated. Changing the tables, the fragments or the order
        // of the rng calls gives a different set.
        std::mt19937 rng(20);
        int ran = 0;
        for (int k = 0; k < 3000; ++k) {
            std::string src = seeds[rng() % seeds.size()];
            // One to three edits, few enough that some mutants still compile.
            const int edits = 1 + static_cast<int>(rng() % 3);
            // An earlier edit may have deleted the whole text; the empty check keeps the modulo
            // below from dividing by zero.
            for (int e = 0; e < edits && !src.empty(); ++e) {
                // Below src.size(), so src[at] exists and erase, substr and insert accept the
                // position.
                const size_t at = rng() % src.size();
                const size_t len = 1 + rng() % 8;
                switch (rng() % 4) {
                case 0:
                    // erase stops at the end of the string when fewer than len characters are
                    // left.
                    src.erase(at, len);
                    break;
                case 1:
                    // Repeats up to eight characters in place. substr returns a string of its own,
                    // so the insertion does not read from the text it is shifting.
                    src.insert(at, src.substr(at, len));
                    break;
                case 2:
                    // The second position may equal the first, in which case this edit changes
                    // nothing.
                    std::swap(src[at], src[rng() % src.size()]);
                    break;
                default:
                    src.insert(at, inserts[rng() % std::size(inserts)]);
                }
            }
            // The hook counts per mutant. Without the reset it would refuse every run once 30
            // consultations had been used up.
            calls = 0;
            h.output.clear();
            // Either result is accepted; the sum only feeds the check that some mutants still ran.
            ran += h.run(src) ? 1 : 0;
            // However the run ended, the engine must have left its running state, or the next
            // mutant could not be trusted to start properly.
            ASSERT_FALSE(h.s.Running());
        }
        EXPECT_GT(ran, 0); // some mutations leave a script that runs
    }
    // The limit is not tied to a Tfakehost, so later tests would inherit the lowered one.
    setscriptmemorylimit(oldlimit);
    // Equality with the baseline means that what 3000 runs allocated was given back, including on
    // the paths that ended in an error.
    EXPECT_EQ(scriptmemoryinuse(), before);
}

// An exception from the hook leaves the engine usable: the failure becomes one error event and the
// same object can run again.
TEST(ScriptEngine, AnyExceptionOfTheStepHookEndsTheRunNormally) {
    Tfakehost h;
    // An int is not derived from std::exception, so a handler for that class alone would miss it.
    h.s.OnStep = []() -> bool { throw 42; };
    EXPECT_FALSE(h.run("while true do x := 1;"));
    ASSERT_EQ(h.errors.size(), 1u);
    // Running must be false here although the run was left by an exception rather than by a
    // return.
    EXPECT_FALSE(h.s.Running());
    // Without a hook the next run has nothing to consult and goes through to its end.
    h.s.OnStep = nullptr;
    EXPECT_TRUE(h.run("textout('again');"));
    EXPECT_EQ(h.output, std::vector<std::string>{"again"});
}

// The built-in Length would give 2 for 'ab'; the 42 shows that the host's function was called. The
// script writes LENGTH and mbok, so the lookup also has to ignore case for host names.
TEST(ScriptEngine, HostRegistrationsTakePrecedenceOverBuiltIns) {
    Tfakehost h;
    h.s.DefineMethod("Length", 1, tkInteger, [](TatVirtualMachine& vm) { vm.ReturnOutputArg(42); });
    h.s.AddConstant("mbOK", 99);
    EXPECT_TRUE(h.run("textout(LENGTH('ab')); textout(mbok);"));
    EXPECT_EQ(h.output, (std::vector<std::string>{"42", "99"}));
}

// The separator applies to text, not to source code: literals such as 2.5 keep the point, while
// textout, FloatToStr and StrToFloat use the comma.
TEST(ScriptEngine, DecimalSeparatorOfTheHost) {
    Tfakehost h;
    h.s.DecimalSeparator = ',';
    double seen = 0;
    // The script passes the string '3,5', so the conversion happens when the host reads the
    // argument, and it has to follow the same separator.
    h.s.DefineMethod("take", 1, tkNone, [&](TatVirtualMachine& vm) { seen = vm.GetInputArgAsFloat(0); });
    EXPECT_TRUE(h.run("textout(2.5); textout(FloatToStr(1.25E-7)); textout(StrToFloat('0,75') * 2); take('3,5');"));
    EXPECT_EQ(h.output, (std::vector<std::string>{"2,5", "1,25E-7", "1,5"}));
    // An exact comparison is fine, because 3.5 has an exact binary form.
    EXPECT_EQ(seen, 3.5);
}

TEST(ScriptEngine, DialogAndRandomServices) {
    Tfakehost h;
    unsigned buttons = 0;
    // Stays at -1 if the service is not called, so the check of the dialog type would then fail.
    int type = -1;
    h.s.Services.messagedlg = [&](const std::string&, int t, unsigned b) {
        type = t;
        buttons = b;
        return static_cast<int>(mrCancel);
    };
    // A fixed value makes the script's results predictable: Random gives 0.75 itself, and
    // Random(10) gives 7, the 7.5 cut off rather than rounded.
    h.s.Services.random = [] { return 0.75; };
    EXPECT_TRUE(h.run("r := MessageDlg('Go on?', mtConfirmation, [mbOK, mbCancel], 0);\n"
                      "if r = mrCancel then textout('cancelled');\nShowMessage('hello');\n"
                      "textout(Random); textout(Random(10));"));
    EXPECT_EQ(type, static_cast<int>(mtConfirmation));
    // The script's set [mbOK, mbCancel] arrives as a bit mask in which each button's number
    // selects its bit.
    EXPECT_EQ(buttons, (1u << mbOK) | (1u << mbCancel));
    EXPECT_EQ(h.output, (std::vector<std::string>{"cancelled", "0.75", "7"}));
    EXPECT_EQ(h.shown, std::vector<std::string>{"hello"});
}

TEST(ScriptEngine, ArgumentAccessConversions) {
    Tfakehost h;
    std::vector<std::string> got;
    h.s.DefineMethod("probe", 3, tkNone, [&](TatVirtualMachine& vm) {
        got.push_back(std::to_string(vm.GetInputArgAsInteger(0)));
        got.push_back(vm.GetInputArgAsBoolean(1) ? "yes" : "no");
        got.push_back(vm.GetInputArgAsString(2));
        got.push_back(std::to_string(vm.InputArgCount()));
    });
    EXPECT_TRUE(h.run("probe(2.5, 1, 0.1 + 0.2); probe(3.5, false, 'x');"));
    EXPECT_EQ(got, (std::vector<std::string>{"2", "yes", "0.3", "3", "4", "no", "x", "3"}));
    // 1e12 is too large for the integer handed out here, and the host function must get an error
    // instead of a wrapped number.
    EXPECT_FALSE(h.run("probe(1e12, true, 'x');"));
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].message.find("out of range"), std::string::npos);
}

TEST(ScriptValues, HostSideArrays) {
    // Two dimensions given as low and high pairs: the first runs from 1 to 2, the second from 0 to
    // 2. The bound functions number dimensions from 1.
    Tvariant m = VarArrayCreate({1, 2, 0, 2}, varDouble);
    EXPECT_TRUE(VarIsArray(m));
    EXPECT_EQ(VarArrayDimCount(m), 2);
    EXPECT_EQ(VarArrayLowBound(m, 2), 0);
    EXPECT_EQ(VarArrayHighBound(m, 1), 2);
    // An integer goes in, but the array was made for doubles, so 7 is kept as 7.0.
    m.setelement(2, 0, Tvariant(7));
    Tvariant copy = m;
    // Writing through the copy must leave m at 7.0, the same value semantics that scripts rely on
    // for b := a.
    copy.setelement(2, 0, Tvariant(1.5));
    EXPECT_TRUE(m.getelement(2, 0).isdouble()); // stored as the element type
    EXPECT_EQ(m.getelement(2, 0).rawdouble(), 7.0);
    EXPECT_EQ(copy.getelement(2, 0).rawdouble(), 1.5);
    // Three different misuses follow: an index past the high bound 2, one index for a
    // two-dimensional array, and a third dimension that does not exist. Each must throw instead of
    // reading elsewhere.
    EXPECT_THROW(m.getelement(3, 0), Tscripterror);
    EXPECT_THROW(m.getelement(1), Tscripterror);
    EXPECT_THROW(VarArrayHighBound(m, 3), Tscripterror);
    // A plain number is no array and reports 0 dimensions, without an error.
    EXPECT_EQ(VarArrayDimCount(Tvariant(1)), 0);
    Tvariant names = VarArrayCreate({1, 2}, varString);
    names.setelement(1, Tvariant("row"));
    EXPECT_EQ(names.getelement(1).tostring(), "row");
    // An element that was not set in a string array reads as an empty text.
    EXPECT_EQ(names.getelement(2).tostring(), "");
    // An array as a whole has no numeric value, so the conversion throws rather than giving 0.
    EXPECT_THROW(Tvariant(names).todouble(), Tscripterror);
}

// Checks both sides of the accounting: a refused allocation must not stay counted, and a granted
// one must be counted until its value is destroyed.
TEST(ScriptValues, MemoryBudgetRefusesAllocationsBeyondIt) {
    const long long old = scriptmemorylimit();
    const long long before = scriptmemoryinuse();
    // Allows 1 MiB more than is in use. A million doubles need about 8 million bytes, so the next
    // call has to be refused.
    setscriptmemorylimit(before + (1 << 20));
    EXPECT_THROW(VarArrayCreate({1, 1000000}, varDouble), Tscripterror);
    // Restored right after the refusal, so that the small array below is measured under the normal
    // limit.
    setscriptmemorylimit(old);
    EXPECT_EQ(scriptmemoryinuse(), before);
    {
        // The inner block ends the array's life, which is what brings the count back to its
        // earlier value.
        Tvariant a = VarArrayCreate({1, 1000}, varDouble);
        EXPECT_GT(scriptmemoryinuse(), before);
    }
    EXPECT_EQ(scriptmemoryinuse(), before);
}

TEST(ScriptValues, GeneralNumberFormat) {
    // Shortest text with 15 significant digits; exponent form above 1E15 and below 1E-4.
    const std::pair<double, const char*> cases[] = {{0.0, "0"},
                                                    {-1.5, "-1,5"},
                                                    {100.0, "100"},
                                                    {1e15, "1E15"},
                                                    {1e14, "100000000000000"},
                                                    {2.0 / 3.0, "0,666666666666667"},
                                                    {-1.25e-7, "-1,25E-7"},
                                                    {0.001234, "0,001234"},
                                                    {1e300, "1E300"}};
    // Formats with a comma as separator. 1e14 is still written out while 1e15 already takes the
    // exponent form, and two thirds is rounded in its fifteenth digit, to a final 7.
    for (const auto& [v, text] : cases)
        EXPECT_EQ(scriptfloattostr(v, ','), text) << v;
    double d;
    // Blanks on both sides are accepted here, whereas the script's StrToInt refuses them after the
    // digits.
    EXPECT_TRUE(scriptstrtofloat(" 1,5 ", ',', d));
    EXPECT_EQ(d, 1.5);
    // With a comma as separator, the point is not a second way to write the number, so the text is
    // refused.
    EXPECT_FALSE(scriptstrtofloat("1.5", ',', d));
    // The C library's strtod would read this as infinity; a script number has to be finite text,
    // so false is expected.
    EXPECT_FALSE(scriptstrtofloat("inf", '.', d));
}

} // namespace
