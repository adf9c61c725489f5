// The directive engine: cutting lines, reading files (plain and "#zip"),
// writing includes between line markers, errors, and runs of several files.
#include "compiler/norelpre/norelprecls.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <string>
#include <thread>

#include "pre_fixture.h"

namespace {

class EngineTest : public PreFixture {};

std::string Le32(unsigned v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
  return bytes;
}

std::string Zip(const std::string& text, const char* magic = "#zip") {
  uLongf packed = compressBound(text.size());
  std::string data(packed, '\0');
  compress(reinterpret_cast<Bytef*>(data.data()), &packed, reinterpret_cast<const Bytef*>(text.data()), text.size());
  data.resize(packed);
  return std::string(magic) + Le32(static_cast<unsigned>(text.size())) + Le32(static_cast<unsigned>(packed)) + data;
}

TEST_F(EngineTest, CutsLinesAtEveryLineEnd) {
  precomp::NorelPreYaccClass engine;
  Write("cut.prw", std::string("a\r\nb\rc\n"));
  tString text;
  ASSERT_TRUE(engine.compile(Path("cut.prw").c_str(), Dir().c_str(), text, 0, nullptr));
  ASSERT_EQ(engine.lines.Count(), 4);  // the appended CR LF adds an empty fourth line
  EXPECT_EQ(engine.lines[0]->RawText(), "a\r");
  EXPECT_EQ(engine.lines[1]->RawText(), "b\r");
  EXPECT_EQ(engine.lines[2]->RawText(), "c\n");
  EXPECT_EQ(engine.lines[3]->RawText(), "\r");  // the LF of a CR LF pair belongs to no line
  for (int i = 0; i < 4; ++i) EXPECT_EQ(engine.lines[i]->lineNumber, i + 1);
  EXPECT_STREQ(engine.lines[1]->tokens[0]->Str(), "b");
}

TEST_F(EngineTest, WholeFileOutputs) {
  struct Case {
    const char* source;
    const char* out;
  };
  const Case cases[] = {
      {"", "\n"},
      {"#define A 1\n\n#command X => Y\n", "\n"},
      {"x\n#include \"one.ch\"\ny\n", "x\n#line 1 \"one.ch\"\n1\n#line 3 \"main.prw\"\ny\n"},
      {"x\n#include \"one.ch\"", "x\n#line 1 \"one.ch\"\n1\n#line 2 \"main.prw\"\n"},
      {"x\n#include \"one.ch\"\n\n\ny\n", "x\n#line 1 \"one.ch\"\n1\n#line 5 \"main.prw\"\ny\n"},
      {"// only a comment\n x // and one after code\n", "\n x\n"},
  };
  Write("one.ch", "1\n");
  for (const Case& c : cases) {
    const PreResult r = RunText(c.source);
    EXPECT_EQ(r.err, "") << c.source;
    EXPECT_EQ(r.out, c.out) << c.source;
  }
}

TEST_F(EngineTest, CompressedSources) {
  Write("std.ch", "#define FROM_STD 7\n");
  Write("zipped.prw", Zip("x := FROM_STD\ny\n", "#ZiP"));
  PreResult r = Run("zipped.prw");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "x := 7\ny\n");

  Write("short.prw", "#zi");  // shorter than the marker: plain text
  r = Run("short.prw");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "#zi\n");

  // A corrupt stream and lengths beyond the file are errors with a text.
  std::string bad = Zip("x := 1\n");
  bad[bad.size() - 3] ^= 0x55;
  Write("bad.prw", bad);
  r = Run("bad.prw");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bad(0) Error Corrupt compressed source " + Path("bad.prw") +
                       " in file norelprecls at line 1701\n");

  Write("long.prw", "#zip" + Le32(5) + Le32(1000) + "abc");
  r = Run("long.prw");
  EXPECT_NE(r.err.find("Corrupt compressed source"), std::string::npos) << r.err;

  Write("huge.prw", "#zip" + Le32(0xfffffff0u) + Le32(3) + "abc");
  r = Run("huge.prw");
  EXPECT_NE(r.err.find("Corrupt compressed source"), std::string::npos) << r.err;

  Write("cut.prw", "#zip" + Le32(5));
  r = Run("cut.prw");
  EXPECT_NE(r.err.find("Corrupt compressed source"), std::string::npos) << r.err;
}

TEST_F(EngineTest, IncludeErrorsNameTheMainFilesLine) {
  Write("outer.ch", "a\n#include \"missing.ch\"\n");
  PreResult r = RunText("x\ny\n#include \"outer.ch\"\n");
  EXPECT_EQ(r.err, "main(3) Error C2090  File not found missing.ch\n");

  // A syntax error inside an include carries the include's name and line.
  Write("bad.ch", "a\nb\n#define\n");
  r = RunText("x\n#include \"bad.ch\"\n");
  EXPECT_EQ(r.err, "main(3) Error bad.ch(2) Error C2001  Syntax error:\n");
}

TEST_F(EngineTest, OnceOnlyIncludes) {
  Write("a.ch", "#include \"x.ch\"\nin_a\n");
  Write("b.ch", "#include \"a.ch\"\nin_b\n");
  Write("x.ch", "in_x\n");
  Write("self.ch", "#include \"self.ch\"\nin_self\n");
  // x.ch came in through a.ch; A.CH differs only in case; b.ch sees a.ch again.
  const PreResult r =
      RunText("#include \"a.ch\"\n#include \"x.ch\"\n#include \"A.CH\"\n#include \"b.ch\"\n#include \"self.ch\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "#line 1 \"a.ch\"\n#line 1 \"x.ch\"\nin_x\n#line 2 \"a.ch\"\nin_a\n#line 4 \"main.prw\"\n"
            "#line 1 \"b.ch\"\n#line 1 \"a.ch\"\n#line 1 \"x.ch\"\nin_x\n#line 2 \"a.ch\"\nin_a\n#line 2 \"b.ch\"\nin_b\n"
            "#line 5 \"main.prw\"\n#line 1 \"self.ch\"\n\nin_self\n#line 6 \"main.prw\"\n");
}

// Files that include each other stop at the #include instead of recursing.
TEST_F(EngineTest, CircularIncludesAreAnError) {
  Write("a.ch", "#include \"b.ch\"\n");
  Write("b.ch", "x\n#include \"a.ch\"\n");
  PreResult r = RunText("y\n#include \"a.ch\"\n");
  EXPECT_EQ(r.err, "main(2) Error C2091  Circular #include a.ch\n");

  Write("loop.ch", "#include \"main.prw\"\n");
  r = RunText("#include \"loop.ch\"\n");
  EXPECT_EQ(r.err, "main(1) Error C2091  Circular #include main.prw\n");
}

// A chain of includes deeper than the limit stops at the main file's
// #include, however deep it goes, instead of exhausting the stack.
TEST_F(EngineTest, IncludesNestedPastTheLimitAreAnError) {
  const int kLimit = 100;
  auto chain = [&](int depth) {
    for (int i = 1; i < depth; ++i)
      Write("d" + std::to_string(i) + ".ch", "#include \"d" + std::to_string(i + 1) + ".ch\"\n");
    Write("d" + std::to_string(depth) + ".ch", "deepest\n");
  };
  chain(kLimit);
  PreResult r = RunText("x\n#include \"d1.ch\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("deepest"), std::string::npos);

  for (int depth : {kLimit + 1, 12500}) {
    chain(depth);
    r = RunText("x\n#include \"d1.ch\"\n");
    EXPECT_EQ(r.err, "main(2) Error C2092  #include nested deeper than 100 files\n") << depth;
  }
}

TEST_F(EngineTest, IncludePathsAndSubfolders) {
  Write("inc/lib.ch", "#define LIB 1\n");
  Write("sub/x.ch", "#define SUBX 2\n");
  Write("src/main.prw", "#include \"sub2/y.ch\"\n#include \"lib.ch\"\n? LIB, Y\n");
  Write("src/sub2/y.ch", "#include \"../../sub/x.ch\"\n#define Y SUBX\n");
  // The folder is searched as the engine sees it: relative to the source.
  const PreResult r = Run("src/main.prw", {"/I" + Dir() + "/inc;" + Dir()});
  EXPECT_EQ(r.err, "");
  // y.ch has no tokens of its own: only its includes and its markers are written.
  EXPECT_EQ(r.out, "#line 1 \"y.ch\"\n#line 1 \"x.ch\"\n#line 2 \"sub2/y.ch\"\n#line 2 \"main.prw\"\n#line 1 \"" + Dir() +
                       "/inc/lib.ch\"\n#line 3 \"main.prw\"\n? 1, 2\n");
}

// The engine resolves names against the including file's folder and never
// changes the process's working directory, so runs can share a process.
TEST_F(EngineTest, RunsLeaveTheWorkingDirectoryAndRunInParallel) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  for (const char* d : {"p1", "p2"}) {
    Write(std::string(d) + "/std.ch", std::string("#define WHO \"") + d + "\"\n");
    Write(std::string(d) + "/main.prw", "#include \"local.ch\"\n? WHO, LOCAL\n");
    Write(std::string(d) + "/local.ch", std::string("#define LOCAL \"") + d + "\"\n");
  }
  std::string outs[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([this, t, &outs] {
      for (int i = 0; i < 20; ++i) {
        precomp::NorelPre16 pre;
        tAutoArray<tString> args;
        args.Add(new tString(("-F" + Path(t ? "p2/main.prw" : "p1/main.prw")).c_str()));
        pre.Init(args, 1);
        tString out, err;
        pre.doIt(out, err);
        outs[t] = std::string(out.Str()) + err.Str();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(outs[0], "#line 1 \"local.ch\"\n#line 2 \"main.prw\"\n? \"p1\", \"p1\"\n");
  EXPECT_EQ(outs[1], "#line 1 \"local.ch\"\n#line 2 \"main.prw\"\n? \"p2\", \"p2\"\n");
  char after[PATH_MAX];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST_F(EngineTest, FilesOfOneRunShareTheirRules) {
  Write("one.prw", "#define SHARED 1\n#command SAY <x> => QOut(<x>)\n");
  Write("two.prw", "SAY SHARED\n");
  const PreResult r = Run("one.prw", {"-F" + Path("two.prw")});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "\nQOut(1)\n");
}

// A #define that a redefinition deleted is not reached again through the
// list of pending defines (by a later file's #ifdef or #define).
TEST_F(EngineTest, RedefinedDefinesLeaveNoPendingTrace) {
  Write("one.prw", "#define X 1\n#define X 2\n#define Z 0\n");
  Write("redef.ch", "#define X 3\n");
  Write("two.prw", "#ifdef NOTHING\n#endif\n#include \"redef.ch\"\n#ifdef X\nx := X\n#endif\n");
  const PreResult r = Run("one.prw", {"-F" + Path("two.prw")});
  EXPECT_EQ(r.err, "");
  // An include takes the blank lines before it (here all of both files).
  EXPECT_EQ(r.out, "#line 1 \"redef.ch\"\n#line 4 \"two.prw\"\n\nx := 3\n");
  EXPECT_EQ(engine->dynDefines()->Count(), 0);
  ASSERT_EQ(engine->defines()->Count(), 2);
}

TEST_F(EngineTest, MissingDatabaseHeaderFailsTheNextPlainMainFile) {
  Write("app.prw", "x\n");
  precomp::NorelPre16 pre;
  tAutoArray<tString> none;
  pre.Init(none, 1);
  pre.dbHeaderMissing = 1;  // left by a ".yelk" main file earlier in the run
  tString text;
  try {
    pre.compile(Path("app.prw").c_str(), Dir().c_str(), text, 0, nullptr);
    ADD_FAILURE();
  } catch (SSException& e) {
    EXPECT_EQ(e.Code(), 2090);
    EXPECT_STREQ(e.Text(), "C2090  File not found GDPIRSKDEF.CH or GDCTRDEF.CH");
    EXPECT_EQ(*pre.errLine(), 0u);
  }
}

}  // namespace
