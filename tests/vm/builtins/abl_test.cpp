// What the ABL dialect asks of the engine: the MEMPTR buffer, the HaltAbl,
// AblRecoverableException and AblAvailable built-ins, and the NO-ERROR
// statement's mode around its statement.
#include "vm/builtins/ablfuncs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "error_answer.h"
#include "known_functions.h"
#include "lib_base/quitexception.h"
#include "test_hooks.h"
#include "vm/nodes/assign.h"
#include "vm/server/builtinreg.h"
#include "vm/values/codeblock.h"
#include "vm/objects/errorobj.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macro.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/env/sqlca.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/throw.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

using M = tMemPtrInt;

// An argument of a call: a number, a text, or nil (as the signature check
// pads a left-out optional argument).
struct Nil {};
using ArgValue = std::variant<double, std::string, Nil>;

tInstrVar* Value(const ArgValue& a) {
  auto* value = new tInstrVar();
  if (const double* n = std::get_if<double>(&a)) *value = *n;
  if (const std::string* s = std::get_if<std::string>(&a)) *value = tString(s->data(), 0, s->size());
  return value;
}

// What a value holds, as text: "N:<number>", "C:<bytes>", "U" and so on.
std::string Shown(tInstrVar& value) {
  switch (value.currentLetter()) {
    case 'N': {
      tString text;
      text.sprintf("N:%.0f", value.get_vekdouble());
      return text.Str();
    }
    case 'C': {
      const tString text = value.get_tString();
      return "C:" + std::string(text.Str(), static_cast<size_t>(text.Len()));
    }
    default:
      return std::string(1, value.currentLetter());
  }
}

class MemPtrTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    cls = app.baseFrame.cls("MEMPTR", 1);
    ASSERT_NE(cls, nullptr);
    tInstrVar made;
    cls->MethodCall(&app.baseFrame, nullptr, M::mNew, nullptr, &made);
    object = dynamic_cast<tMemPtrClass*>(made.get_tClassInstance());
    ASSERT_NE(object, nullptr);
    holder.assignObj(object);
  }

  struct Call {
    int method;
    std::vector<ArgValue> args;
  };
  std::string Run(const Call& call) {
    tStatList args;
    for (const ArgValue& a : call.args) args.Add(Value(a));
    tInstrVar result;
    cls->MethodCall(&app.baseFrame, object, call.method, &args, &result);
    return Shown(result);
  }

  tPublicEnv app;
  tClassInterface* cls = nullptr;
  tMemPtrClass* object = nullptr;
  tInstrVar holder;
};

TEST_F(MemPtrTest, NewMakesAnObjectOfTheApplicationsClass) {
  EXPECT_EQ(object->BoundClass(), cls);
  EXPECT_STREQ(object->ClassName(), "MEMPTR");
  EXPECT_EQ(Run({M::mGetSize, {}}), "N:0");
  EXPECT_EQ(Run({M::mToString, {}}), "C:");
  EXPECT_EQ(Run({M::mGetByteOrder, {0.0}}), "N:1");
}

TEST_F(MemPtrTest, MethodsReadAndWriteTheBuffer) {
  const std::string zero2("\0\0", 2);
  struct Case {
    const char* name;
    std::vector<Call> steps;  // the last step's result is checked
    std::string expected;
  };
  const Case cases[] = {
      {"short little-endian, low byte", {{M::mSetSize, {4.0}}, {M::mPutShort, {258.0, 1.0}}, {M::mGetByte, {1.0}}}, "N:2"},
      {"short little-endian, high byte", {{M::mSetSize, {4.0}}, {M::mPutShort, {258.0, 1.0}}, {M::mGetByte, {2.0}}}, "N:1"},
      {"short big-endian, high byte first",
       {{M::mSetSize, {4.0}}, {M::mSetByteOrder, {2.0}}, {M::mPutShort, {258.0, 1.0}}, {M::mGetByte, {1.0}}},
       "N:1"},
      {"short big-endian, low byte second",
       {{M::mSetSize, {4.0}}, {M::mSetByteOrder, {2.0}}, {M::mPutShort, {258.0, 1.0}}, {M::mGetByte, {2.0}}},
       "N:2"},
      {"byte order 2 reads back", {{M::mSetByteOrder, {2.0}}, {M::mGetByteOrder, {0.0}}}, "N:2"},
      {"any other order is little-endian", {{M::mSetByteOrder, {2.0}}, {M::mSetByteOrder, {3.0}}, {M::mGetByteOrder, {0.0}}},
       "N:1"},
      {"two 255 bytes are short -1", {{M::mPutByte, {255.0, 1.0}}, {M::mPutByte, {255.0, 2.0}}, {M::mGetShort, {1.0}}},
       "N:-1"},
      {"two 255 bytes unsigned", {{M::mPutByte, {255.0, 1.0}}, {M::mPutByte, {255.0, 2.0}}, {M::mGetBytes, {1.0, 2.0}}},
       "N:65535"},
      {"four 255 bytes are a signed 32-bit -1",
       {{M::mPutByte, {255.0, 1.0}},
        {M::mPutByte, {255.0, 2.0}},
        {M::mPutByte, {255.0, 3.0}},
        {M::mPutByte, {255.0, 4.0}},
        {M::mGetBytes, {1.0, 4.0}}},
       "N:-1"},
      {"no bytes read 0", {{M::mPutByte, {9.0, 1.0}}, {M::mGetBytes, {1.0, 0.0}}}, "N:0"},
      {"past four bytes only the four lowest positions stay",
       {{M::mPutInt64, {6618611909121.0, 1.0}}, {M::mGetBytes, {1.0, 6.0}}},
       "N:" + std::to_string(0x04030201)},
      {"Get_Bytes ignores the byte order",
       {{M::mSetByteOrder, {2.0}}, {M::mPutByte, {1.0, 1.0}}, {M::mPutByte, {2.0, 2.0}}, {M::mGetBytes, {1.0, 2.0}}},
       "N:513"},
      {"Put_Byte keeps the low 8 bits", {{M::mPutByte, {258.0, 1.0}}, {M::mGetByte, {1.0}}}, "N:2"},
      {"int64 round trip", {{M::mPutInt64, {-5.0, 1.0, 0.0}}, {M::mGetInt64, {1.0}}}, "N:-5"},
      {"int64 little-endian low byte first", {{M::mPutInt64, {-5.0, 1.0, 0.0}}, {M::mGetByte, {1.0}}}, "N:251"},
      {"int64 big-endian low byte last",
       {{M::mSetByteOrder, {2.0}}, {M::mPutInt64, {-5.0, 1.0, 0.0}}, {M::mGetByte, {8.0}}},
       "N:251"},
      {"text of the recorded size", {{M::mSetSize, {3.0}}, {M::mPutString, {std::string("abc"), 1.0, 0.0}}, {M::mToString, {}}},
       "C:abc"},
      {"the terminator does not change the size",
       {{M::mSetSize, {3.0}}, {M::mPutString, {std::string("abc"), 1.0, 0.0}}, {M::mGetSize, {}}},
       "N:3"},
      {"the terminator lies past the size",
       {{M::mSetSize, {3.0}}, {M::mPutString, {std::string("abc"), 1.0, 0.0}}, {M::mGetByte, {4.0}}},
       "N:0"},
      {"a text from a position", {{M::mPutString, {std::string("abc"), 1.0, 0.0}}, {M::mGetString, {2.0}}}, "C:bc"},
      {"toString keeps zero bytes", {{M::mSetSize, {2.0}}, {M::mToString, {}}}, "C:" + zero2},
      {"bytes a resize adds read as zero",
       {{M::mSetSize, {4.0}}, {M::mPutByte, {9.0, 3.0}}, {M::mSetSize, {1.0}}, {M::mSetSize, {4.0}}, {M::mGetByte, {3.0}}},
       "N:0"},
      {"positions are truncated", {{M::mPutByte, {7.0, 2.9}}, {M::mGetByte, {2.2}}}, "N:7"},
      // Positions below 1 write nothing and read 0.
      {"Put_Byte at 0", {{M::mSetSize, {2.0}}, {M::mPutByte, {7.0, 0.0}}, {M::mGetBytes, {1.0, 2.0}}}, "N:0"},
      {"Put_Short at -3", {{M::mSetSize, {2.0}}, {M::mPutShort, {7.0, -3.0}}, {M::mGetBytes, {1.0, 2.0}}}, "N:0"},
      {"Put_String at 0 leaves the data", {{M::mPutString, {std::string("abc"), 0.0, 0.0}}, {M::mToString, {}}}, "C:"},
      {"Put_Int64 at 0 does not grow the buffer",
       {{M::mPutInt64, {1.0, 0.0, 0.0}}, {M::mSetSize, {0.0}}, {M::mGetByte, {1.0}}},
       "N:0"},
      {"Get_Byte at 0", {{M::mPutByte, {9.0, 1.0}}, {M::mGetByte, {0.0}}}, "N:0"},
      {"Get_Short at 0", {{M::mPutByte, {9.0, 1.0}}, {M::mGetShort, {0.0}}}, "N:0"},
      {"Get_Int64 at -1", {{M::mPutByte, {9.0, 1.0}}, {M::mGetInt64, {-1.0}}}, "N:0"},
      {"Get_String at 0", {{M::mPutString, {std::string("abc"), 1.0, 0.0}}, {M::mGetString, {0.0}}}, "C:"},
      {"Get_Bytes at 0", {{M::mPutByte, {9.0, 1.0}}, {M::mGetBytes, {0.0, 2.0}}}, "N:0"},
      // Reads past the data give 0.
      {"Get_Byte past the data", {{M::mSetSize, {2.0}}, {M::mGetByte, {100.0}}}, "N:0"},
      {"Get_Int64 half past the data", {{M::mSetSize, {2.0}}, {M::mPutByte, {5.0, 2.0}}, {M::mGetInt64, {2.0}}}, "N:5"},
      {"Get_String past the data", {{M::mSetSize, {2.0}}, {M::mGetString, {50.0}}}, "C:"},
      {"Get_Bytes past the data", {{M::mSetSize, {2.0}}, {M::mGetBytes, {2.0, 4.0}}}, "N:0"},
      // A missing second argument does nothing.
      {"Put_Byte without position", {{M::mSetSize, {1.0}}, {M::mPutByte, {7.0}}, {M::mGetByte, {1.0}}}, "N:0"},
      {"Put_Short without position", {{M::mSetSize, {2.0}}, {M::mPutShort, {7.0}}, {M::mGetShort, {1.0}}}, "N:0"},
      {"Get_Bytes without count", {{M::mPutByte, {9.0, 1.0}}, {M::mGetBytes, {1.0}}}, "N:0"},
      {"a nil position", {{M::mSetSize, {1.0}}, {M::mPutByte, {7.0, Nil{}}}, {M::mGetByte, {1.0}}}, "N:0"},
      // A first argument of the wrong type does nothing.
      {"Put_Byte of a text", {{M::mSetSize, {1.0}}, {M::mPutByte, {std::string("x"), 1.0}}, {M::mGetByte, {1.0}}}, "N:0"},
      {"Get_Byte of a text leaves the result", {{M::mPutByte, {9.0, 1.0}}, {M::mGetByte, {std::string("1")}}}, "U"},
      {"Put_String of a number", {{M::mPutString, {5.0, 1.0, 0.0}}, {M::mGetString, {1.0}}}, "C:"},
      {"Set_Size of nil records 0", {{M::mSetSize, {7.0}}, {M::mSetSize, {Nil{}}}, {M::mGetSize, {}}}, "N:0"},
      {"a negative size is recorded", {{M::mSetSize, {-1.0}}, {M::mGetSize, {}}}, "N:-1"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string last;
    for (const Call& step : c.steps) last = Run(step);
    EXPECT_EQ(last, c.expected) << c.name;
  }
}

TEST_F(MemPtrTest, ANegativeSizeLeavesTheBufferAndCannotBeShown) {
  Run({M::mSetSize, {2.0}});
  Run({M::mSetSize, {-1.0}});
  EXPECT_EQ(object->memBuffer->DataLength(), 2u);
  EXPECT_NE(AssertText([&] { Run({M::mToString, {}}); }), "");
}

// ---- Built-ins --------------------------------------------------------------------------------

tStatList* Args(std::vector<ArgValue> values) {
  auto* list = new tStatList(1u);
  for (const ArgValue& a : values) list->Add(Value(a));
  return list;
}

TEST(AblBuiltinsTest, TheMiscellaneousFamilyRegistersThem) {
  tIntFunctionList* saved = glbIntFuncLst;
  {
    tIntFunctionList list(8);
    glbIntFuncLst = &list;
    glbAddMiscFunctions(0x500);
    const struct {
      const char* name;
      int id;
    } expected[] = {{"HaltAbl", 0x5C7}, {"AblRecoverableException", 0x5C8}, {"AblAvailable", 0x5C9}};
    for (const auto& e : expected) {
      tFunction* f = list.Find(e.name);
      ASSERT_NE(f, nullptr) << e.name;
      EXPECT_EQ(f->Id(), e.id) << e.name;
    }
    EXPECT_STREQ(list.Find("HaltAbl")->Signature(), "CONO");
    EXPECT_STREQ(list.Find("AblRecoverableException")->Signature(), "CONO");
    const std::string available = list.Find("AblAvailable")->Signature();
    EXPECT_EQ(available.size(), 56u);
    EXPECT_EQ(available.substr(0, 4), "JOJ*");
    glbIntFuncLst = saved;
  }
}

TEST(AblBuiltinsTest, HaltAblEndsWithTheMessageOrItsOwn) {
  const struct {
    std::vector<ArgValue> args;
    const char* message;
  } cases[] = {
      {{}, "halt abl"},
      {{Nil{}}, "halt abl"},
      {{std::string("stop")}, "stop"},
      {{5.0}, "halt abl"},
  };
  tPublicEnv app;
  for (const auto& c : cases) {
    std::unique_ptr<tStatList> args(Args(c.args));
    tInstrVar result;
    EXPECT_EQ(AssertText([&] { tHaltAbl::staticExecute(&app, &app.baseFrame, args.get(), &result); }), c.message);
  }
}

TEST(AblBuiltinsTest, AblRecoverableExceptionRaisesTenThousandPlusTheNumber) {
  const struct {
    std::vector<ArgValue> args;
    double code;
    const char* description;
  } cases[] = {
      {{std::string("boom"), 7.0}, 10007, "boom"},
      {{Nil{}, Nil{}}, 10000, ""},
      {{3.0, 2.5}, 10002.5, ""},
  };
  tPublicEnv app;
  ++app.getCountRtError();
  for (const auto& c : cases) {
    std::unique_ptr<tStatList> args(Args(c.args));
    tInstrVar result;
    try {
      tAblRecoverableException::staticExecute(&app, &app.baseFrame, args.get(), &result);
      ADD_FAILURE() << "no error raised";
    } catch (tRtException* e) {
      std::unique_ptr<tRtException> held(e);
      EXPECT_EQ(e->kind, 2);
      EXPECT_DOUBLE_EQ(e->code, c.code);
      EXPECT_STREQ(e->message.Str(), c.description);
    }
  }
  --app.getCountRtError();
}

TEST(AblBuiltinsTest, AblAvailableAsksTheLastStatementAfterTouchingEachBuffer) {
  tPublicEnv app;
  auto* record = new tHashMap(&app.baseFrame);
  tInstrVar buffer;
  buffer = record;
  const struct {
    const char* name;
    bool withBuffer;
    long sqlcode;
    bool expected;
  } cases[] = {
      {"no buffer", false, 0, false},
      {"a row found", true, 0, true},
      {"no row found", true, 100, false},
      {"another code", true, -201, true},
  };
  for (const auto& c : cases) {
    SQLCA().sqlcode = c.sqlcode;
    tStatList args(1u);
    auto* number = new tInstrVar();
    *number = 1.0;
    args.Add(number);
    if (c.withBuffer) {
      auto* passed = new tInstrVar();
      passed->assign(buffer);
      args.Add(passed);
    }
    tInstrVar result;
    tAblAvailable::staticExecute(&app, &app.baseFrame, &args, &result);
    EXPECT_EQ(result.Type(), 'L') << c.name;
    EXPECT_EQ(static_cast<unsigned char>(result) != 0, c.expected) << c.name;
  }
  SQLCA().sqlcode = 0;
  EXPECT_TRUE(record->FindProperty(tString("AVAILABLE")));
}

// ---- NO-ERROR ---------------------------------------------------------------------------------

// A node that runs a test's code.
class Step : public tInstrVar {
 public:
  using Fn = std::function<void(tLocalEnv*, Step&)>;
  explicit Step(Fn fn_) : fn(std::move(fn_)) {}
  int run(tLocalEnv* frame, tDebugger*) override {
    fn(frame, *this);
    return 0;
  }
  Fn fn;
};

class NoErrorTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    app.setCurrentEnv(&app.baseFrame);
    debugger = &AnswerErrors(app);
    // The library's status clearing, as the compiled text would run it.
    tMacroEle* entry = app.getMacroArray().getMacroArrayBufferRef(tString("({ || abl.ClearErrorStatus() })"));
    entry->tree = new Step([this](tLocalEnv* frame, Step& self) {
      std::unique_ptr<tCodeBlock> block(MakeBlock(
          [this](tArray<tInstrVar>*, tInstrVar&) { ran.push_back(app.GetNoError() ? "clear:on" : "clear:off"); },
          frame));
      self.setCB(block.get());
      block->cbUnlink();
    });
  }
  void TearDown() override {
    StopAnsweringErrors(app);
    for (auto& f : functions) app.baseFrame.unregister(f.get());
  }

  // A statement that notes the mode and raises an error.
  Step* Failing() {
    return new Step([this](tLocalEnv* frame, Step&) {
      ran.push_back(app.GetNoError() ? "stmt:on" : "stmt:off");
      frame->RecoverableException(2, 33, "bad", 3, "", "", "", 0, 0);
    });
  }

  // The library's "ABL.getNoErrorABL(e)", noting the error's description.
  void DefineHandler() {
    app.rpoManager = new KnownFunctions({"ABL.getNoErrorABL"}, "ABL.PRG");
    auto* f = new tInterFunction();
    f->fname = "ABL.getNoErrorABL";
    f->setFName(f->fname.Str());
    f->program = &program;
    f->Add(new tParmDefDet("E", 'O', nullptr));
    auto* body = new tStatList(1u);
    body->Add(new Step([this](tLocalEnv* frame, Step&) {
      tNamedVar* e = frame->VarList()->getVar("E", 10, frame, 1);
      auto* error = e ? dynamic_cast<tError*>(e->get_tClassInstance()) : nullptr;
      ran.push_back(std::string("handler:") + (error ? error->getErrorDescription().Str() : "?"));
    }));
    f->body = body;
    app.baseFrame.func(f, 255);
    functions.emplace_back(f);
  }

  tPublicEnv app;
  tProgram program{&app};
  AnsweringDebugger* debugger = nullptr;
  std::vector<std::string> ran;
  std::vector<std::unique_ptr<tInterFunction>> functions;
};

TEST_F(NoErrorTest, WithoutTheHandlerTheErrorTakesItsOrdinaryRoad) {
  tNoErrorStmt node(1u);
  node.setBlock(Failing());
  EXPECT_EQ(node.run(&app.baseFrame, nullptr), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"clear:on", "stmt:on"}));
  EXPECT_FALSE(app.GetNoError());
  EXPECT_EQ(debugger->errors, 1);
  EXPECT_STREQ(app.getErroClass()->getErrorDescription().Str(), "bad");
}

TEST_F(NoErrorTest, TheHandlerTakesTheErrorInsteadOfTheOrdinaryRoad) {
  // Without a debugger to answer it, the ordinary road ends the application.
  StopAnsweringErrors(app);
  {
    tNoErrorStmt node(1u);
    node.setBlock(Failing());
    EXPECT_THROW(
        try { node.run(&app.baseFrame, nullptr); } catch (tQuitException* e) {
          delete e;
          throw 1;
        },
        int);
    EXPECT_FALSE(app.GetNoError());
  }
  ran.clear();
  app.quitting = 0;
  app.processingError = 0;
  DefineHandler();
  tNoErrorStmt node(1u);
  node.setBlock(Failing());
  EXPECT_EQ(node.run(&app.baseFrame, nullptr), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"clear:on", "stmt:on", "handler:bad"}));
  EXPECT_FALSE(app.GetNoError());
}

TEST_F(NoErrorTest, TheModeEndsWhenTheStatementThrows) {
  const std::function<void()> throwers[] = {
      [] { throw new tNorelThrow(3); },
      [] { DoAssert("test", 1, "gone", 0); },
  };
  for (const auto& thrower : throwers) {
    tNoErrorStmt node(1u);
    node.setBlock(new Step([&](tLocalEnv*, Step&) { thrower(); }));
    try {
      node.run(&app.baseFrame, nullptr);
      ADD_FAILURE() << "nothing thrown";
    } catch (tNorelThrow* e) {
      delete e;
    } catch (tAssertException* e) {
      delete e;
    }
    EXPECT_FALSE(app.GetNoError());
  }
}

TEST_F(NoErrorTest, AnAssignmentKeepsItsTargetsValueFromBefore) {
  auto* target = new Step([](tLocalEnv*, Step& self) {
    if (self.currentLetter() == 'U') static_cast<tInstrVar&>(self) = 5.0;
  });
  auto* value = new tInstrVar();
  *value = 6.0;
  auto* assignment = new tAssign(target);
  assignment->value = value;
  assignment->hasValue = 1;
  tNoErrorStmt node(1u);
  node.setBlock(assignment);
  node.run(&app.baseFrame, nullptr);
  EXPECT_EQ(Shown(app.savedValue), "N:5");
  EXPECT_EQ(Shown(*target), "N:6");
}

TEST_F(NoErrorTest, WithoutStatementOnlyTheStatusIsCleared) {
  tNoErrorStmt node(1u);
  EXPECT_EQ(node.run(&app.baseFrame, nullptr), 0);
  EXPECT_EQ(ran, std::vector<std::string>{"clear:on"});
  EXPECT_FALSE(app.GetNoError());
}

}  // namespace
