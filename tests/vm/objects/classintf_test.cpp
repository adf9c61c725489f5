#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stream_fixtures.h"
#include "test_hooks.h"
#include "vm/builtins/ablfuncs.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/codeblockref.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace {

class ClassRecordTest : public HookedTest {};

std::unique_ptr<tAutoArray<tAnnotationRT>> Notes(std::initializer_list<const char*> names) {
  auto notes = std::make_unique<tAutoArray<tAnnotationRT>>();
  for (const char* name : names) notes->Add(new tAnnotationRT(name));
  return notes;
}

TEST_F(ClassRecordTest, MembersAreNamedHashedAndTyped) {
  tInstrVar text;
  text = tString("start");
  tInstrVar number;
  number = 5.0;
  tConst initializer(1u, eConstNumber, "5");
  auto notes = Notes({"first", "second"});
  {
    tClassData member(3, "nAmount", 'N', 4, &number, &initializer, notes.get());
    EXPECT_STREQ(member.name.Str(), "NAMOUNT");
    EXPECT_EQ(member.getHash(), static_cast<unsigned>(tVariableList::hashfunc("NAMOUNT")));
    EXPECT_EQ(member.index, 3);
    EXPECT_EQ(member.scope, 4);
    EXPECT_EQ(member.typeLetter, 'N');
    EXPECT_EQ(member.initialValue.Type(), 'U');  // only a text is kept
    EXPECT_EQ(member.initializer, &initializer);
    EXPECT_EQ(member.contentType, 0);
    EXPECT_EQ(member.contentInfo, nullptr);
    EXPECT_EQ(notes->Count(), 0);
    ASSERT_EQ(member.annotations.Count(), 2);
    EXPECT_STREQ(member.annotations[0]->name.Str(), "first");
    EXPECT_STREQ(member.annotations[1]->name.Str(), "second");
  }
  // The initializer is the caller's: it outlives the member.
  EXPECT_DOUBLE_EQ(initializer.get_vekdouble(), 5);

  tClassData named(0, "x", "Point", 'O', 8, &text, nullptr, 0, 0, 0, nullptr);
  EXPECT_STREQ(named.typeName.Str(), "POINT");
  EXPECT_STREQ(named.initialValue.get_tString().Str(), "start");
}

TEST_F(ClassRecordTest, SizesGoToTheDescriptorExceptForDatesAndIntervals) {
  for (unsigned char type : {7, 8, 13}) {
    SCOPED_TRACE(type);
    std::unique_ptr<rContentTypeAbs> own(rContentTypeFactory::CreateContentFor(type));
    tClassData member(0, "d", nullptr, 'D', 0, nullptr, nullptr, type, 30, 2, nullptr);
    ASSERT_NE(member.contentInfo, nullptr);
    EXPECT_EQ(member.contentInfo->length, own->length);
    EXPECT_EQ(member.contentInfo->precision, own->precision);
  }
  tClassData sized(0, "c", nullptr, 'C', 0, nullptr, nullptr, 11, 30, 2, nullptr);
  ASSERT_NE(sized.contentInfo, nullptr);
  EXPECT_EQ(sized.contentInfo->length, 30);
  EXPECT_EQ(sized.contentInfo->precision, 2);
}

TEST_F(ClassRecordTest, AnEqualNameGoesInFrontOfTheListedOne) {
  tClassDataList list;
  auto add = [&](const char* name) {
    auto* member = new tClassData(0, name, 'U', 0, nullptr, nullptr, nullptr);
    return std::make_pair(list.Add(member), member);
  };
  EXPECT_EQ(add("m").first, 0);
  EXPECT_EQ(add("c").first, 0);
  EXPECT_EQ(add("x").first, 2);
  auto first = list[1];
  auto second = add("M");
  EXPECT_EQ(second.first, 1);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[1], second.second);
  EXPECT_EQ(list[2], first);
}

TEST_F(ClassRecordTest, ASecondClassOfOneNameGivesTheFirst) {
  tClassInterfaceList classes;
  EXPECT_EQ(classes.Add(nullptr), nullptr);
  auto* point = new tClassInterface("point", nullptr, 0, nullptr, 0, nullptr, nullptr);
  auto* alpha = new tClassInterface("alpha", nullptr, 0, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(classes.Add(point), point);
  EXPECT_EQ(classes.Add(alpha), alpha);
  EXPECT_EQ(classes[0], alpha);
  std::unique_ptr<tClassInterface> again(new tClassInterface("POINT", nullptr, 0, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(classes.Add(again.get()), point);
  EXPECT_EQ(classes.Count(), 2);
}

// A stored program naming one class twice keeps the first.
TEST_F(ClassRecordTest, AProgramReadKeepsTheFirstOfTwoClassesOfOneName) {
  tProgram program;
  program.staticEnv()->ClassList().tAutoArray<tClassInterface>::Add(
      new tClassInterface("C", "A", 0, nullptr, 0, nullptr, nullptr));
  program.staticEnv()->ClassList().tAutoArray<tClassInterface>::Add(
      new tClassInterface("C", "B", 0, nullptr, 0, nullptr, nullptr));
  tPublicEnv env;
  auto back = ReadBack(Record(program), &env);
  auto* read = dynamic_cast<tProgram*>(back.get());
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->staticEnv()->ClassList().Count(), 1);
  EXPECT_STREQ(read->staticEnv()->ClassList()[0]->parentName.Str(), "A");
  EXPECT_EQ(env.ClassList().Count(), 1);
}

TEST_F(ClassRecordTest, MethodKinds) {
  struct Case {
    int kind;
    bool method, constructor, destructor;
  };
  for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true}}) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<tMethod> m(new tMethod("New", "CRNO", 7, c.kind));
    EXPECT_EQ(m->isMethod(), c.method);
    EXPECT_EQ(m->isClassConstr(), c.constructor);
    EXPECT_EQ(m->isClassDestruc(), c.destructor);
    EXPECT_STREQ(m->name(), "New");
    EXPECT_EQ(m->name(), GlobalSymTab().getSymTabRef("New", 0));
    EXPECT_EQ(m->Id(), 7);
    EXPECT_STREQ(m->Signature(), "CRNO");
    EXPECT_EQ(m->callKind, eQBCallBuiltin);
  }
}

// ---- Class-level allocation ----------------------------------------------------------------

struct Allocator {
  const char* name;
  void* (*allocate)(size_t);
  void (*release)(void*);
};

#define ALLOCATOR(C) \
  Allocator { #C, [](size_t n) { return C::operator new(n); }, [](void* p) { C::operator delete(p); } }

TEST(ClassAllocTest, EveryTableClassStartsZeroed) {
  const Allocator allocators[] = {
      ALLOCATOR(tNoErrorStmt),     ALLOCATOR(tCreateArray),       ALLOCATOR(tUniArrayElement),
      ALLOCATOR(tUniConstArrayElement), ALLOCATOR(tAssignList),   ALLOCATOR(tCatch),
      ALLOCATOR(tRecover),         ALLOCATOR(tTryCatch),          ALLOCATOR(tBreak),
      ALLOCATOR(tCaseSimple),      ALLOCATOR(tExit),              ALLOCATOR(tExitForeach),
      ALLOCATOR(tForStmt),         ALLOCATOR(tLoop),              ALLOCATOR(tLoopForeach),
      ALLOCATOR(tReturn),          ALLOCATOR(tCodeBlockInstr),    ALLOCATOR(tFunctionCall),
      ALLOCATOR(tConstRef),        ALLOCATOR(tIdentifierTyped),   ALLOCATOR(tIdentList),
      ALLOCATOR(tCompMacroLeft),   ALLOCATOR(tMacroFunctionCall), ALLOCATOR(tCreateJsonElement),
      ALLOCATOR(tCreateJsonObj),   ALLOCATOR(tFindObject),        ALLOCATOR(tMethod),
      ALLOCATOR(tIncr),            ALLOCATOR(tUnary),             ALLOCATOR(tOneParmInstr),
      ALLOCATOR(tCreateVar),       ALLOCATOR(tMemVar),            ALLOCATOR(tVarRefIdConst),
  };
  for (const Allocator& a : allocators) {
    SCOPED_TRACE(a.name);
    auto* block = static_cast<unsigned char*>(a.allocate(512));
    ASSERT_NE(block, nullptr);
    bool zero = true;
    for (int i = 0; i < 512; ++i) zero = zero && block[i] == 0;
    EXPECT_TRUE(zero);
    a.release(block);
  }
}

TEST(ClassAllocTest, AFailureNamesTheSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stops on an impossible size";
#else
  const size_t huge = (static_cast<size_t>(1) << 62) | 4096;
  auto e = CatchAssert([&] { tMethod::operator new(huge); });
  ASSERT_NE(e, nullptr);
  // The message's format prints the size as a 32-bit unsigned number.
  EXPECT_STREQ(e->message, "Memory Allocation Failure ( 4096 bytes )");
  EXPECT_STREQ(e->file, "objs");
#endif
}

}  // namespace
