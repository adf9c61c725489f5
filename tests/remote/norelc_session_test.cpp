// The compiler driver over the local build session: editor-mode compiles of
// the editor's text, end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/driver/norelc.h"
#include "compiler/norelparse/ayaccclass.h"
#include "lib_base/parsercmdline.h"
#include "remote/srvdebuggercmd.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Lines(const tStringList& list) {
  std::vector<std::string> lines;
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

TEST_F(EditorLintTest, CleanSourceCompiles) {
  EXPECT_EQ(Lint("a.gdw", "function main()\nreturn 1\n"), 0);
  EXPECT_STREQ(driver->report.qbpreMessage.Str(), "");
  EXPECT_EQ(Lines(driver->report.sources), std::vector<std::string>{"A.GDW"});
  EXPECT_EQ(Lines(driver->report.succeeded), std::vector<std::string>{"A.GDW"});
  EXPECT_TRUE(Lines(driver->report.errorMessages).empty());
  EXPECT_EQ(driver->qbpreArgCount, 6);
}

TEST_F(EditorLintTest, SyntaxErrorNamesTheLine) {
  EXPECT_EQ(Lint("a.gdw", "function main()\nx := := 1\nreturn 1\n"), 0);
  const std::vector<std::string> errors = Lines(driver->report.errorMessages);
  ASSERT_EQ(errors.size(), 1u);
  // The file line: the key, ':', then the compile's own error line.
  EXPECT_EQ(errors[0], "A.GDW:A.GDW(2)   C2003 Syntax Error - Use of reserved language word (MAIN)");
}

}  // namespace
