// The front: golden outputs of fixture folders, the engine arguments and the
// error texts of a run.
#include "compiler/norelpre/norelpre16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pre_fixture.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;

// Golden fixtures: tests/compiler/fixtures/<case>/ holds main.prw and the
// files it includes, optionally args.txt (one engine argument a line) and the
// expected output expected.ppo (and expected.err when the run fails).
// NOREL_UPDATE_GOLDEN=1 rewrites the expected files from the actual output;
// review every diff it makes.
class GoldenTest : public PreFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenTest, OutputIsByteExact) {
  const fs::path source = fs::path(NOREL_COMPILER_FIXTURES) / GetParam();
  std::vector<std::string> args;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), source).string();
    if (name == "expected.ppo" || name == "expected.err") continue;
    if (name == "args.txt") {
      std::istringstream lines(ReadFile(entry.path()));
      for (std::string line; std::getline(lines, line);)
        if (!line.empty()) args.push_back(line);
      continue;
    }
    Write(name, ReadFile(entry.path()));
  }
  const PreResult result = Run("main.prw", args);
  if (getenv("NOREL_UPDATE_GOLDEN")) {
    std::ofstream(source / "expected.ppo", std::ios::binary) << result.out;
    if (!result.err.empty()) std::ofstream(source / "expected.err", std::ios::binary) << result.err;
    return;
  }
  EXPECT_EQ(result.out, ReadFile(source / "expected.ppo"));
  const fs::path err = source / "expected.err";
  EXPECT_EQ(result.err, fs::exists(err) ? ReadFile(err) : std::string());
}

constexpr const char* kFixtures[] = {"defines",      "funcdefines", "translates", "commands",
                                     "conditionals", "includes",    "rewriting"};

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest, ::testing::ValuesIn(kFixtures));

// One engine over every fixture in turn, forwards and backwards, as the
// entry runs the files of a call: what a reused engine keeps between files
// (its memory, its lines' room, the expressions it checked) changes no output.
class ReusedEngineTest : public PreFixture {};

TEST_F(ReusedEngineTest, EveryFixtureComesOutAsFromAFreshEngine) {
  struct Fixture {
    std::string main;
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  std::vector<Fixture> fixtures;
  for (const char* name : kFixtures) {
    const fs::path source = fs::path(NOREL_COMPILER_FIXTURES) / name;
    Fixture f;
    Write(std::string(name) + "/std.ch", "");
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file()) continue;
      const std::string file = fs::relative(entry.path(), source).string();
      if (file == "expected.ppo") {
        f.out = ReadFile(entry.path());
      } else if (file == "expected.err") {
        f.err = ReadFile(entry.path());
      } else if (file == "args.txt") {
        std::istringstream lines(ReadFile(entry.path()));
        for (std::string line; std::getline(lines, line);)
          if (!line.empty()) f.args.push_back(line);
      } else {
        Write(std::string(name) + "/" + file, ReadFile(entry.path()));
      }
    }
    f.main = Path(std::string(name) + "/main.prw");
    fixtures.push_back(f);
  }
  precomp::NorelPre16 pre;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < fixtures.size(); ++k) {
      const Fixture& f = fixtures[round == 0 ? k : fixtures.size() - 1 - k];
      tAutoArray<tString> list;
      list.Add(new tString(("-F" + f.main).c_str()));
      for (const std::string& a : f.args) list.Add(new tString(a.c_str()));
      pre.Init(list, 1);
      tString out, err;
      pre.doIt(out, err);
      EXPECT_EQ(std::string(out.Str(), static_cast<size_t>(out.Len())), f.out) << f.main << " round " << round;
      EXPECT_EQ(std::string(err.Str(), static_cast<size_t>(err.Len())), f.err) << f.main << " round " << round;
    }
}

}  // namespace

namespace {

class FrontTest : public PreFixture {};

TEST_F(FrontTest, InitReadsTheEngineArguments) {
  setenv("INCLUDE", "/env/one;/env/two", 1);
  precomp::NorelPre16 pre;
  tAutoArray<tString> args;
  for (const char* a : {"-Fa.gdw", "-Fdir\\b.prw", "/DDEBUG=1", "/dTEST", "/DX=-Fy", "/Iinc3", "/Unew.ch", "/Pignored",
                        "/Nignored", "plain"})
    args.Add(new tString(a));
  pre.Init(args, 0);
  unsetenv("INCLUDE");

  ASSERT_EQ(pre.sources.Count(), 3);
  EXPECT_STREQ(pre.sources[0]->Str(), "a.gdw");
  EXPECT_STREQ(pre.sources[1]->Str(), "dir/b.prw");
  EXPECT_STREQ(pre.sources[2]->Str(), "y");  // "-F" is looked for before "/D"
  EXPECT_STREQ(pre.stdHeader.Str(), "new.ch");
  ASSERT_EQ(pre.IncludePath()->Count(), 3);
  EXPECT_STREQ((*pre.IncludePath())[0]->Str(), "/env/one");
  EXPECT_STREQ((*pre.IncludePath())[1]->Str(), "/env/two");
  EXPECT_STREQ((*pre.IncludePath())[2]->Str(), "inc3");

  precomp::tXChgArray* defines = pre.defines();
  ASSERT_EQ(defines->Count(), 2);
  EXPECT_STREQ((*defines)[0]->key.Str(), "DEBUG");
  EXPECT_STREQ((*defines)[1]->key.Str(), "TEST");
  tString printed;
  (*defines)[0]->print(&printed);
  EXPECT_STREQ(printed.Str(), "DEBUG  => 1  \n ");
  EXPECT_EQ((*defines)[1]->resultChain, nullptr);  // no replacement
}

TEST_F(FrontTest, ArgumentMarkersAreFoundAnywhereAndValuesCut) {
  precomp::NorelPre16 pre;
  tAutoArray<tString> args;
  args.Add(new tString("/I/usr/include"));  // holds "/u": a standard-header argument
  args.Add(new tString(("/D" + std::string(300, 'A')).c_str()));
  pre.Init(args, 1);
  EXPECT_STREQ(pre.stdHeader.Str(), "sr/include");
  EXPECT_EQ(pre.IncludePath()->Count(), 0);
  ASSERT_EQ(pre.defines()->Count(), 1);
  EXPECT_EQ((*pre.defines())[0]->key.Len(), 255);
}

TEST_F(FrontTest, MissingSourceReportsFileNotFound) {
  const PreResult r = Run("sub/nosuch.prw");
  EXPECT_EQ(r.err, "File not found nosuch\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"File not found nosuch\n"});
}

TEST_F(FrontTest, InMemorySourceIsReadInsteadOfTheFile) {
  Write("inc.ch", "#define GREET \"hi\"\n");
  // No final line end: the last line is still a line.
  const PreResult r = RunMemory("#include \"inc.ch\"\n? GREET");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "#line 1 \"" + Path("inc.ch") + "\"\n#line 2 \"" + Path("memory.prw") + "\"\n? \"hi\"\n");
}

// The errors of the engine: code, error line and exact text; the front
// reports them as "<name>(<line>) Error <text>".
TEST_F(FrontTest, ErrorTable) {
  struct Case {
    const char* source;
    int code;
    const char* err;
  };
  const Case cases[] = {
      {"x := 1\n#define\n", 2001, "main(2) Error C2001  Syntax error:\n"},
      {"FUNCTION Main()\n   f(a\nRETURN NIL\n", 2002,
       "main(2) Error C2002  Statement unterminated at end of line/unbalanced parentesis/brackets\n"},
      {"x := 1\nIF a\nENDIF\n", 2006, "main(2) Error C2006  Statement not allowed outside procedure or function\n"},
      {"FUNCTION Main()\n   f(@FIELD->x)\n", 2009, "main(2) Error C2009  Invalid use of @ (pass by reference) operator\n"},
      {"FUNCTION Main()\n   f(@al->x)\n", 2009, "main(2) Error C2009  Invalid use of @ (pass by reference) operator\n"},
      {"FUNCTION Main()\n   IF a\n      EXIT\n   ENDIF\n", 2011, "main(3) Error C2011  EXIT statement with no loop in sight\n"},
      {"FUNCTION Main()\n   LOOP\n", 2012, "main(2) Error C2012  LOOP statement with no loop in sight\n"},
      {"FUNCTION Main()\n WHILE a\n  BEGIN SEQUENCE\n   EXIT\n", 2013,
       "main(4) Error C2013  EXIT statement violates enclosing SEQUENCE\n"},
      {"FUNCTION Main()\n FOR i := 1 TO 2\n  BEGIN SEQUENCE\n   LOOP\n", 2014,
       "main(4) Error C2014  LOOP statement violates enclosing SEQUENCE\n"},
      {"FUNCTION Main()\n   IF a\nFUNCTION Other()\n", 2024, "main(2) Error C2024  Unclosed control structures\n"},
      {"FUNCTION Main()\n   WHILE a\nRETURN NIL\n", 2024, "main(2) Error C2024  Unclosed control structures\n"},
      {"FUNCTION Main()\n   ELSE\n", 2025, "main(2) Error C2025  ELSE does not match IF\n"},
      {"FUNCTION Main()\n   WHILE a\n   ELSEIF b\n", 2026, "main(3) Error C2026  ELSEIF does not match IF\n"},
      {"FUNCTION Main()\n   WHILE a\n   ENDIF\n", 2027, "main(3) Error C2027  ENDIF does not match IF\n"},
      {"FUNCTION Main()\n   IF a\n   ENDDO\n", 2028, "main(3) Error C2029  ENDDO does not match WHILE\n"},
      {"FUNCTION Main()\n   IF a\n   NEXT\n", 2029, "main(3) Error C2029  NEXT does not match FOR\n"},
      {"FUNCTION Main()\n   IF a\n   END CASE\n", 2030, "main(3) Error C2030  ENDCASE does not match CASE\n"},
      {"FUNCTION Main()\n   TRY\n   ENDTRY CASE\n", 2030, "main(3) Error C2030  ENDCASE does not match CASE\n"},
      {"FUNCTION Main()\n   IF a\n   END SEQUENCE\n", 2032,
       "main(3) Error C2032  END SEQUENCE does not match BEGIN SEQUENCE\n"},
      {"FUNCTION Main()\n   IF a\n   ENDTRY\n", 2033, "main(3) Error C2033  END TRY does not match TRY\n"},
      {"FUNCTION Main()\n   ? 1\n   LOCAL x\n", 2051, "main(3) Error C2051  LOCAL declaration follows executable statement\n"},
      {"LOCAL x\n", 2006, "main(1) Error C2006  Statement not allowed outside procedure or function\n"},
      {"x\n#ifdef X\ny\n", 2069, "main(2) Error C2068  #ifdef/#ifndef without #endif\n"},
      {"x\n#endif\n", 2069, "main(2) Error C2068  #ifdef/#ifndef without #endif\n"},
      {"x\n#else\n", 2070, "main(2) Error C2070  #else does not match #ifdef\n"},
      {"#define X X\nFUNCTION Main()\n   X\n", 2078, "main(3) Error C2078  Circular #translate/#command/#define\n"},
      {"#command FOO => FOO\nFOO\n", 2078, "main(2) Error C2078  Circular #translate/#command/#define\n"},
      {"x\n#include \"missing.ch\"\n", 2090, "main(2) Error C2090  File not found missing.ch\n"},
      {"x := 1\ny := ~2\n", 105, "main(2) Error SSLex0105e: Invalid token, Line 2, Offset 6, ~\n"},
  };
  for (const Case& c : cases) {
    const PreResult r = RunText(c.source);
    EXPECT_EQ(r.err, c.err) << c.source;
    EXPECT_EQ(testhooks::Prints().back(), c.err) << c.source;  // printed as it is
    // The same run, straight on the engine, raises the code.
    tString out, text;
    precomp::NorelPre16 pre;
    tAutoArray<tString> none;
    pre.Init(none, 1);
    try {
      int depth = 0;
      if (pre.compile(Path("main.prw").c_str(), Dir().c_str(), text, 0, nullptr)) pre.processLines(out, depth);
      ADD_FAILURE() << "no error: " << c.source;
    } catch (SSException& e) {
      EXPECT_EQ(e.Code(), c.code) << c.source;
    }
  }
  // The two texts whose number is not their code.
  EXPECT_STREQ(precomp::NorelPreErrorText(2028), "C2029  ENDDO does not match WHILE");
  EXPECT_STREQ(precomp::NorelPreErrorText(2069), "C2068  #ifdef/#ifndef without #endif");
  EXPECT_EQ(precomp::NorelPreErrorText(2000), nullptr);
}

TEST_F(FrontTest, AssertionFailureIsReportedAsAnError) {
  // An optional group left open in a rule pattern.
  const PreResult r = RunText("x := 1\n#command FOO [<x> => BAR(<x>)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "main(0) Error invalid opt command line 2 in file norelprered at line 163\n");
  EXPECT_EQ(testhooks::Prints().front(), "invalid opt command line 2 in file norelprered at line 163\n");
}

}  // namespace
