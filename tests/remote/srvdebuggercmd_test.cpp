// The build commands of a local session: the build bracket, the Norel
// compile with its answers and failure texts, and the 4GL compiles.
#include "remote/srvdebuggercmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/appmap.h"
#include "lib_base/memstream.h"
#include "remote/memoryrposet.h"
#include "rudex/rudexcompiler.h"
#include "vm/env/program.h"
#include "scripted_session.h"
#include "test_hooks.h"

namespace {

tBinaryBuffer& Buffer(tBinaryBuffer& buffer, const std::string& text) {
  buffer.SetLen(static_cast<int>(text.size()));
  if (!text.empty()) memcpy(buffer.Data(), text.data(), text.size());
  return buffer;
}

class SessionTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    norelparse::RegisterNorelParser();
    session.environmentName = "Linter";
  }
  void Start() {
    tString env("Linter"), message;
    unsigned char ok = 0;
    int version = 0, patches = 0;
    session.RVEK_DBGSTARTBUILD(env, 0, 1, 0, ok, message, version, patches);
    ASSERT_TRUE(ok);
  }
  struct Answer {
    bool ok;
    int line;
    std::string messages;
    int column;
  };
  Answer Compile(const char* name, const std::string& text) {
    tString source(name);
    tBinaryBuffer buffer;
    unsigned char ok = 9;
    int line = -5, column = -6;
    tString messages;
    EXPECT_EQ(session.RVEK_DBGCOMPILE(source, 0, 0, Buffer(buffer, text), ok, line, messages, column), 1);
    return {ok != 0, line, messages.Str(), column};
  }

  ScriptedSession session;
};

TEST_F(SessionTest, TheBuildBracket) {
  tString env("Other"), message("kept");
  unsigned char ok = 0;
  int version = 11, patches = 12;
  EXPECT_EQ(session.RVEK_DBGSTARTBUILD(env, 0, 3, 0, ok, message, version, patches), 1);
  EXPECT_TRUE(ok && session.building);
  EXPECT_STREQ(message.Str(), "kept");
  EXPECT_EQ(version, 11);
  EXPECT_EQ(patches, 12);
  EXPECT_EQ(session.Env()->getBuildType(), 3);
  EXPECT_STREQ(session.environmentName.Str(), "Other");

  EXPECT_EQ(session.RVEK_DBGSTARTBUILD(env, 0, 1, 0, ok, message, version, patches), 1);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(message.Str(), "Request ignored -- RVEK_DBGSTARTBUILD -- Already building ...");
  EXPECT_EQ(version, 0);
  EXPECT_EQ(patches, 0);
  EXPECT_TRUE(session.building);
  EXPECT_EQ(session.Env()->getBuildType(), 3);

  session.RVEK_DBGENDBUILD(0);
  session.RVEK_DBGENDBUILD(0);
  EXPECT_FALSE(session.building);
  EXPECT_EQ(session.commandCount, 4);
}

TEST_F(SessionTest, ALoginIsCheckedBeforeAnythingCounts) {
  session.SetReqLogin(true);
  tString env("Named"), message;
  unsigned char ok = 1;
  int version = 5, patches = 5;
  session.RVEK_DBGSTARTBUILD(env, 0, 1, 0, ok, message, version, patches);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(message.Str(), "the user must be logged in before start build");
  EXPECT_STREQ(session.environmentName.Str(), "Named");
  EXPECT_EQ(session.commandCount, 0);
  const Answer answer = Compile("a.gdw", "x := 1\n");
  EXPECT_EQ(answer.messages, "the user must be logged in before compile");
  EXPECT_EQ(answer.line, 0);
  EXPECT_EQ(answer.column, 0);
  EXPECT_EQ(session.commandCount, 0);
}

TEST_F(SessionTest, ACompileOutsideABuildIsRefused) {
  const Answer answer = Compile("a.gdw", "x := 1\n");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.messages, "Request ignored -- RVEK_DBGCOMPILE -- Build not started.");
  EXPECT_EQ(answer.line, -5);
  EXPECT_EQ(answer.column, -6);
}

TEST_F(SessionTest, CompileAnswers) {
  Start();
  struct Case {
    const char* text;
    bool ok;
    int line;
    std::string messages;
  } const cases[] = {
      {"x := 1\n", true, 0, ""},
      {"function f()\nlocal y\nreturn 1\n", true, 0, "\r\nFOO.GDW(2) warning W0003 Local variable Y never used"},
      {"x := 1\nx := := 2\n", false, 2, "FOO.GDW(2)   C2003 Syntax Error"},
      {"", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tString name("foo.gdw");
    tBinaryBuffer buffer;
    unsigned char ok = 0;
    int line = -1, column = -1;
    tString messages;
    session.RVEK_DBGCOMPILE(name, 0, 0, Buffer(buffer, c.text), ok, line, messages, column);
    EXPECT_STREQ(name.Str(), "FOO.GDW");
    EXPECT_EQ(ok != 0, c.ok);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(std::string(messages.Str()), c.messages);
    EXPECT_EQ(session.compiledPrograms.Count(), c.ok ? 1 : 0);
    // A syntax error's analysis leaves the text upper-cased.
    std::string text = c.text;
    if (c.messages.find("C2003") != std::string::npos)
      for (char& ch : text) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(std::string(session.sourceText.Str()), text);
  }
}

TEST_F(SessionTest, TheProgramCarriesTheFourGLMode) {
  Start();
  session.fourGLFlag = true;
  ASSERT_TRUE(Compile("a.gdw", "x := 1\n").ok);
  EXPECT_EQ(session.compiledPrograms[0]->fourGLFlag, 1);
}

TEST_F(SessionTest, ReservedWordsNearTheError) {
  struct Case {
    const char* text;
    int errorLine;
    const char* message;
  } const cases[] = {
      {"x := 1\ny := date (1)\n", 2, "C2003 Syntax Error - Use of reserved language word (DATE)"},
      {"x := 1\ny := date (1)\n", 12, "C2003 Syntax Error"},
      {"date(1)\n", 1, "C2003 Syntax Error"},
      {"x := 1\ny := date   ", 2, "C2003 Syntax Error"},
      {"x := 1\ny :=date(1)\n", 2, "C2003 Syntax Error"},
      // The first occurrence is the one looked at.
      {"x := date\n\n\n\n\n\n\ny := date (1)\n", 8, "C2003 Syntax Error"},
      // Lines starting with '#' are not counted.
      {"x := 1\n#line 1\n#line 2\n\n\ny := len (1)\n", 4, "C2003 Syntax Error - Use of reserved language word (LEN)"},
  };
  for (const Case& c : cases) {
    tString text(c.text);
    EXPECT_STREQ(tSrvDebuggerCmd::ReservedWordMessage(text, c.errorLine).Str(), c.message) << c.text;
  }
}

TEST_F(SessionTest, FaultsInACompileBecomeTheFailureText) {
  struct Case {
    ScriptedSession::Fault fault;
    const char* messages;
    bool badProgram;
  } const cases[] = {
      {ScriptedSession::kAssertion, "Fail in the source compilation (stack broken) at file compile.cpp line 7", true},
      {ScriptedSession::kAssertionWithoutText, "Fail in the source compilation (assert failed) at file compile.cpp line 9",
       true},
      {ScriptedSession::kOther, "Fail in the source compilation.", false},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages);
    ASSERT_TRUE(Compile("good.gdw", "x := 1\n").ok);
    session.fault = c.fault;
    const Answer answer = Compile("bad.gdw", "x := 1\n");
    session.fault = ScriptedSession::kNone;
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.messages, c.messages);
    EXPECT_EQ(answer.line, 0);
    EXPECT_EQ(answer.column, 0);
    EXPECT_EQ(session.compiledPrograms.Count(), 0);
    auto* set = dynamic_cast<tMemoryRpoSet*>(session.Env()->RepositorySet());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->map.isBadPrg("BAD.GDW"), c.badProgram);
    set->map.removeBadPrg("BAD.GDW");
  }
}

TEST_F(SessionTest, FourGLCompiles) {
  Start();
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    const char* messages;
  } const cases[] = {
      {"prog.4gl.bak", "MAIN\nEND MAIN\n", true, ""},
      {"x.per", "DATABASE formonly\n", true, ""},
      {"help.msg", ".1\nhelp\n", true, ""},
      {"blank.4gl", "    ", false, "The program file is empty."},
      {"plain.gdw", "x := := 1\n", false, "PLAIN.GDW(1)   C2003 Syntax Error"},
      {".4gl", "x := 1\n", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tString name(c.name), messages;
    tBinaryBuffer buffer;
    unsigned char ok = 9;
    const int before = session.commandCount;
    session.RVEK_DBGCOMPILEX4GL(name, 0, 0, Buffer(buffer, c.text), ok, messages);
    EXPECT_EQ(ok != 0, c.ok);
    EXPECT_STREQ(messages.Str(), c.messages);
    const bool norel = strstr(c.name + 1, ".4GL") == nullptr && strstr(c.name + 1, ".4gl") == nullptr &&
                       strstr(c.name + 1, ".per") == nullptr && strstr(c.name + 1, ".msg") == nullptr &&
                       strcmp(c.name, "blank.4gl") != 0;
    EXPECT_EQ(session.commandCount - before, norel ? 3 : 2);
  }
  RudexCompiler* first = session.fourGLCompiler;
  tString name("again.4gl"), messages;
  tBinaryBuffer buffer;
  unsigned char ok = 0;
  session.RVEK_DBGCOMPILEX4GL(name, 0, 0, Buffer(buffer, "MAIN\nEND MAIN\n"), ok, messages);
  EXPECT_EQ(session.fourGLCompiler, first);
  EXPECT_EQ(session.fourGLCompiler->includeLoader, nullptr);
}

TEST_F(SessionTest, AFourGLCompileOutsideABuildAnswersItsRefusal) {
  tString name("prog.4gl");
  tBinaryBuffer buffer;
  TMemoryStream answer;
  session.RVEK_DBGCOMPILE4GL(name, 0, 0, Buffer(buffer, "MAIN\n"), answer);
  answer.Position(0);
  EXPECT_EQ(answer.ReadVEKBoolean(-1, false), 0);
  EXPECT_STREQ(answer.ReadVEKString(-1, false).Str(), "Request ignored -- RVEK_DBGCOMPILE4GL -- Build not started.");
}

TEST_F(SessionTest, TheRepositorySetStaysInMemory) {
  session.EnsureRepositorySet();
  EXPECT_STREQ(session.Env()->EnvServer(), "Linter");
  auto* set = dynamic_cast<tMemoryRpoSet*>(session.Env()->RepositorySet());
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->map.rpoFileName.Str(), "");
  session.EnsureRepositorySet();
  EXPECT_EQ(session.Env()->RepositorySet(), set);
}

}  // namespace
