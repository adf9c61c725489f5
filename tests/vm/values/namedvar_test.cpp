#include "vm/values/namedvar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vm/env/env.h"
#include "vm/nodes/vars.h"
#include "vm_fixtures.h"

namespace {

class NamedVarTest : public HookedTest {
 protected:
  int LogsWith(const char* text) {
    int n = 0;
    for (const CapturedLog& line : testhooks::Logs())
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(NamedVarTest, ANewVariableHasANilOwnContentAndAKey) {
  tNamedVar var(5, "ABCDEFGHIJKLMNOPQRST", nullptr, 0);
  EXPECT_EQ(var.Type(), 'U');
  EXPECT_FALSE(var.Borrowed());
  EXPECT_EQ(var.Content(), var.ownContent);
  EXPECT_EQ(var.bucket, 5);
  EXPECT_EQ(var.key.length, 20);
  char first16[17] = {};
  memcpy(first16, &var.key.first, 8);
  memcpy(first16 + 8, &var.key.second, 8);
  EXPECT_STREQ(first16, "ABCDEFGHIJKLMNOP");
  EXPECT_STREQ(var.vName(nullptr).Str(), "ABCDEFGHIJKLMNOPQRST");

  // Interned names are the symbol table's copies.
  tNamedVar interned(0, "COUNTER", nullptr, 1);
  EXPECT_EQ(interned.varName, GlobalSymTab().getSymTabRef("COUNTER", 0));
}

TEST_F(NamedVarTest, CleanupParksOnceAndMovesBetweenListsWithAWarning) {
  tAutoArray<tNamedVar> first;
  tAutoArray<tNamedVar> second;
  auto* var = new tNamedVar(0, "V", nullptr, 0);
  *var = tString("value");
  var->cleanup(first);
  var->cleanup(first);
  EXPECT_EQ(first.Count(), 1);
  EXPECT_EQ(var->parked, 1);
  EXPECT_EQ(var->Type(), 'U');
  EXPECT_EQ(LogsWith("Changed freeList"), 0);

  var->cleanup(second);
  EXPECT_EQ(LogsWith("Changed freeList"), 1);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Count(), 1);
  var->parked = 0;  // let the list delete it quietly
}

TEST_F(NamedVarTest, DeletingAParkedVariableTakesItOutOfItsList) {
  tAutoArray<tNamedVar> list;
  auto* keep = new tNamedVar(0, "KEEP", nullptr, 0);
  auto* gone = new tNamedVar(0, "GONE", nullptr, 0);
  keep->cleanup(list);
  gone->cleanup(list);
  delete gone;
  EXPECT_EQ(LogsWith("Deleting tNamedVar inserted in a freeList."), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], keep);
  keep->parked = 0;
}

TEST_F(NamedVarTest, CleanupUnbindsNodesAndDetachesAReferringValue) {
  tAutoArray<tNamedVar> list;
  auto* var = new tNamedVar(0, "X", nullptr, 0);
  *var = 5.0;
  tVarRefIdConst node1("X");
  tVarRefIdConst node2("X");
  node1.assignVar(var);
  node2.assignVar(var);
  EXPECT_EQ(var->boundNodes.Count(), 2);
  tInstrVar referring;
  referring.assignRef(*var);
  var->referringVar = &referring;

  var->cleanup(list);
  EXPECT_EQ(var->boundNodes.Count(), 0);
  EXPECT_EQ(node1.var, nullptr);
  EXPECT_EQ(node2.var, nullptr);
  EXPECT_EQ(referring.Type(), 'U');
  EXPECT_FALSE(referring.Borrowed());
  EXPECT_EQ(var->referringVar, nullptr);
  var->parked = 0;
}

TEST_F(NamedVarTest, CleanupParksAWholeHashChain) {
  tAutoArray<tNamedVar> list;
  auto* head = new tNamedVar(0, "H", nullptr, 0);
  auto* tail = new tNamedVar(0, "T", nullptr, 0);
  head->next = tail;
  head->cleanup(list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(head->next, nullptr);
  head->parked = tail->parked = 0;
}

TEST_F(NamedVarTest, DestroyingAVariableDetachesItsReferringValueWithAWarning) {
  tInstrVar referring;
  {
    tNamedVar var(0, "R", nullptr, 0);
    var = tString("text");
    referring.assignRef(var);
    var.referringVar = &referring;
  }
  EXPECT_EQ(referring.Type(), 'U');
  EXPECT_FALSE(referring.Borrowed());
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("[VARREF][Thread "), std::string::npos);
  EXPECT_NE(log.find("] Destroy Referred var R content old "), std::string::npos);
}

TEST_F(NamedVarTest, ResetOfASharedVariableUnbindsItsNodes) {
  tNamedVar owner(0, "O", nullptr, 0);
  owner = 1.0;
  tNamedVar shared(0, "S", nullptr, 0);
  shared.assignRef(owner);
  tVarRefIdConst node("S");
  node.assignVar(&shared);
  shared.reset();
  EXPECT_EQ(node.var, nullptr);
  EXPECT_EQ(owner.get_vekdouble(), 1.0);
}

TEST_F(NamedVarTest, TheReferenceIndexKeepsNamesSortedAndNodesOnce) {
  tVarRefIndex index;
  tVarRefIdConst b1("B"), a1("A"), b2("B");
  index.Add("B", &b1);
  index.Add("A", &a1);
  index.Add("B", &b2);
  index.Add("B", &b2);
  ASSERT_EQ(index.Count(), 2);
  EXPECT_STREQ(index[0]->name, "A");
  EXPECT_STREQ(index[1]->name, "B");
  EXPECT_EQ(index[1]->nodes.Count(), 2);
  tNamedVarXVarRef* empty = index.Add("", nullptr);
  EXPECT_EQ(empty, index[0]);  // the empty name sorts first
  EXPECT_EQ(index[0]->nodes.Count(), 0);

  tNamedVar first(0, "B", nullptr, 0);
  tNamedVar second(0, "B", nullptr, 0);
  b1.assignVar(&first);
  index.setVar("B", &second);
  EXPECT_EQ(b1.var, &first);  // already bound: skipped
  EXPECT_EQ(b2.var, &second);
  index.setVar("MISSING", &second);
  EXPECT_EQ(a1.var, nullptr);
  b1.nvUnlink(&first);
  b2.nvUnlink(&second);
}

}  // namespace
