#include "vm/values/variablelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib_base/memstream.h"
#include "vm/env/env.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class VariableListTest : public HookedTest {};

TEST_F(VariableListTest, BucketsHashTheFirstTenCharacters) {
  EXPECT_EQ(tVariableList::hashfunc("SELF"), 332);
  EXPECT_EQ(tVariableList::hashfunc(""), 0);
  EXPECT_EQ(tVariableList::hashfunc("A"), 65);
  EXPECT_EQ(tVariableList::hashfunc("ABCDEFGHIJ"), tVariableList::hashfunc("ABCDEFGHIJKLMN"));
  // Characters are signed: a byte above 127 lowers the hash.
  EXPECT_EQ(tVariableList::hashfunc("\xff"), 511);
  EXPECT_EQ(AssertText([] { tVariableList::hashfunc(nullptr); }), "NULL var name found");
}

TEST_F(VariableListTest, NamesSharingABucketAreKeptApart) {
  tVariableList list;
  tNamedVar* a = list.getVar("CUSTOMERID1", 0, nullptr, 1);
  tNamedVar* b = list.getVar("CUSTOMERID2", 0, nullptr, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->bucket, b->bucket);
  EXPECT_EQ(list.getVar("CUSTOMERID1", 0, nullptr, 1), a);
  EXPECT_EQ(list.getVar("CUSTOMERID2", 0, nullptr, 1), b);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.getVar("Customerid1", 0, nullptr, 1)->varName, std::string("Customerid1"));  // case-sensitive
  // A compared length stops early: "CUST" matches the head of the chain, the newest.
  EXPECT_EQ(list.getVar("CUSTOMERIDX", 4, nullptr, 1), b);
}

TEST_F(VariableListTest, NameNumbersFindShortNamesByKeyAndLongOnesByText) {
  tVariableList list;
  tNamedVar* shortName = list.getVar("ABCDEFGHIJ", 0, nullptr, 1);
  name_as_number key{};
  tNamedVar::NameKey("ABCDEFGHIJ", key);
  // The text given does not even agree: only the key is compared.
  EXPECT_EQ(list.getVar(shortName->bucket, "something else", 10, nullptr, 1, &key), shortName);

  const char* longText = "ABCDEFGHIJKLMNOPQRST";
  tNamedVar* longName = list.getVar(longText, 0, nullptr, 1);
  name_as_number longKey{};
  tNamedVar::NameKey(longText, longKey);
  EXPECT_EQ(longKey.length, 20);
  EXPECT_EQ(list.getVar(longName->bucket, longText, 255, nullptr, 1, &longKey), longName);
  const int before = list.Count();
  tNamedVar* other = list.getVar(longName->bucket, "ABCDEFGHIJKLMNOPQRSX", 255, nullptr, 1, &longKey);
  EXPECT_NE(other, longName);  // past 16 characters the texts decide
  EXPECT_EQ(list.Count(), before + 1);
}

TEST_F(VariableListTest, LoadingParksTheVariablesAndReusesThemLastFirst) {
  tVariableList source;
  *source.getVar("NEW1", 0, nullptr, 1) = 1.0;
  *source.getVar("NEW2", 0, nullptr, 1) = tString("two");
  TMemoryStream stream;
  source.save(&stream, 0);

  tVariableList list;
  tNamedVar* a = list.getVar("OLDA", 0, nullptr, 1);
  tNamedVar* b = list.getVar("OLDB", 0, nullptr, 1);
  *a = tString("old text");  // released when parked (ASan)
  stream.Position(0);
  list.load(nullptr, &stream, 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], b);  // the last parked is taken first
  EXPECT_EQ(list[1], a);
  EXPECT_STREQ(b->varName, "NEW1");
  EXPECT_STREQ(a->varName, "NEW2");
  EXPECT_EQ(b->parked, 0);
  EXPECT_EQ(a->parked, 0);
  EXPECT_EQ(b->get_vekdouble(), 1.0);
  EXPECT_STREQ(a->get_tString().Str(), "two");
  EXPECT_EQ(list.freeList.Count(), 0);
  EXPECT_EQ(list.getVar("OLDA", 0, nullptr, 1)->varName, std::string("OLDA"));
}

TEST_F(VariableListTest, EitherLookupTakesParkedVariablesBack) {
  tVariableList list;
  list.getVar("A", 0, nullptr, 1);
  list.getVar("B", 0, nullptr, 1);
  TMemoryStream empty;
  empty.WriteVEKInt(0, -1);
  empty.Position(0);
  list.load(nullptr, &empty, 0);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(list.freeList.Count(), 2);
  tNamedVar* first = list.getVar("C", 0, nullptr, 1);
  EXPECT_EQ(first->parked, 0);
  name_as_number key{};
  tNamedVar::NameKey("D", key);
  tNamedVar* second = list.getVar(tVariableList::hashfunc("D"), "D", 1, nullptr, 1, &key);
  EXPECT_EQ(second->parked, 0);
  EXPECT_EQ(list.freeList.Count(), 0);
  EXPECT_EQ(list.getVar("D", 0, nullptr, 1), second);
}

TEST_F(VariableListTest, SavedListsRoundTrip) {
  tVariableList empty;
  TMemoryStream stream;
  empty.save(&stream, 0);
  EXPECT_EQ(stream.DataLength(), 4u);
  stream.Position(0);
  tVariableList loaded;
  loaded.load(nullptr, &stream, 0);
  EXPECT_EQ(loaded.Count(), 0);

  tVariableList list;
  *list.getVar("N", 0, nullptr, 1) = 2.5;
  *list.getVar("C", 0, nullptr, 1) = tString("text");
  *list.getVar("D", 0, nullptr, 1) = static_cast<long double>(45000);
  *list.getVar("L", 0, nullptr, 1) = static_cast<unsigned char>(1);
  tNamedVar* array = list.getVar("A", 0, nullptr, 1);
  array->ValueType('A');
  *array->get_tVarList()->newEle() = tString("inside");
  list.getVar("U", 0, nullptr, 1);
  TMemoryStream saved;
  list.save(&saved, 0);
  // Layout: the count, then name and value record per variable.
  EXPECT_EQ(saved.ReadVEKInt(0, true), 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(saved.Data()) + 4, "N");

  saved.Position(0);
  tVariableList copy;
  copy.load(nullptr, &saved, 0);
  ASSERT_EQ(copy.Count(), 6);
  EXPECT_EQ(copy.getVar("N", 0, nullptr, 1)->get_vekdouble(), 2.5);
  EXPECT_STREQ(copy.getVar("C", 0, nullptr, 1)->get_tString().Str(), "text");
  EXPECT_EQ(copy.getVar("D", 0, nullptr, 1)->Type(), 'D');
  EXPECT_EQ(static_cast<unsigned char>(*copy.getVar("L", 0, nullptr, 1)), 1);
  tVarList* copied = copy.getVar("A", 0, nullptr, 1)->get_tVarList();
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied->Get(0)->get_tString().Str(), "inside");
  EXPECT_EQ(copy.getVar("U", 0, nullptr, 1)->Type(), 'U');
}

TEST_F(VariableListTest, ATruncatedSavedListStopsWhereTheDataEnds) {
  tVariableList list;
  *list.getVar("NAME", 0, nullptr, 1) = tString("value");
  TMemoryStream saved;
  list.save(&saved, 0);
  for (unsigned cut = 0; cut < saved.DataLength(); ++cut) {
    TMemoryStream part;
    part.Write(saved.Data(), cut, -1);
    part.Position(0);
    tVariableList loaded;
    loaded.load(nullptr, &part, 0);
    EXPECT_LE(loaded.Count(), 1);
  }
  TMemoryStream huge;  // a count far beyond the data
  huge.WriteVEKInt(0x7fffffff, -1);
  huge.WriteVEKString("X", -1);
  huge.Position(0);
  tVariableList loaded;
  loaded.load(nullptr, &huge, 0);
  EXPECT_EQ(loaded.Count(), 1);
}

TEST_F(VariableListTest, DelTakesAVariableOutOfItsChainAndDeletesIt) {
  tVariableList list;
  list.getVar("KEEP1", 0, nullptr, 1);
  list.getVar("GONE", 0, nullptr, 1);
  list.getVar("KEEP2", 0, nullptr, 1);
  list.Del(tVariableList::hashfunc("GONE"), "GONE", 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_STREQ(list[0]->varName, "KEEP1");
  EXPECT_STREQ(list[1]->varName, "KEEP2");
  const int before = list.Count();
  list.getVar("GONE", 0, nullptr, 1);
  EXPECT_EQ(list.Count(), before + 1);  // made anew
}

TEST_F(VariableListTest, FrameVariablesAreFreedWithTheirStructures) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  tNamedVar* var = frame.VarList()->getVar("LOCAL", 0, &frame, 1);
  EXPECT_EQ(var->app, &app);
  EXPECT_EQ(var->Content()->mark, 1);
  EXPECT_EQ(var->Content()->frame, &frame);
  EXPECT_EQ(var->varName, app.symTab.getSymTabRef("LOCAL", 0));
  var->ValueType('A');
  var->get_tVarList()->newEle()->assign(*var);  // holds itself
  frame.freeVars();
  EXPECT_EQ(var->Type(), 'U');
}

}  // namespace
