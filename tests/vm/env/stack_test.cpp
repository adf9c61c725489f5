#include "vm/env/stack.h"
#include "error_answer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "test_hooks.h"
#include "vm/nodes/codeblockref.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

namespace {

// A built-in, possibly a method, possibly answering another node type.
class BuiltIn : public tFunction {
 public:
  explicit BuiltIn(const char* name_, bool method_ = false, int type_ = 65)
      : text(name_), method(method_), type(type_) {}
  const char* name() override { return text.c_str(); }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  bool isMethod() override { return method; }
  int eType() override { return type; }
  std::string text;
  bool method;
  int type;
};

std::string S(const tString& text) { return text.Str(); }

class StackTest : public HookedTest {
 protected:
  StackTest() {
    program.SrcName("A.PRG");
    program.objectDate = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0, 0, false);
    user.fname = "UF";
    user.program = &program;
    loose.fname = "LOOSE";
    method.fname = "M";
    method.cls = &cls;
    method.program = &program;
    block.source = "{|| 1}";
  }
  ~StackTest() override {
    while (app.callStack->Count() > 0) {
      tStackNode* top = app.callStack->Innermost();
      app.callStack->pop(top->function, top->line);
    }
  }

  void Push(tFunction* f, int line = 0, tClassInstance* object = nullptr, tLocalEnv* local = nullptr) {
    app.callStack->push(object, f, line, nullptr, 0, local, nullptr);
  }
  std::string Descr(tFunction* f, const char* prefix, int line, tClassInstance* object = nullptr,
                    tString* source = nullptr) {
    tStackNode node;
    node.setFunct(object, f, 0, nullptr, 0, nullptr, nullptr);
    tString out;
    node.getDescr(prefix, out, line, source);
    node.setFunct(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
    return S(out);
  }
  std::string From(tFunction* f, tClassInstance* object = nullptr) {
    tStackNode node;
    node.setFunct(object, f, 0, nullptr, 0, nullptr, nullptr);
    tString out;
    node.getFrom(out);
    node.setFunct(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
    return S(out);
  }

  tPublicEnv app;
  tProgram program{&app};
  tClassInterface cls{"CLS"};
  tInterFunction user, loose;
  tInterMethod method;
  tCodeBlockRef block;
  BuiltIn builtin{"LEN"};
};

// ---- Pushing and popping ---------------------------------------------------------------

TEST_F(StackTest, HoldsTwoHundredFiftySevenFramesAndRefusesTheNextUnchanged) {
  for (int i = 0; i < 257; ++i) Push(&user, i);
  EXPECT_EQ(app.callStack->Depth(), 256);
  EXPECT_EQ(user.runningCount, 257);
  auto refused = CatchAssert([&] { Push(&user, 999); });
  ASSERT_TRUE(refused);
  EXPECT_STREQ(refused->message, "stack push overflow");
  EXPECT_EQ(app.callStack->Depth(), 256);
  EXPECT_EQ(app.callStack->Innermost()->line, 256);
  EXPECT_EQ(user.runningCount, 257);
}

TEST_F(StackTest, RefusedPushesAndPopsLeaveTheStackAsItWas) {
  Push(&user, 5);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* message;
  } cases[] = {
      {"null function", [&] { Push(nullptr, 1); }, "trying to push a null function"},
      {"another function", [&] { app.callStack->pop(&loose, 5); }, "invalid function on Pop"},
      {"another line", [&] { app.callStack->pop(&user, 6); }, "invalid function on Pop"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto refused = CatchAssert(c.act);
    ASSERT_TRUE(refused);
    EXPECT_STREQ(refused->message, c.message);
    EXPECT_EQ(app.callStack->Count(), 1);
    EXPECT_EQ(app.callStack->Innermost()->function, &user);
  }
  app.callStack->pop(&user, 5);
  EXPECT_EQ(app.callStack->Count(), 0);
  EXPECT_EQ(user.runningCount, 0);
  auto empty = CatchAssert([&] { app.callStack->pop(&user, 5); });
  ASSERT_TRUE(empty);
  EXPECT_STREQ(empty->message, "invalid function on Pop");
}

TEST_F(StackTest, APopClearsItsFrameAndAPushRefillsIt) {
  tLocalEnv local(nullptr, &app, nullptr, 4);
  Push(&user, 1);
  Push(&loose, 2, nullptr, &local);
  app.callStack->pop(&loose, 2);
  EXPECT_EQ(loose.runningCount, 0);
  EXPECT_EQ((*app.callStack)[1].function, nullptr);
  EXPECT_EQ((*app.callStack)[1].local, nullptr);
  Push(&user, 3);
  EXPECT_EQ(app.callStack->Innermost()->line, 3);
  EXPECT_EQ(user.runningCount, 2);
}

TEST_F(StackTest, TheLastProgramIsThatOfTheInnermostUserFunction) {
  tProgram other{&app};
  loose.program = &other;
  EXPECT_EQ(app.callStack->__lastProgram(), nullptr);
  Push(&block);
  EXPECT_EQ(app.callStack->__lastProgram(), nullptr);  // code blocks only
  Push(&user, 1);
  Push(&block, 2);
  Push(&builtin, 3);
  EXPECT_EQ(app.callStack->__lastProgram(), &program);
  Push(&loose, 4);
  EXPECT_EQ(app.callStack->__lastProgram(), &other);
  app.callStack->pop(&loose, 4);
  EXPECT_EQ(app.callStack->__lastProgram(), &program);
  loose.program = nullptr;
}

// ---- Describing frames -----------------------------------------------------------------

TEST_F(StackTest, DescriptionsFollowTheFunctionsKind) {
  tClassInstance object(&cls, &app);
  BuiltIn builtinMethod("ADD", true);
  BuiltIn internal("STEP", false, 66);
  tProgram blockProgram{&app};
  blockProgram.SrcName("B.PRG");
  tCodeBlockRef compiledBlock;
  compiledBlock.source = "{|x| x}";
  compiledBlock.program = &blockProgram;
  tString renamed("C.PRG");
  struct Case {
    const char* what;
    tFunction* function;
    const char* prefix;
    int line;
    tClassInstance* object;
    tString* source;
    const char* expected;
  } cases[] = {
      {"built-in method on an object", &builtinMethod, "Called from ", 4, &object, nullptr,
       "Called from ::CLS:ADD line : 4\n"},
      {"built-in method without object", &builtinMethod, nullptr, 4, nullptr, nullptr, "ADD\n"},
      {"user function", &user, " on ", 12, nullptr, nullptr, " on UF(A.PRG) 05/03/2024 14:07:09 line : 12\n"},
      {"user function, other source", &user, nullptr, 12, nullptr, &renamed, "UF(C.PRG) 05/03/2024 14:07:09\n"},
      {"user function without program", &loose, "Called from ", 7, nullptr, nullptr, "Called from  line : 7\n"},
      {"line 0 writes no line part", &loose, "Called from ", 0, nullptr, nullptr, "Called from \n"},
      {"method", &method, nullptr, 0, nullptr, nullptr, "CLS:M(A.PRG) 05/03/2024 14:07:09\n"},
      {"dynamic code block", &block, nullptr, 0, nullptr, nullptr, "{|| 1}\n"},
      {"compiled code block", &compiledBlock, nullptr, 0, nullptr, nullptr, "{|x| x}(B.PRG) 00/00/0000 00:00:00\n"},
      {"other node", &internal, nullptr, 0, nullptr, nullptr, "Internal Process Step - Type 66\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Descr(c.function, c.prefix, c.line, c.object, c.source), c.expected);
  }
}

TEST_F(StackTest, CallerDescriptionsMarkWhatHasNoSource) {
  tClassInstance object(&cls, &app);
  tClassInterface unnamed{""};
  tClassInstance anonymous(&unnamed, &app);
  tInterMethod loneMethod;
  loneMethod.fname = "N";
  loneMethod.cls = &cls;
  tProgram blockProgram{&app};
  blockProgram.SrcName("B.PRG");
  tCodeBlockRef compiledBlock;
  compiledBlock.program = &blockProgram;
  struct Case {
    const char* what;
    tFunction* function;
    tClassInstance* object;
    const char* expected;
  } cases[] = {
      {"run-time code block", &block, nullptr, "#CODEBLOCK# (#DYNAMIC#)"},
      {"compiled code block", &compiledBlock, nullptr, "#CODEBLOCK# (B.PRG)"},
      {"method on an object", &method, &object, "CLS:M (A.PRG)"},
      {"method without object", &method, nullptr, "CLS:M (A.PRG)"},
      {"method on an object without class name", &method, &anonymous, "unknown:M (A.PRG)"},
      {"method without program", &loneMethod, nullptr, "CLS:N (#UNKNOW_IMC#)"},
      {"user function", &user, nullptr, "UF (A.PRG)"},
      {"user function without program", &loose, nullptr, "LOOSE (#UNKNOW_IFC#)"},
      {"built-in", &builtin, nullptr, "#INTERNAL_65#"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(From(c.function, c.object), c.expected);
  }
}

TEST_F(StackTest, SourceNameAndLineComeFromTheInnermostUserFunction) {
  EXPECT_EQ(S(app.getSourceFilename()), "");
  EXPECT_EQ(app.getSourceLine(), 0);
  user.line = 42;
  Push(&user, 3);
  EXPECT_EQ(S(app.getSourceFilename()), "A.PRG");
  EXPECT_EQ(app.getSourceLine(), 42);
  Push(&builtin, 4);
  auto refused = CatchAssert([&] { app.getSourceFilename(); });
  ASSERT_TRUE(refused);
  EXPECT_STREQ(refused->message, "Cannot get SourceName from Node");
  EXPECT_EQ(app.getSourceLine(), 0);
}

TEST_F(StackTest, TheParameterDumpListsBoundParametersOnly) {
  tLocalEnv local(nullptr, &app, nullptr, 4);
  user.Add(new tParmDefDet("NAME", 'C', nullptr));
  user.Add(new tParmDefDet("MISSING", 'N', nullptr));
  user.Add(new tParmDefDet("COUNT", 'N', nullptr));
  *local.VarList()->getVar("NAME", 10, &local, 1) = tString("ab");
  *local.VarList()->getVar("COUNT", 10, &local, 1) = 3.0;
  tStackNode node;
  node.setFunct(nullptr, &user, 0, nullptr, 0, &local, nullptr);
  tString out;
  node.getParms(out);
  EXPECT_EQ(S(out), "  Param 1: NAME(C) : ab\n  Param 3: COUNT(N) : 3\n");
  node.setFunct(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
  tString none;
  node.setFunct(nullptr, &builtin, 0, nullptr, 0, &local, nullptr);
  node.getParms(none);
  EXPECT_EQ(S(none), "");
  node.setFunct(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr);
}

// ---- Reports ---------------------------------------------------------------------------------

TEST_F(StackTest, CalledFromLinesNameEachCallerWithTheLineOfItsCall) {
  user.fname = "A";
  loose.fname = "B";
  loose.program = &program;
  Push(&user, 1);
  Push(&loose, 10);
  Push(&user, 20);
  tString one, all;
  app.getStackA09(one, 2, 1);
  EXPECT_EQ(S(one), "Called from B(A.PRG) 05/03/2024 14:07:09 line : 20\n");
  app.getStackA09(all, 2, -1);
  EXPECT_EQ(S(all),
            "Called from B(A.PRG) 05/03/2024 14:07:09 line : 20\n"
            "Called from A(A.PRG) 05/03/2024 14:07:09 line : 10\n");
  loose.program = nullptr;
}

TEST_F(StackTest, TheErrorReportWaitsForInitialisationThenWritesItsBlocks) {
  app.serverName = "ENV";
  app.remark = "batch";
  Push(&user, 1);
  Push(&user, 8);
  tString out("keep"), copy("untouched");
  app.getStack(&out, &copy, 33.7, 0);
  EXPECT_EQ(S(out), "keep");
  EXPECT_EQ(S(copy), "untouched");

  app.initialised = 1;
  struct Case {
    int localFiles;
    const char* shown;
  } cases[] = {{0, "[localfiles: ]"}, {1, "[localfiles: ADSSERVER]"}, {4, "[localfiles: SQLITE]"},
               {9, "[localfiles: ]"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.localFiles);
    app.SetLocalFiles(c.localFiles);
    tString report, saved;
    app.getStack(&report, &saved, 33.7, 0);
    const std::string text = S(report);
    EXPECT_EQ(text.rfind(" on UF(A.PRG) 05/03/2024 14:07:09 line : 33\n\n[build: ", 0), 0u) << text;
    for (const char* block : {"]\n[environment: ENV]\n[thread: ", "[rivud: ]\n", "[remark: batch]\n",
                              "Called from UF(A.PRG) 05/03/2024 14:07:09 line : 8\n"})
      EXPECT_NE(text.find(block), std::string::npos) << block;
    EXPECT_NE(text.find(std::string(c.shown) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("[threadtype: "), std::string::npos);  // the base has no thread
    EXPECT_EQ(S(saved), text);
  }
}

TEST_F(StackTest, EnvironmentStackAndCallerTextsOfAnEmptyAndAFullStack) {
  app.serverName = "ENV";
  tString header, tail, called;
  app.GetEnvStack(header, 0);
  EXPECT_EQ(S(header).find("[thread: "), 0u);
  EXPECT_NE(S(header).find("]\n[environment: ENV]\n[remark: ]\n"), std::string::npos);
  app._GetEnvStack(tail, 5);
  app.GetCalledFrom(called, 10);
  EXPECT_EQ(S(tail), "");
  EXPECT_EQ(S(called), "");

  Push(&user, 1);
  Push(&user, 6);
  app.setRunningFnCall(&builtin, 9);
  tString env, from, fromAll;
  app._GetEnvStack(env, 0);
  EXPECT_EQ(S(env),
            "Called from UF(A.PRG) 05/03/2024 14:07:09 line : 9\n"
            "Called from UF(A.PRG) 05/03/2024 14:07:09 line : 6\n");
  app.GetCalledFrom(from, 0);
  EXPECT_EQ(S(from), "LEN() on UF(A.PRG) 05/03/2024 14:07:09 line : 9\n");
  app.GetCalledFrom(fromAll, 10);
  EXPECT_EQ(S(fromAll), S(from) + "Called from UF(A.PRG) 05/03/2024 14:07:09 line : 6\n");
  app.setRunningFnCall(nullptr, 0);
}

// ---- Stack lock and lock tracing -------------------------------------------------------

TEST_F(StackTest, TheStackLockRecordsItsOwner) {
  EXPECT_FALSE(app.isStackLocked());
  app.LockStack(nullptr);
  EXPECT_TRUE(app.isStackLocked());
  EXPECT_EQ(S(app.ownStackLocked()), "NULL");
  app.LockStack("SVEK_GETCLIENTWIDTH");
  EXPECT_EQ(S(app.ownStackLocked()), "SVEK_GETCLIENTWIDTH");
  app.UnlockStack();
  EXPECT_FALSE(app.isStackLocked());
  EXPECT_EQ(S(app.ownStackLocked()), "");
}

TEST_F(StackTest, LockTracingMatchesTrimmedUpperCasedNamesAgainstThePatterns) {
  app.traceLockAliases.AddString("CLI*");
  app.traceLockTables.AddString("SA?");
  struct Case {
    const char* alias;
    const char* table;
    bool traced;
  } cases[] = {
      {"  clients ", nullptr, true}, {"orders", nullptr, false}, {nullptr, "sa1", true},
      {"   ", "sa12", false},       {nullptr, nullptr, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.alias ? c.alias : "-") + "/" + (c.table ? c.table : "-"));
    EXPECT_EQ(app.isTraceLocks(c.alias, c.table), c.traced);
  }
  app.settings.traceLocks = 1;
  EXPECT_TRUE(app.isTraceLocks("orders", nullptr));
}

// ---- Endless recursion -----------------------------------------------------------------------

// A node that runs a test's code.
class Step : public tInstrVar {
 public:
  explicit Step(std::function<int(tLocalEnv*)> fn_) : fn(std::move(fn_)) {}
  int run(tLocalEnv* frame, tDebugger*) override { return fn(frame); }
  std::function<int(tLocalEnv*)> fn;
};

// The calls raise their own depth error past 200 frames; when the error
// handling lets the recursion go on, the stack itself stops it at 257.
TEST_F(StackTest, RecursionWhoseErrorsAreHandledStopsAtTheStacksLimit) {
  AnswerErrors(app);
  int deepest = 0;
  auto* f = new tInterFunction();
  f->fname = "DEEP";
  f->setFName(f->fname.Str());
  f->program = &program;
  auto* body = new tStatList(1u);
  f->body = body;
  body->Add(new Step([&](tLocalEnv* frame) {
    if (app.callStack->Count() > deepest) deepest = app.callStack->Count();
    std::unique_ptr<tInterFunctionCall> again(new tInterFunctionCall(3u, nullptr, nullptr, nullptr));
    again->SetFuncName("DEEP");
    return again->run(frame, nullptr);
  }));
  app.baseFrame.func(f, 255);
  {
    tInterFunctionCall call(1u, nullptr, new tStatList(1u), nullptr);
    call.SetFuncName("DEEP");
    call.run(&app.baseFrame, nullptr);
  }
  EXPECT_EQ(deepest, 257);
  EXPECT_EQ(app.lastError.severity, 3);
  EXPECT_EQ(app.lastError.genCode, 56);
  EXPECT_EQ(S(app.lastError.description).rfind("stack push overflow in file stack at line ", 0), 0u)
      << S(app.lastError.description);
  EXPECT_EQ(app.callStack->Count(), 0);
  EXPECT_EQ(f->runningCount, 0);
  app.baseFrame.unregister(f);
  delete f;
}

}  // namespace
