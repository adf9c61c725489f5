// Small programs compiled and run through the engine test host.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"

namespace {

// "/" stands for a line break.
std::string Lines(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\n';
  return text + "\n";
}

// Each program runs as compiled and as saved and read back.
TEST(EngineHostTest, ProgramsPrintTheirResult) {
  const struct {
    const char* source;
    const char* prints;
  } cases[] = {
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
  for (bool reloaded : {false, true}) {
    for (const auto& c : cases) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(Lines(c.source), "src/t.gdw", "T"), c.prints) << c.source << (reloaded ? " (reloaded)" : "");
    }
  }
}

// A compiled body numbers its labels, and each loop its own, so a jump finds
// its label compiled and reloaded. After landing, the list runs on from the
// label: a forward jump skips what lies between, a backward one repeats what
// follows the label.
TEST(EngineHostTest, JumpsRunOnFromTheirLabel) {
  const struct {
    const char* source;
    const char* prints;
  } cases[] = {
      {"FUNCTION T()/LOCAL n := 0/__GOTO(skip)/n := 100/__LABEL(skip)/RETURN n", "0"},
      {"FUNCTION T()/LOCAL n := 0/__LABEL(top)/n += 1/IF n < 100000/__GOTO(top)/ENDIF/RETURN n", "100000"},
      {"FUNCTION T()/LOCAL n := 0/WHILE .T./n += 1/IF n > 2/__GOTO(out)/ENDIF/END/__LABEL(out)/RETURN n", "3"},
      {"FUNCTION T()/LOCAL n := 0/WHILE n < 3/n += 1/__GOTO(again)/n := 50/__LABEL(again)/END/RETURN n", "3"},
      // Into a loop body: the rest of the body, then on after the loop.
      {"FUNCTION T()/LOCAL n := 0/__GOTO(inside)/WHILE .F./n := 5/__LABEL(inside)/n += 1/END/RETURN n", "1"},
      // Into an IF's THEN part: the IF runs again from its condition.
      {"FUNCTION T()/LOCAL n := 0/IF n < 2/__LABEL(inside)/n += 1/ENDIF/IF n < 2/__GOTO(inside)/ENDIF/RETURN n", "2"},
      // The body leaves with 64; the call makes that error 56.
      {"FUNCTION T()/__GOTO(nowhere)/RETURN 1",
       "error 56: Misplaced Goto - Label is missing in file ifuncall at line 2366\n"},
  };
  for (bool reloaded : {false, true}) {
    for (const auto& c : cases) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(Lines(c.source), "src/t.gdw", "T"), c.prints) << c.source << (reloaded ? " (reloaded)" : "");
    }
  }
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
