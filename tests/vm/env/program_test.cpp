#include "vm/env/program.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/ilist.h"
#include "vm/server/initglbs.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace {

// A parser whose parse is a script: it keeps what it was given and what the
// program's line table held meanwhile, then does what the test says.
class ScriptedParser : public tYaccClassAbs {
 public:
  void Init(const char* text_, tProgramAbs* program_, tPublicEnv*) override {
    text = text_;
    program = program_;
  }
  bool Parse(tString& message) override {
    lineTable.clear();
    for (const char* start : program->LineTable()) lineTable.push_back(start);
    return script ? script(message) : true;
  }
  void setLineOffset(int offset) override { offset_ = offset; }
  int lineOffset() const override { return offset_; }
  int currentLine() const override { return line; }
  void setCurrentLine(int l) override { line = l; }
  int errorColumn() const override { return column; }
  void disableComplexityGuard() override { guardOff = true; }
  void setMessagesSuppressed(bool) override {}
  int warningCount() const override { return 0; }
  const char* warning(int) const override { return ""; }
  int annotationDefinitionCount() const override { return annotations; }
  const char* currentSourceName() const override { return ""; }
  char getDatatype(tInstrVar*) override { return 'U'; }
  int parseLine() const override { return line; }
  void typeError(int, const char*) override {}

  std::function<bool(tString&)> script;
  std::string text;
  tProgramAbs* program = nullptr;
  std::vector<const char*> lineTable;
  int offset_ = 0, line = 0, column = 0, annotations = 0;
  bool guardOff = false;
};

class ProgramTest : public HookedTest {
 protected:
  ProgramTest() {
    saved = glbYaccClassFactory;
    glbYaccClassFactory = [] { return static_cast<tYaccClassAbs*>(new ScriptedParser()); };
  }
  ~ProgramTest() override { glbYaccClassFactory = saved; }

  ScriptedParser& parser() { return *static_cast<ScriptedParser*>(app.getYaccClass()); }

  // Compiles `text` into a fresh program of that source.
  bool Compile(const char* text, const char* source = "app.gdw", int offset = 0) {
    program = std::make_unique<tProgram>(source, &app);
    message = "untouched";
    line = column = -7;
    return program->compile(text, &app, line, column, message, offset, 0, 0);
  }

  tYaccClassFactory saved;
  tPublicEnv app;
  std::unique_ptr<tProgram> program;
  int line = 0, column = 0;
  tString message;
};

TEST_F(ProgramTest, ErrorLinesColumnsAndMessages) {
  struct Case {
    const char* message;
    int parserLine, offset;
    int expectedLine;
  } cases[] = {
      {"SSYacc0101e: Syntax error, unexpected ':='", 5, 0, 5},
      {"SSYacc0101e: Syntax error, unexpected ':='", 5, 3, 8},
      {"SSLex0105e: Invalid token, Line 2, Offset 8, &", 9, 3, 5},
      {"invalid token, line 12, near x", 1, 0, 12},
      {"C2090 in OUTLINE, 7", 4, 0, 4},
      {"LINE , 7", 4, 0, 4},
      {"Line 7 without a comma", 4, 0, 4},
      {"SSYacc0101e: Syntax error", 3, -10, 3},
      {"SSYacc0101e: Syntax error", 13, -10, 3},
  };
  for (const Case& c : cases) {
    app.getYaccClass();
    parser().script = [&](tString& m) {
      m = c.message;
      parser().line = c.parserLine;
      parser().column = 6;
      return false;
    };
    EXPECT_FALSE(Compile("x := := 1\n", "app.gdw", c.offset)) << c.message;
    EXPECT_EQ(line, c.expectedLine) << c.message;
    EXPECT_EQ(column, 6) << c.message;
    EXPECT_STREQ(message.Str(), c.message);
  }
}

TEST_F(ProgramTest, CollectedErrorsFailACompleteParse) {
  app.getYaccClass();
  parser().script = [&](tString&) {
    app.errorsCollected = 1;
    app.compileErrorText = "(3) Error: x\r\n";
    parser().line = 3;
    return true;
  };
  EXPECT_FALSE(Compile("x\n"));
  EXPECT_STREQ(message.Str(), "(3) Error: x\r\n");
  EXPECT_EQ(line, 3);
  // Collected flag without a text is no failure, and every compile starts clean.
  parser().script = [&](tString&) {
    app.errorsCollected = 1;
    return true;
  };
  EXPECT_TRUE(Compile("x\n"));
  EXPECT_STREQ(app.compileErrorText.Str(), "");
}

TEST_F(ProgramTest, NoExceptionLeavesCompile) {
  app.getYaccClass();
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* expected;  // null: the outputs stay untouched
  } cases[] = {
      {"an assertion", [] { DoAssert("ivstream", 77, "bad node", 1); }, "bad node in file ivstream at line 77\n"},
      {"an assertion without text", [] { DoAssert("list", 1275, nullptr, 1); },
       "assert failed in file list at line 1275\n"},
      {"a run-time error", [] { throw new tRtException(3, 33, "x"); }, nullptr},
      {"a standard exception", [] { throw std::runtime_error("x"); }, nullptr},
      {"anything", [] { throw 42; }, nullptr},
  };
  for (const Case& c : cases) {
    parser().script = [&](tString&) -> bool {
      c.raise();
      return true;
    };
    EXPECT_FALSE(Compile("x\n")) << c.what;
    EXPECT_STREQ(message.Str(), c.expected ? c.expected : "untouched") << c.what;
    EXPECT_TRUE(program->LineTable().empty()) << c.what;
  }
}

TEST_F(ProgramTest, DialectFlagsFollowTheSourceName) {
  struct Case {
    const char* name;
    int serverType;
    bool extended, longNames;
  } cases[] = {
      {"app.gdw", 13, false, false},       {"app.GDW", 14, false, true},   {"src/App.yelk", 13, true, true},
      {"lib.4gl", 13, true, true},         {"form.per", 13, true, true},   {"tool.py", 13, true, true},
      {"tool.PYX", 13, true, true},        {"page.p", 13, true, true},     {"page.w", 14, true, true},
      {"Y.P.Q", 13, false, false},         {"a.p.p", 13, false, false},    {".yelk", 13, false, false},
      {"q.qbx", 14, false, true},          {"q.qbx", 13, false, false},    {".gdw", 14, false, false},
      {"x.gd.qb", 14, false, true},        {"P", 13, false, false},
  };
  for (const Case& c : cases) {
    app.serverType = c.serverType;
    EXPECT_TRUE(Compile("x\n", c.name)) << c.name;
    EXPECT_EQ(program->yelkSource, c.extended) << c.name;
    EXPECT_EQ(program->longNames, c.longNames) << c.name;
  }
  // A unit that is no source program keeps its flags.
  tProgramAbs macro(&app);
  EXPECT_TRUE(macro.compile("x\n", &app, line, column, message, 0, 0, 0));
  EXPECT_EQ(macro.longNames, 0);
}

TEST_F(ProgramTest, TheLineTableLivesForTheCompile) {
  struct Case {
    const char* text;
    std::vector<int> starts;
  } cases[] = {
      {"ab\ncd\n", {0, 3}},
      {"a\r\nb\rc\n", {0, 3, 5}},
      {"ab\ncd", {0, 3}},
      {"ab\nc", {0}},  // a last line of one character without its end is not listed
      {"", {}},
      {"\n\n", {0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Compile(c.text)) << c.text;
    std::vector<int> offsets;
    for (const char* start : parser().lineTable) offsets.push_back(static_cast<int>(start - c.text));
    EXPECT_EQ(offsets, c.starts) << c.text;
    EXPECT_TRUE(program->LineTable().empty());
    EXPECT_EQ(parser().text, std::string(c.text) + "\n");  // the parser always gets a last line end
  }
}

TEST_F(ProgramTest, ACompiledProgramReportsItsLinesOnTheConsole) {
  app.getYaccClass();
  parser().script = [&](tString&) {
    parser().line = 42;
    parser().annotations = 1;
    return true;
  };
  ASSERT_TRUE(Compile("x\n", "Report.gdw"));
  EXPECT_EQ(program->lastCompiledLine, 42);
  EXPECT_EQ(program->hasAnnotations, 1);
  ASSERT_EQ(testhooks::Prints().size(), 1u);
  EXPECT_EQ(testhooks::Prints()[0], "Report.gdw:42\r\n");

  testhooks::Clear();
  tProgramAbs macro(&app);
  EXPECT_TRUE(macro.compile("x\n", &app, line, column, message, 0, 0, 1));
  EXPECT_TRUE(testhooks::Prints().empty());
  EXPECT_TRUE(parser().guardOff);
}

// A statement that counts its runs.
class Counter : public tInstrVar {
 public:
  explicit Counter(int* runs_) : runs(runs_) {}
  int run(tLocalEnv*, tDebugger*) override {
    ++*runs;
    return 0;
  }
  int* runs;
};

TEST_F(ProgramTest, StaticDefinitionsRunOnceAndTheFirstProgramRunIsMain) {
  int definitions = 0, body = 0;
  tProgram first("first.gdw", &app), second("second.gdw", &app);
  first.staticDefs = new tStatList();
  first.staticDefs->Add(new Counter(&definitions));
  first.Add(new Counter(&body));

  EXPECT_EQ(first.run(&app.baseFrame, nullptr), 0);
  EXPECT_EQ(first.run(&app.baseFrame, nullptr), 0);
  EXPECT_EQ(definitions, 1);
  EXPECT_EQ(body, 2);
  EXPECT_EQ(app.getMainProgram(), &first);
  EXPECT_EQ(app.baseFrame.declScope, 0);  // the static scope lasts only while definitions run

  second.run(&app.baseFrame, nullptr);
  EXPECT_EQ(app.getMainProgram(), &first);
}

// A public declaration `name` of a content type, as the parser builds it.
tCreateVarIdConst* Declared(const char* name, unsigned char type, rContentTypeAbs* descriptor = nullptr) {
  auto* node = new tCreateVarIdConst();
  node->varName = name;
  node->contentType = type;
  node->descriptor = descriptor;
  return node;
}

TEST_F(ProgramTest, APublicVariableCannotBeRedeclaredWithAnotherType) {
  tNamedVar* existing = app.baseFrame.VarList()->getVar("GTOTAL", 0, &app.baseFrame, 0);
  existing->content->setContType(ctDecimal);
  existing->content->setPType(new rContentTypeSimple(10, 2));

  struct Case {
    const char* what;
    unsigned char type;
    rContentTypeAbs* descriptor;
    bool nested;
    bool asserts;
  } cases[] = {
      {"the same type", ctDecimal, new rContentTypeSimple(10, 2), false, false},
      {"another type", ctDate, nullptr, false, true},
      {"another type inside a nested list", ctDate, nullptr, true, true},
      {"other qualifiers", ctDecimal, new rContentTypeSimple(12, 2), false, true},
  };
  for (const Case& c : cases) {
    tProgram program("globals.gdw", &app);
    program.staticEnv()->app = &app;  // as read from the object stream
    program.staticDefs = new tStatList();
    auto* publics = new tPublicDefs();
    tStatList* into = publics;
    if (c.nested) {
      auto* nested = new tVarDefList();
      publics->Add(nested);
      into = nested;
    }
    into->Add(Declared("GOTHER", ctDate));
    into->Add(Declared("GTOTAL", c.type, c.descriptor));
    program.staticDefs->Add(publics);
    auto e = CatchAssert([&] { program.DoStaticDefs(&app.baseFrame, nullptr); });
    if (c.asserts) {
      ASSERT_TRUE(e) << c.what;
      EXPECT_STREQ(e->message, "The global variable 'GTOTAL' is already defined") << c.what;
    } else {
      EXPECT_FALSE(e) << c.what;
    }
  }
}

TEST_F(ProgramTest, A4GLProgramOnlyWarnsOfOtherQualifiers) {
  class Program4GL : public tProgram {
   public:
    using tProgram::tProgram;
    int eOriginalType() override { return 2026; }
  };
  tNamedVar* existing = app.baseFrame.VarList()->getVar("G", 0, &app.baseFrame, 0);
  existing->content->setContType(1);
  existing->content->setPType(new rContentTypeSimple(10, 0));
  Program4GL program("m.4gl", &app);
  program.staticEnv()->app = &app;
  program.staticDefs = new tStatList();
  auto* publics = new tPublicDefs();
  publics->Add(Declared("G", 1, new rContentTypeSimple(20, 0)));
  program.staticDefs->Add(publics);
  EXPECT_FALSE(CatchAssert([&] { program.DoStaticDefs(&app.baseFrame, nullptr); }));
  EXPECT_NE(testhooks::AllLogText().find("The global variable  'm.4gl'  found in  G"), std::string::npos)
      << testhooks::AllLogText();
}

}  // namespace
