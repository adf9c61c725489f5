// Small programs compiled and run through the engine test host.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "tests/support/engine_host.h"

namespace {

// "/" stands for a line break, except in "/=".
std::string Lines(std::string text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '/' && (i + 1 == text.size() || text[i + 1] != '=')) text[i] = '\n';
  return text + "\n";
}

struct Row {
  const char* source;
  const char* prints;
};

// Each row runs as compiled and as saved and read back; ".yelk" rows are
// compiled as Yelk.
void RunBothWays(const Row* rows, size_t count, const char* sourceName = "src/t.gdw") {
  for (bool reloaded : {false, true}) {
    for (size_t i = 0; i < count; ++i) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(Lines(rows[i].source), sourceName, "T"), rows[i].prints)
          << rows[i].source << (reloaded ? " (reloaded)" : "");
    }
  }
}

TEST(EngineHostTest, ProgramsPrintTheirResult) {
  const Row rows[] = {
      {"FUNCTION T()/RETURN 5", "5"},
      {"FUNCTION T()/IF .T. ; RETURN 1 ; ENDIF/RETURN 2", "1"},
      {"FUNCTION T()/IF 256/RETURN 1/ELSE/RETURN 2/ENDIF", "2"},
      {"FUNCTION T()/DO CASE/CASE .F./RETURN 1/CASE .T./RETURN 2/OTHERWISE/RETURN 3/ENDCASE", "2"},
      {"FUNCTION T()/WHILE .T./RETURN 4/END/RETURN 0", "4"},
      {"FUNCTION T()/BEGIN SEQUENCE/BREAK(5)/RECOVER/RETURN 7/END SEQUENCE/RETURN 0", "7"},
      {"FUNCTION T()/BEGIN SEQUENCE/BREAK(5)/END SEQUENCE/RETURN 8", "8"},
      {"FUNCTION T()/RETURN IIF(.F., 1, 2)", "2"},
      {"FUNCTION T()/WHILE \"x\"/END/RETURN 0", "error 33: type mismatch"},
      {"FUNCTION T()/LOCAL n := 1/n += \"x\"/RETURN n", "error 33: type mismatch on += "},
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 1 TO 3/n += i/NEXT/RETURN n * 10 + i", "64"},
      {"FUNCTION T()/BEGIN SEQUENCE/BREAK(5)/RECOVER USING e/RETURN e/END SEQUENCE", "5"},
      // Declared without a value: created by the declaration, in its own bucket.
      {"FUNCTION T()/LOCAL i/i := 2/RETURN i", "2"},
      {"FUNCTION T()/STATIC s/s := 6/RETURN s", "6"},
      // A typed declaration keeps its descriptor through the stream.
      {"FUNCTION T()/LOCAL d AS DATE/RETURN d", "12/31/99"},
      {"FUNCTION T()/LOCAL d AS DATE, n := 2/RETURN n", "(2) warning W0003 Local variable D never used\n2"},
  };
  RunBothWays(rows, std::size(rows));
}

// A compiled body numbers its labels, and each loop its own, so a jump finds
// its label compiled and reloaded. After landing, the list runs on from the
// label: a forward jump skips what lies between, a backward one repeats what
// follows the label.
TEST(EngineHostTest, JumpsRunOnFromTheirLabel) {
  const Row rows[] = {
      {"FUNCTION T()/LOCAL n := 0/__GOTO(skip)/n := 100/__LABEL(skip)/RETURN n", "0"},
      {"FUNCTION T()/LOCAL n := 0/__LABEL(top)/n += 1/IF n < 100000/__GOTO(top)/ENDIF/RETURN n", "100000"},
      {"FUNCTION T()/LOCAL n := 0/WHILE .T./n += 1/IF n > 2/__GOTO(out)/ENDIF/END/__LABEL(out)/RETURN n", "3"},
      {"FUNCTION T()/LOCAL n := 0/WHILE n < 3/n += 1/__GOTO(again)/n := 50/__LABEL(again)/END/RETURN n", "3"},
      // Into a loop body: the rest of the body, then on after the loop.
      {"FUNCTION T()/LOCAL n := 0/__GOTO(inside)/WHILE .F./n := 5/__LABEL(inside)/n += 1/END/RETURN n", "1"},
      // A RETURN met after landing leaves with its own value.
      {"FUNCTION T()/__GOTO(inside)/WHILE .F./__LABEL(inside)/RETURN 41/END/RETURN 1", "41"},
      {"FUNCTION T()/LOCAL n := 0/__GOTO(inside)/IF n < 5/__LABEL(inside)/RETURN n + 40/ENDIF/RETURN 1", "40"},
      // Into an IF's THEN part: the IF runs again from its condition.
      {"FUNCTION T()/LOCAL n := 0/IF n < 2/__LABEL(inside)/n += 1/ENDIF/IF n < 2/__GOTO(inside)/ENDIF/RETURN n", "2"},
      // The body leaves with 64; the call makes that error 56.
      {"FUNCTION T()/__GOTO(nowhere)/RETURN 1",
       "error 56: Misplaced Goto - Label is missing in file ifuncall at line 2366\n"},
  };
  RunBothWays(rows, std::size(rows));
}

TEST(EngineHostTest, LoopsCountAndSteer) {
  const Row rows[] = {
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 10 TO 1 STEP -3/n := n * 100 + i/NEXT/RETURN n * 100 + i",
       "1007040098"},
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 0 TO 1 STEP 0.1/n += 1/NEXT/RETURN n", "11"},
      // The body moves the counter; the step goes on from where it left it.
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 1 TO 10/n += 1/i += 2/NEXT/RETURN n * 100 + i", "413"},
      {"FUNCTION T()/LOCAL s AS DATE, d, n := 0/FOR d := s + 1 TO s + 4/n += 1/NEXT/RETURN (d - s) * 10 + n", "54"},
      {"FUNCTION T()/LOCAL n := 0/WHILE n < 5/n += 1/END/RETURN n", "5"},
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 1 TO 10/IF i % 2 == 0/LOOP/ENDIF/IF i > 7/EXIT/ENDIF/n += i/NEXT/"
       "RETURN n * 100 + i",
       "1609"},
      {"FUNCTION T()/LOCAL n := 0/WHILE .T./n += 1/IF n < 3/LOOP/ENDIF/EXIT/END/RETURN n", "3"},
      // RETURN leaves through a WHILE inside a FOR inside an IF.
      {"FUNCTION T()/LOCAL i/FOR i := 1 TO 3/WHILE .T./IF i == 2/RETURN i * 7/ENDIF/EXIT/END/NEXT/RETURN 0", "14"},
      {"FUNCTION T()/LOCAL i, n := 0/FOR i := 1 TO 3/n += Twice(i)/NEXT/RETURN n/FUNCTION Twice(x)/RETURN x * 2",
       "12"},
  };
  RunBothWays(rows, std::size(rows));
}

TEST(EngineHostTest, BranchesAndCases) {
  const Row rows[] = {
      {"FUNCTION T()/DO CASE/CASE 1 == 2/RETURN 1/CASE 2 == 2/RETURN 2/ENDCASE/RETURN 3", "2"},
      {"FUNCTION T()/DO CASE/CASE .F./RETURN 1/OTHERWISE/RETURN 3/ENDCASE/RETURN 4", "3"},
      {"FUNCTION T()/DO CASE/CASE .F./RETURN 1/ENDCASE/RETURN 4", "4"},
      {"FUNCTION T()/LOCAL n := 0/IF .F./n := 1/ELSEIF .T./n := 2/ELSE/n := 3/ENDIF/RETURN n", "2"},
      {"FUNCTION T()/RETURN IIF(.T., \"a\", \"b\")", "a"},
  };
  RunBothWays(rows, std::size(rows));
}

// Which conditions hold, by node and by the condition's type; a text is an
// error ("invalid typecast" with its position for the IF family).
TEST(EngineHostTest, ConditionsReadByTheTruthTable) {
  const char* forms[] = {
      "FUNCTION T()/IF %s/RETURN 1/ENDIF/RETURN 0",
      "FUNCTION T()/IF .F./RETURN 9/ELSEIF %s/RETURN 1/ENDIF/RETURN 0",
      "FUNCTION T()/DO CASE/CASE %s/RETURN 1/ENDCASE/RETURN 0",
      "FUNCTION T()/RETURN IIF(%s, 1, 0)",
      "FUNCTION T()/WHILE %s/RETURN 1/END/RETURN 0",
  };
  enum { kIf, kElseIf, kCase, kIIf, kWhile };
  const char* typecast = "error 56: invalid typecast in file ";
  const char* mismatch = "error 33: type mismatch";
  const struct {
    const char* condition;
    const char* prints[5];  // IF, ELSEIF, CASE, IIF, WHILE
  } rows[] = {
      {".T.", {"1", "1", "1", "1", "1"}},
      {".F.", {"0", "0", "0", "0", "0"}},
      {"1", {"1", "1", "1", "1", "1"}},
      {"-1", {"1", "1", "1", "1", "1"}},
      {"0", {"0", "0", "0", "0", "0"}},
      {"0.5", {"0", "0", "0", "0", "1"}},
      {"256", {"0", "0", "0", "0", "1"}},
      {"1.9", {"1", "1", "1", "1", "1"}},
      {"NIL", {"0", "0", "0", "0", mismatch}},
      {"\"x\"", {typecast, typecast, typecast, mismatch, mismatch}},
  };
  for (bool reloaded : {false, true}) {
    for (const auto& row : rows) {
      for (int form : {kIf, kElseIf, kCase, kIIf, kWhile}) {
        char source[160];
        snprintf(source, sizeof source, forms[form], row.condition);
        const std::string printed = EngineHost(reloaded).Run(Lines(source), "src/t.gdw", "T");
        // The typecast error ends with the position of the conversion.
        const std::string expected = row.prints[form];
        EXPECT_EQ(printed.substr(0, expected == typecast ? expected.size() : std::string::npos), expected)
            << source << (reloaded ? " (reloaded)" : "");
      }
    }
  }
}

TEST(EngineHostTest, CompoundAndChainedAssignments) {
  const Row rows[] = {
      {"FUNCTION T()/LOCAL s := \"ab\"/s += \"cd\"/RETURN s", "abcd"},
      {"FUNCTION T()/LOCAL n := 10/n -= 4/n *= 3/n /= 4/RETURN n", "4.5"},
      {"FUNCTION T()/LOCAL n := 10/n /= 0/RETURN n", "0"},
      {"FUNCTION T()/LOCAL s AS DATE, d/d := s/d += 3/d -= 1/RETURN d - s", "2"},
      {"FUNCTION T()/LOCAL n := 1/n -= \"x\"/RETURN n", "error 33: type mismatch on -= "},
      {"FUNCTION T()/LOCAL n := 1/n *= \"x\"/RETURN n", "error 33: type mismatch on *= "},
      {"FUNCTION T()/LOCAL n := 1/n /= \"x\"/RETURN n", "error 33: type mismatch on /= "},
      // Text -= text is Yelk's alone.
      {"FUNCTION T()/LOCAL s := \"ab  \"/s -= \"cd\"/RETURN s", "error 33: type mismatch on -= "},
      {"FUNCTION T()/LOCAL a, b, c/a := b := c := 4/RETURN a + b + c", "12"},
      // The chain's value is evaluated once.
      {"FUNCTION T()/LOCAL a, b, n := 0/a := b := Count(@n)/RETURN n * 10 + a + b/FUNCTION Count(n)/n += 1/RETURN n",
       "12"},
  };
  RunBothWays(rows, std::size(rows));
  const Row yelk[] = {{"FUNCTION T()/LOCAL s := \"ab  \"/s -= \"cd\"/RETURN s + \"|\"", "abcd  |"}};
  RunBothWays(yelk, std::size(yelk), "src/t.yelk");
}

TEST(EngineHostTest, SequencesAndTries) {
  const Row rows[] = {
      {"FUNCTION T()/BEGIN SEQUENCE/Inner()/RETURN 1/RECOVER USING e/RETURN e/END SEQUENCE/FUNCTION Inner()/BREAK(9)/"
       "RETURN 0",
       "9"},
      {"FUNCTION T()/BREAK(3)/RETURN 1", "unhandled BREAK 3"},
      // The RECOVER variable lives in the RECOVER part only.
      {"FUNCTION T()/LOCAL e := 1/BEGIN SEQUENCE/BREAK(5)/RECOVER USING e/END SEQUENCE/RETURN e", "1"},
  };
  RunBothWays(rows, std::size(rows));
  // Yelk sources refuse "1 + \"x\"" at compile time: an untyped operand defers the refusal to the run.
  const Row yelk[] = {
      {"FUNCTION T()/LOCAL s := \"\"/TRY/s += \"t\"/THROW(5)/s += \"x\"/CATCH e/s += \"c\"/FINALLY/"
       "s += \"f\"/ENDTRY/RETURN s",
       "tcf"},
      {"FUNCTION T()/LOCAL s := \"\"/TRY/s += \"t\"/CATCH e/s += \"c\"/FINALLY/s += \"f\"/ENDTRY/RETURN s", "tf"},
      {"FUNCTION T()/LOCAL n := 0, c := \"x\"/TRY/n := 1 + c/n := 5/CATCH e/n := 7/ENDTRY/RETURN n", "7"},
      // After a sequence inside the TRY part, the TRY catches again.
      {"FUNCTION T()/LOCAL n := 0, c := \"x\"/TRY/BEGIN SEQUENCE/BREAK(1)/END SEQUENCE/n := 1 + c/CATCH e/n := 8/ENDTRY/"
       "RETURN n",
       "8"},
      {"FUNCTION T()/LOCAL n := 0, c := \"x\"/TRY/TRY/n := 1 + c/CATCH e/n := 1/ENDTRY/n := n + \"y\"/CATCH f/n := 2/ENDTRY/"
       "RETURN n",
       "2"},
      {"FUNCTION T()/LOCAL c := \"x\"/TRY/n := 1 + c/CATCH e/RETURN 6/ENDTRY/RETURN 0", "6"},
      // An error inside a called function reaches the CATCH of its caller.
      {"FUNCTION T()/TRY/RETURN Inner()/CATCH e/RETURN 6/ENDTRY/FUNCTION Inner()/LOCAL c := \"x\"/RETURN 1 + c", "6"},
  };
  RunBothWays(yelk, std::size(yelk), "src/t.yelk");
}

// A recursive call's arguments are computed from the caller's own
// parameters before the callee's activation takes over the names.
TEST(EngineHostTest, RecursionPassesArgumentsComputedByTheCaller) {
  const Row rows[] = {
      {"FUNCTION T()/RETURN F(1)/FUNCTION F(n)/IF n > 3/RETURN n/ENDIF/RETURN F(n + 1)", "4"},
      {"FUNCTION T()/RETURN Fib(15)/FUNCTION Fib(n)/IF n < 2/RETURN n/ENDIF/RETURN Fib(n - 1) + Fib(n - 2)", "610"},
  };
  RunBothWays(rows, std::size(rows));
}

TEST(EngineHostTest, CompileMessagesArePrinted) {
  EngineHost host;
  EXPECT_EQ(host.Run(Lines("FUNCTION T()/RETURN )"), "src/t.gdw", "T"),
            "compile error 2:8 SSYacc0101e: Syntax error, unexpected )");
  // Warnings come as lines before the result.
  EXPECT_EQ(host.Run(Lines("FUNCTION T()/IF/RETURN 1"), "src/t.gdw", "T"),
            "(2) warning W0001 Command has no effect \n1");
}

}  // namespace
