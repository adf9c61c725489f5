// Conditional compilation and the control-structure checks.
#include <gtest/gtest.h>

#include "pre_fixture.h"

namespace {

class ConditionalTest : public PreFixture {};

TEST_F(ConditionalTest, WhatIsDefinedAtAnIfdef) {
  struct Case {
    const char* source;
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {"#ifdef X\nyes\n#else\nno\n#endif\n", {"/DX"}, "\nyes\n"},
      {"#ifdef X\nyes\n#else\nno\n#endif\n", {}, "\n\n\nno\n"},
      // A #define counts from its line on, not above it.
      {"#ifdef X\nyes\n#endif\n#define X\n#ifdef X\nnow\n#endif\n", {}, "\n\n\n\n\nnow\n"},
      // Inside a skipped part an #ifdef only opens an "ignore" entry.
      {"#ifdef NO\n#ifdef NO2\n#else\nin\n#endif\nskipped\n#else\nout\n#endif\n", {}, "\n\n\n\n\n\n\nout\n"},
      // #undef removes nothing.
      {"#define X\n#undef X\n#ifdef X\nstill\n#endif\n", {}, "\n\n\nstill\n"},
      {"#ifndef X\nnot\n#endif\n", {"-DX=1"}, "\n"},
      // Defines of the standard header count.
      {"#ifdef FROM_STD\nstd\n#endif\n", {}, "\nstd\n"},
  };
  Write("std.ch", "#define FROM_STD\n");
  for (const Case& c : cases) {
    const PreResult r = RunText(c.source, c.args);
    EXPECT_EQ(r.err, "") << c.source;
    EXPECT_EQ(r.out, c.out) << c.source;
  }
}

TEST_F(ConditionalTest, BlockChecksThatPass) {
  const char* sources[] = {
      "FUNCTION Main()\n   IF(a, b, c)\nRETURN NIL\n",  // a call of IF opens no block
      "FUNCTION Main()\n   IF a > b\n   ELSEIF c\n   ELSE\n   ENDIF\nRETURN NIL\n",
      "FUNCTION Main()\n   IF (a > b)\n   ELSE\n   ENDIF\nRETURN NIL\n",
      "FUNCTION Main()\n   WHILE a\n      IF b\n         EXIT\n      ENDIF\n      LOOP\n   ENDDO\nRETURN NIL\n",
      "FUNCTION Main()\n   WHILE (a > 1)\n      EXIT\n   END\nRETURN NIL\n",
      "FUNCTION Main()\n   LOCAL x\n   y := 1\n   LOCAL z\nRETURN NIL\n",  // a name does not count
      "STATIC FUNCTION Main()\n   LOCAL x\nRETURN NIL\n",
      "FUNCTION Main()\n   DO CASE\n   CASE a\n   ENDCASE\n   BEGIN SEQUENCE\n   END SEQUENCE\nRETURN NIL\n",
      "FUNCTION Main()\n   TRY\n   CATCH e\n   END TRY\n   FOR i := 1 TO 3\n   NEXT\nRETURN NIL\n",
      "FUNCTION Main()\n   ENDIF\nRETURN NIL\n",  // nothing open: checked against nothing
      "FUNCTION Main()\n   IF a\n   ENDIF ; IF b ; ENDIF\nRETURN NIL\n",
  };
  for (const char* source : sources) EXPECT_EQ(RunText(source).err, "") << source;
}

TEST_F(ConditionalTest, StaticWithoutFunctionOpensNothing) {
  EXPECT_EQ(RunText("STATIC x\nLOCAL y\n").err,
            "main(2) Error C2006  Statement not allowed outside procedure or function\n");
}

TEST_F(ConditionalTest, ClassWordsInsideTwoBlocks) {
  EXPECT_EQ(RunText("FUNCTION Main()\n   IF a\n      IF b\n         _ObjNewClass\n").err,
            "main(4) Error C2006  Statement not allowed outside procedure or function\n");
  EXPECT_EQ(RunText("_ObjNewClass x\n").err, "");
}

TEST_F(ConditionalTest, SynchronizeDebugRenumbersTheNextLine) {
  const PreResult r = RunText("FUNCTION Main()\n   __SYNCHRONIZEDEBUG__(40)\n   IF a\n   ENDDO\n");
  // The IF stands on line 3 of the file but now counts as line 40.
  EXPECT_EQ(r.err, "main(4) Error C2029  ENDDO does not match WHILE\n");
  const PreResult unclosed = RunText("FUNCTION Main()\n   __synchronizedebug__(40)\n   IF a\nRETURN NIL\n");
  EXPECT_EQ(unclosed.err, "main(40) Error C2024  Unclosed control structures\n");
}

}  // namespace
