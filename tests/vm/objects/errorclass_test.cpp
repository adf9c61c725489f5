// The ErrorClass language class: its declaration, property access by
// number and by name, New, and the checked conversion of its objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib_base/platform.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/objects/errorclass.h"
#include "vm/objects/errorobj.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

namespace {

const char* const kNames[16] = {"args",     "canDefault", "canRetry", "canSubstitute", "cargo",    "description",
                                "filename", "genCode",    "operation", "osCode",       "severity", "subCode",
                                "subSystem", "tries",     "errorstack", "errorenv"};

class ErrorClassTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    cls = app.baseFrame.cls("ERRORCLASS", 1);
    ASSERT_NE(cls, nullptr);
  }

  // New with the given arguments; the object stays held by `holder`.
  tError* New(tStatList* args = nullptr) {
    cls->MethodCall(&app.baseFrame, nullptr, 0, args, &holder);
    return holder.currentLetter() == 'O' ? dynamic_cast<tError*>(holder.get_tClassInstance()) : nullptr;
  }
  char TypeOf(tClassInstance* object, int index, char start = '?') {
    char type = start;
    cls->GetValueType(object, index, type);
    return type;
  }
  static std::string Text(tInstrVar& value) { return value.currentLetter() == 'C' ? value.get_tString().Str() : "?"; }

  tPublicEnv app;
  tClassInterface* cls = nullptr;
  tInstrVar holder;
};

TEST_F(ErrorClassTest, DeclarationListsSixteenPropertiesByNumberAndNew) {
  EXPECT_NE(dynamic_cast<tErrorInterface*>(cls), nullptr);
  EXPECT_STREQ(cls->className.Str(), "ERRORCLASS");
  EXPECT_STREQ(cls->parentName.Str(), "TCLASSINSTANCE");
  EXPECT_TRUE(cls->native);
  ASSERT_EQ(cls->members.Count(), 16);
  for (int number = 1; number <= 16; ++number) {
    SCOPED_TRACE(kNames[number - 1]);
    tClassData* found = nullptr;
    for (int i = 0; i < cls->members.Count(); ++i)
      if (_stricmp(cls->members[i]->name.Str(), kNames[number - 1]) == 0) found = cls->members[i];
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->index, number);
    EXPECT_EQ(found->scope, 1);
  }
  ASSERT_EQ(cls->methods.Count(), 1);
  auto* method = dynamic_cast<tMethod*>(cls->methods[0]);
  ASSERT_NE(method, nullptr);
  EXPECT_STREQ(method->name(), "New");
  EXPECT_TRUE(method->isMethod());
}

TEST_F(ErrorClassTest, AFourGLApplicationDeclaresItToo) {
  tPublicEnv fourGL(0, tPublicEnv::e4GL);
  EXPECT_NE(dynamic_cast<tErrorInterface*>(fourGL.baseFrame.cls("ERRORCLASS", 1)), nullptr);
}

TEST_F(ErrorClassTest, NewWithoutArgumentsReadsUndefinedExceptErrorEnv) {
  tError* error = New();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->getErrorSourceLine(), 0);
  for (int number = 1; number <= 16; ++number) {
    SCOPED_TRACE(kNames[number - 1]);
    EXPECT_EQ(TypeOf(error, number), number == 16 ? 'C' : 'U');
  }
  // Without an application the environment text is empty.
  tInstrVar env;
  cls->GetProperty(error, 16, &env);
  EXPECT_EQ(Text(env), "");
}

TEST_F(ErrorClassTest, NewTakesGenCodeAndDescriptionAsGiven) {
  tStatList args;
  auto* code = new tInstrVar();
  *code = 42.0;
  auto* text = new tInstrVar();
  *text = tString("disk full");
  args.Add(code);
  args.Add(text);
  tError* error = New(&args);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->getErrorGenCode(), 42);
  EXPECT_EQ(std::string(error->getErrorDescription().Str()), "disk full");
  EXPECT_EQ(TypeOf(error, 8), 'N');
  EXPECT_EQ(TypeOf(error, 6), 'C');
  EXPECT_EQ(TypeOf(error, 11), 'U');
  // Each New is a new object; the arguments stay the caller's.
  tInstrVar first;
  first.assign(holder);
  tError* second = New(&args);
  EXPECT_NE(second, first.get_tClassInstance());
  EXPECT_EQ(code->get_vekdouble(), 42);
}

TEST_F(ErrorClassTest, EveryPropertyKeepsTheValueWritten) {
  tError* error = New();
  ASSERT_NE(error, nullptr);
  for (int number = 1; number <= 15; ++number) {
    tInstrVar value;
    value = tString(kNames[number - 1]);
    cls->SetProperty(error, number, &value);
  }
  for (int number = 1; number <= 15; ++number) {
    SCOPED_TRACE(kNames[number - 1]);
    tInstrVar out;
    cls->GetProperty(error, number, &out);
    EXPECT_EQ(Text(out), kNames[number - 1]);
    EXPECT_EQ(TypeOf(error, number), 'C');
  }
  // The read is a copy: changing it leaves the property alone.
  tInstrVar out;
  cls->GetProperty(error, 6, &out);
  out = 7.0;
  tInstrVar again;
  cls->GetProperty(error, 6, &again);
  EXPECT_EQ(Text(again), "description");
}

TEST_F(ErrorClassTest, UnknownNumbersChangeNothing) {
  tError* error = New();
  ASSERT_NE(error, nullptr);
  for (int number : {0, 17, -1}) {
    SCOPED_TRACE(number);
    tInstrVar value;
    value = 5.0;
    cls->SetProperty(error, number, &value);
    tInstrVar out;
    out = tString("kept");
    cls->GetProperty(error, number, &out);
    EXPECT_EQ(Text(out), "kept");
    EXPECT_EQ(TypeOf(error, number, 'X'), 'X');
  }
  EXPECT_EQ(TypeOf(nullptr, 1, 'X'), 'X');
  for (int number = 1; number <= 15; ++number) EXPECT_EQ(TypeOf(error, number), 'U');
}

TEST_F(ErrorClassTest, ErrorEnvIsRebuiltOnEveryRead) {
  tError* error = app.getErroClass();
  app.fillErrorClasss(2, 45, "broken", 12, "BASE", "DIVIDE", "", 3, 0);
  ASSERT_EQ(error->getPublicEnv(), &app);
  tInstrVar written;
  written = tString("mine");
  cls->SetProperty(error, 16, &written);
  tInstrVar first;
  cls->GetProperty(error, 16, &first);
  const std::string before = Text(first);
  EXPECT_NE(before.find("Publicas"), std::string::npos);
  EXPECT_EQ(before.find("mine"), std::string::npos);
  // A new public variable shows in the next read.
  tNamedVar* var = app.baseFrame.VarList()->getVar("ZEBRAVAR", 10, &app.baseFrame, 1);
  ASSERT_NE(var, nullptr);
  *var = 1.0;
  tInstrVar second;
  cls->GetProperty(error, 16, &second);
  EXPECT_NE(Text(second), before);
  EXPECT_NE(Text(second).find("ZEBRAVAR"), std::string::npos);
  EXPECT_EQ(Text(*error->Property(tError::kErrorEnv)), Text(second));
}

TEST_F(ErrorClassTest, TheApplicationsErrorObjectIsReadableByName) {
  app.fillErrorClasss(2, 45, "broken", 12, "BASE", "DIVIDE", "", 3, 0);
  tError* error = app.getErroClass();
  const struct {
    const char* name;
    const char* text;
    double number;
  } table[] = {{"DESCRIPTION", "broken", 0}, {"subsystem", "BASE", 0}, {"Operation", "DIVIDE", 0},
               {"GENCODE", nullptr, 45},     {"severity", nullptr, 2}, {"SUBCODE", nullptr, 3}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    tInstrVar value;
    error->GetProperty(row.name, &app.baseFrame, &value, nullptr, 1);
    if (row.text)
      EXPECT_EQ(Text(value), row.text);
    else
      EXPECT_EQ(value.get_vekdouble(), row.number);
  }
}

TEST_F(ErrorClassTest, AnObjectOfAnotherClassIsAnEngineFault) {
  tClassInstance other(app.baseFrame.cls("THASHMAP", 1), &app);
  std::unique_ptr<tAssertException> failure = CatchAssert([&] {
    tInstrVar out;
    cls->GetProperty(&other, 6, &out);
  });
  ASSERT_NE(failure, nullptr);
  EXPECT_STREQ(failure->message, "Invalid class type passed to method or property! ( ERRORCLASS -> THASHMAP )");
  EXPECT_STREQ(failure->file, "errorclass");
  for (auto call : {+[](tClassInterface* c, tClassInstance* o) {
                      tInstrVar v;
                      c->SetProperty(o, 1, &v);
                    },
                    +[](tClassInterface* c, tClassInstance* o) {
                      char t = 0;
                      c->GetValueType(o, 1, t);
                    }})
    EXPECT_NE(CatchAssert([&] { call(cls, &other); }), nullptr);
}

TEST_F(ErrorClassTest, AClassDerivedFromErrorClassPassesTheCheck) {
  // A program's class FROM ErrorClass: its objects are of the class, but
  // carry no error slots, so access leaves the target alone.
  auto* derived = new tClassInterface("MyError", "ErrorClass", 0, nullptr, 0, nullptr, nullptr);
  app.baseFrame.cls(derived);
  tClassInstance object(derived, &app);
  tInstrVar out;
  out = tString("kept");
  EXPECT_EQ(CatchAssert([&] { cls->GetProperty(&object, 6, &out); }), nullptr);
  EXPECT_EQ(Text(out), "kept");
}

}  // namespace
