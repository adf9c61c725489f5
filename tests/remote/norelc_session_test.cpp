// The compiler driver over the local build session: editor-mode lints of the
// editor's text, end to end, as the language server runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/driver/norelc.h"
#include "compiler/norelparse/ayaccclass.h"
#include "lib_base/parsercmdline.h"
#include "remote/srvdebuggercmd.h"
#include "scripted_session.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

Strings Lines(const tStringList& list) {
  Strings lines;
  for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetString(i));
  return lines;
}

class EditorLintTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    norelparse::RegisterNorelParser();
    RegisterLocalBuildSession();
    includes.Write("std.ch", "#command ? [<list,...>] => QOut(<list>)\n");
    includes.Write("KVPIRSKDEF.CH", "#define PIRSK_LOADED\n");
  }
  void TearDown() override {
    driver.reset();
    glbBuildSessionFactory = nullptr;
  }

  // Lints `text` as the document `name` the way the language server does.
  int Lint(const char* name, const char* text, const char* serverType = "NOREL") {
    std::string files = std::string("-files=") + name;
    char program[] = "norels.exe";
    char env[] = "-env=Linter";
    char* argv[] = {program, files.data(), env};
    args = std::make_unique<ParserCommandLine>(3, argv);
    driver = std::make_unique<tNorelc>(args.get());
    driver->setBinPath("/opt/norels");
    driver->setServerType(serverType);
    driver->content = text;
    driver->editorIncludes = includes.path().c_str();
    return driver->run();
  }

  testsupport::TempDir includes;
  std::unique_ptr<ParserCommandLine> args;
  std::unique_ptr<tNorelc> driver;
};

TEST_F(EditorLintTest, WhatAnEditorTextGivesBack) {
  struct Case {
    const char* name;
    const char* text;
    Strings errors;
    Strings warnings;
  } const cases[] = {
      {"clean", "function f()\nreturn 1\n", {}, {}},
      {"unused local", "function f()\nlocal y\nreturn 1\n", {}, {"A.GDW:\r\nA.GDW(2) warning W0003 Local variable Y never used"}},
      {"syntax error", "x := 1\nx := := 2\n", {"A.GDW:A.GDW(2)   C2003 Syntax Error"}, {}},
      {"reserved word as a function",
       "function f()\nreturn 1\n\nfunction g()\nx := len (1, := )\nreturn 1\n",
       {"A.GDW:A.GDW(5)   C2003 Syntax Error - Use of reserved language word (LEN)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lint("a.gdw", c.text), 0);
    EXPECT_STREQ(driver->report.qbpreMessage.Str(), "");
    EXPECT_EQ(Lines(driver->report.errorMessages), c.errors);
    EXPECT_EQ(Lines(driver->report.warningMessages), c.warnings);
  }
}

TEST_F(EditorLintTest, AMissingIncludeGivesOnlyThePreCompileText) {
  EXPECT_EQ(Lint("a.gdw", "#include \"nowhere.ch\"\nx := := 1\n"), -1);
  EXPECT_NE(std::string(driver->report.qbpreMessage.Str()).find("nowhere.ch"), std::string::npos);
  EXPECT_TRUE(Lines(driver->report.errorMessages).empty());
  EXPECT_TRUE(Lines(driver->report.sources).empty());
}

TEST_F(EditorLintTest, FourGLTextsAreAcceptedUntilTheFourGLCompilerExists) {
  EXPECT_EQ(Lint("a.4gl", "MAIN\n  DISPLAY 1\nEND MAIN\n", "4GL"), 0);
  EXPECT_EQ(Lines(driver->report.succeeded), Strings{"A.4GL"});
  EXPECT_TRUE(Lines(driver->report.errorMessages).empty());
}

TEST_F(EditorLintTest, FaultsInTheCompileBecomeItsFailureText) {
  struct Case {
    ScriptedSession::Fault fault;
    const char* line;
  } const cases[] = {
      {ScriptedSession::kAssertion, "A.GDW:Fail in the source compilation (stack broken) at file compile.cpp line 7"},
      {ScriptedSession::kOther, "A.GDW:Fail in the source compilation."},
  };
  glbBuildSessionFactory = ScriptedSession::Make;
  for (const Case& c : cases) {
    ScriptedSession::next = c.fault;
    EXPECT_EQ(Lint("a.gdw", "x := 1\n"), 0);
    EXPECT_EQ(Lines(driver->report.errorMessages), Strings{c.line});
  }
  ScriptedSession::next = ScriptedSession::kNone;
}

TEST_F(EditorLintTest, LintingWritesNoFile) {
  testsupport::TempDir work;
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  EXPECT_EQ(Lint("a.gdw", "function f()\nlocal y\nx := := 1\n"), 0);
  EXPECT_EQ(Lint("b.gdw", "x := 1\n"), 0);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

}  // namespace
