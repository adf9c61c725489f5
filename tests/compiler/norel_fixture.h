// Compiles Norel sources through an environment's parser object, as the
// program's compile operation does, with compile messages reported.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/norelparse/ayaccclass.h"
#include "norel_dump.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/env.h"
#include "vm/env/program.h"

class NorelCompileTest : public ::testing::Test {
 protected:
  NorelCompileTest() { norelparse::RegisterNorelParser(); }

  norelparse::AYaccClass& parser() { return *static_cast<norelparse::AYaccClass*>(env.getYaccClass()); }

  // A fresh source program named `name`, compiled with messages on; true when
  // the compile succeeded. line, column and message tell a failure.
  bool Compile(const std::string& text, const char* name = "src/dir/Report.gdw", bool messages = true,
               bool yelk = false, const char* nameSpace = "") {
    program = std::make_unique<tProgram>(&env);
    program->SrcName(name);
    program->yelkSource = yelk ? 1 : 0;
    program->namespaceName = tString(nameSpace);
    program->longNames = longNames ? 1 : 0;
    return CompileAgain(text, messages);
  }
  // The same program compiled again (its state kept).
  bool CompileAgain(const std::string& text, bool messages = true) {
    parser().setMessagesSuppressed(!messages);
    tString error;
    const bool ok = program->compile(text.c_str(), &env, line, column, error, lineOffset, 0, 0);
    parser().setMessagesSuppressed(true);
    message = error.Str();
    return ok;
  }
  // Expects the compile to fail with exactly this message.
  void ExpectError(const std::string& text, const std::string& expected, int expectedLine = -1, bool yelk = false) {
    EXPECT_FALSE(Compile(text, "src/dir/Report.gdw", true, yelk)) << text;
    EXPECT_EQ(message, expected) << text;
    if (expectedLine >= 0) {
      EXPECT_EQ(line, expectedLine) << text;
    }
  }

  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (int i = 0; i < parser().warningCount(); ++i) out.push_back(parser().warning(i));
    return out;
  }

  // The function of that name the program defines, or none.
  tFunction* Function(const char* name) {
    tFunctionList& list = program->staticEnv()->FunctionList();
    for (int i = 0; i < list.Count(); ++i)
      if (std::string(list[i]->name()) == name) return list[i];
    return nullptr;
  }

  // The tree of a function's body as one line (norel_dump.h); "" when the
  // function is missing.
  std::string Body(const char* name = "F", bool lines = false) {
    auto* function = dynamic_cast<tInterFunction*>(Function(name));
    return function ? norel_dump::Dump(function->body, lines) : "";
  }

  tPublicEnv env;
  std::unique_ptr<tProgram> program;
  bool longNames = false;
  int lineOffset = 0;
  int line = 0;
  int column = 0;
  std::string message;
};
