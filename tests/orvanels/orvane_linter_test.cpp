#include "orvanels/orvane_linter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct Lint {
  std::vector<lsDiagnostic> diagnostics;
};

Lint LintText(const std::string& languageId, const std::string& path, const std::string& text) {
  Lint lint;
  OrvaneLinter().callNorelC(languageId, path, text, lint.diagnostics);
  return lint;
}

TEST(OrvaneLinterTest, TheFirstCompileErrorBecomesTheDiagnostic) {
  testsupport::TempDir tree;
  tree.Write("std.ch", "#define STD_LOADED\n");
  const std::string path = tree / "app.norel";
  EXPECT_TRUE(LintText("norel", path, "x := 1\ny := 2\n").diagnostics.empty());

  Lint lint = LintText("norel", path, "x := 1\n\ny := := 2\n");
  ASSERT_EQ(lint.diagnostics.size(), 1u);
  const lsDiagnostic& d = lint.diagnostics[0];
  EXPECT_EQ(d.range.start.line, 2);
  EXPECT_EQ(d.range.start.character, 5);
  EXPECT_TRUE(d.severity && *d.severity == lsDiagnosticSeverity::Error);
  EXPECT_EQ(d.message.rfind("SSYacc", 0), 0u) << d.message;

  // Directives are the preprocessor's: they leave the lines where they were.
  lint = LintText("norel", path, "#define N 1\n#ifdef STD_LOADED\nx := N\n#endif\nx := := 1\n");
  ASSERT_EQ(lint.diagnostics.size(), 1u);
  EXPECT_EQ(lint.diagnostics[0].range.start.line, 4);
}

TEST(OrvaneLinterTest, WhatCannotBeCompiledHereGivesNothing) {
  testsupport::TempDir tree;
  // Without the standard header the document cannot be preprocessed.
  EXPECT_TRUE(LintText("norel", tree / "app.norel", "x := := 1\n").diagnostics.empty());
  tree.Write("std.ch");
  // 4GL sources have no compiler here.
  EXPECT_TRUE(LintText("4gl", tree / "app.4gl", "MAIN\nx := := 1\n").diagnostics.empty());
}

TEST(OrvaneLinterTest, DiagnosticPositionsCountFromZero) {
  struct Case {
    int line, column, wantLine, wantCharacter;
  } cases[] = {{1, 1, 0, 0}, {8, 6, 7, 5}, {0, 0, 0, 0}, {-3, -1, 0, 0}};
  for (const Case& c : cases) {
    const lsDiagnostic d = CompileErrorDiagnostic(c.line, c.column, "m");
    EXPECT_EQ(d.range.start.line, c.wantLine) << c.line;
    EXPECT_EQ(d.range.start.character, c.wantCharacter) << c.column;
    EXPECT_EQ(d.message, "m");
  }
}

}  // namespace
