#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/dict/catvalid.h"
#include "db_fixtures.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

class DictionaryTest : public HookedTest {};

dFile* Table(const char* name, std::initializer_list<const char*> fields) {
  auto* table = new dFile(name, "");
  for (const char* field : fields) *table + new dAlpha(field, "", 4, 0, -1, -1);
  return table;
}

dForeignKey* KeyTo(const char* parent, const char* fields) {
  return new dForeignKey(parent, "FK", "", static_cast<FOREIGN_KEY_TYPE>(1), 0, fields, "fk", fields);
}

dPrimary* PrimaryOver(const char* fields) { return new dPrimary("PK", "", 0, fields, "pk", fields, nullptr, 1); }

TEST_F(DictionaryTest, ADefinitionIsListedOnceAndFoundWithoutRegardToCase) {
  Catalog catalog;
  dFile* customers = Table("CUSTOMERS", {"name", "city"});
  catalog + customers;
  catalog + customers;
  catalog + *customers;
  EXPECT_EQ(catalog.files.Count(), 1);
  EXPECT_EQ(customers->Catalog(), &catalog);
  EXPECT_EQ(catalog.FindFile("customers"), customers);
  EXPECT_EQ(catalog.FindFile("CUSTOMER"), nullptr);
  // Field names are exact.
  EXPECT_NE(customers->FindVar("NAME"), nullptr);
  EXPECT_EQ(customers->FindVar("name"), nullptr);
  const Raised missing = Assertion([&] { (*customers)["name"]; });
  EXPECT_EQ(missing.message, "Field CUSTOMERS - name not found.");
  EXPECT_EQ(&(*customers)["CITY"], customers->FindVar("CITY"));
  // Taken out, it is the caller's again.
  catalog - customers;
  EXPECT_EQ(catalog.FindFile("CUSTOMERS"), nullptr);
  delete customers;
}

TEST_F(DictionaryTest, ForeignKeysConnectChildrenToTheirParents) {
  Catalog catalog;
  dFile* parent = Table("PARENT", {"ID"});
  *parent + PrimaryOver("ID");
  catalog + parent;
  dFile* child = Table("CHILD", {"ID", "PID"});
  dForeignKey* key = KeyTo("parent", "pid");
  *child + key;
  catalog + child;
  dChildInfo* info = parent->ChildInfo(child);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->keys.Count(), 1);
  EXPECT_EQ(info->keys[0], key);
  // The parent's name as the key writes it is compared exactly.
  EXPECT_FALSE(child->isParent(parent));
  *child + KeyTo("PARENT", "PID");
  EXPECT_TRUE(child->isParent(parent));
}

TEST_F(DictionaryTest, ATableMayReferToItselfAndAMissingParentIsRefused) {
  Catalog catalog;
  dFile* tree = Table("TREE", {"ID", "UP"});
  *tree + PrimaryOver("ID");
  dForeignKey* up = KeyTo("TREE", "UP");
  *tree + up;
  catalog + tree;
  ASSERT_NE(tree->ChildInfo(tree), nullptr);
  EXPECT_EQ(tree->ChildInfo(tree)->keys[0], up);

  dFile* orphan = Table("ORPHAN", {"PID"});
  *orphan + KeyTo("NOWHERE", "PID");
  const Raised refused = Assertion([&] { catalog + orphan; });
  EXPECT_EQ(refused.message, "Couldn't find the connection between ORPHAN and its father.");
  EXPECT_EQ(catalog.FindFile("ORPHAN"), nullptr);
  EXPECT_EQ(orphan->Catalog(), nullptr) << "a refused definition keeps no catalog";
  delete orphan;
}

TEST_F(DictionaryTest, AChildLeavesItsParentWhenItIsDeleted) {
  Catalog catalog;
  dFile* parent = Table("P", {"ID"});
  *parent + PrimaryOver("ID");
  catalog + parent;
  dFile* child = Table("C", {"PID"});
  *child + KeyTo("P", "PID");
  catalog + child;
  ASSERT_EQ(parent->childInfos.Count(), 1);
  delete child;
  EXPECT_EQ(parent->childInfos.Count(), 0);
  EXPECT_EQ(catalog.files.Count(), 1);
}

TEST_F(DictionaryTest, AComplementIsValidOnlyAsAChildOfItsMainTable) {
  Catalog catalog;
  dFile* main = Table("MAIN", {"KIND"});
  *main + PrimaryOver("KIND");
  catalog + main;
  auto* loose = new dComplement("EXTRA", "", main, "A");
  *loose + new dAlpha("KIND", "", 4, 0, -1, -1);
  EXPECT_FALSE(catalog.ValidFileDef(loose));
  *loose + KeyTo("MAIN", "KIND");
  EXPECT_TRUE(catalog.ValidFileDef(loose));
  EXPECT_EQ(Str(loose->SelValue()), "A");
  delete loose;
}

TEST_F(DictionaryTest, IndexesResolveTheirFieldsOnceAndNameThemInOrder) {
  dFile* table = Table("T", {"A", "B"});
  auto* index = new dIndex("ByAB", "by a and b", 0x80, "a, b", "T.CDX", "A+B", nullptr, 1);
  EXPECT_EQ(Str(index->fieldList), "A, B");
  EXPECT_EQ(Str(index->indexFileName), "t.cdx");
  EXPECT_EQ(index->pending, 1);
  *table + index;
  EXPECT_EQ(index->pending, 0);
  EXPECT_EQ(Str(index->ToSQL(1)), "A,B");
  index->SplitIdx(table);
  EXPECT_EQ(index->keyFields.Count(), 2) << "resolved once";

  auto* wrong = new dIndex(nullptr, "", 0, "A,NOPE", "wrong", nullptr, nullptr, 0);
  EXPECT_EQ(Str(wrong->Name()), "wrong") << "no name: the index file name";
  const Raised unknown = Assertion([&] { *table + wrong; });
  EXPECT_EQ(unknown.message, "Field T - NOPE not found.");
  delete wrong;

  dIndex fresh("tag", "", 0, "A", "f", nullptr, nullptr, 0);
  EXPECT_EQ(Str(fresh.NickName(nullptr)), "");
  EXPECT_EQ(Str(fresh.NickName("")), "TAG");
  EXPECT_EQ(Str(fresh.NickName(" short ")), "SHORT");
  EXPECT_EQ(Str(fresh.NickName(nullptr)), "SHORT");
  delete table;
}

TEST_F(DictionaryTest, ACopyOwnsItsFieldsAndResolvesItsKeysInItself) {
  dFile* source = Table("SRC", {"A", "B"});
  *source + PrimaryOver("A");
  *source + new dIndex("BYB", "", 0, "B", "src", "B", nullptr, 1);
  auto copy = std::make_unique<dFile>(source);
  delete source;  // the copy's keys must not name the source's fields
  EXPECT_EQ(Str(copy->Name()), "SRC");
  ASSERT_EQ(copy->indexes.Count(), 1);
  ASSERT_EQ(copy->indexes[0]->keyFields.Count(), 1);
  EXPECT_EQ(copy->indexes[0]->keyFields[0], copy->FindVar("B"));
  ASSERT_NE(copy->PrimaryKey(), nullptr);
  EXPECT_EQ(copy->PrimaryKey()->keyFields[0], copy->FindVar("A"));
  EXPECT_EQ(copy->FindVar("A")->FileDef(), copy.get());
}

TEST_F(DictionaryTest, DefinitionsWithLinksOrRulesAreNotCopied) {
  Catalog catalog;
  dFile* parent = Table("PARENT", {"ID"});
  *parent + PrimaryOver("ID");
  catalog + parent;
  dFile* child = Table("KID", {"PID"});
  *child + KeyTo("PARENT", "PID");
  catalog + child;
  dFile* ruled = Table("RULED", {"A"});
  ruled->rules.Add(new vCatValid("rule"));
  dFile* complemented = Table("MAINTABLE", {"A"});
  dComplement extra("EXTRA", "", complemented, "x");
  complemented->complements.Add(&extra);
  const struct {
    dFile* source;
    const char* refusal;
  } cases[] = {
      {parent, "*** dFile.dChildInfo : copy not allowed ***"},
      {complemented, "*** dFile.dComplement : copy not allowed ***"},
      {child, "*** dFile.dForeignKey : copy not allowed ***"},
      {ruled, "*** dFile.vCatValid : copy not allowed ***"},
  };
  for (const auto& c : cases) EXPECT_EQ(Assertion([&] { dFile copy(c.source); }).message, c.refusal);
  complemented->complements.Destroy();
  delete ruled;
  delete complemented;
}

TEST_F(DictionaryTest, ACatalogDeletesItsDefinitionsAndWarnsOfOnesInUse) {
  {
    Catalog catalog;
    dFile* used = Table("USED", {"A"});
    used->uses = 2;
    catalog + used;
    catalog + Table("FREE", {"A"});
  }
  const auto prints = testhooks::Prints();
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0], "*** WARNING - dCatalog destructor - File:  USED  Refs:  2 ***\n");
}

// B is keyed by (AID, BNO) and refers to A by AID; C refers to B by both.
TEST_F(DictionaryTest, AFieldFindsItsParentThroughAChainOfKeys) {
  Catalog catalog;
  dFile* a = Table("A", {"ID"});
  *a + PrimaryOver("ID");
  catalog + a;
  dFile* b = Table("B", {"AID", "BNO"});
  *b + PrimaryOver("AID,BNO");
  dForeignKey* bToA = KeyTo("A", "AID");
  *b + bToA;
  catalog + b;
  dFile* c = Table("C", {"AID", "BNO", "X"});
  dForeignKey* cToB = KeyTo("B", "AID,BNO");
  *c + cToB;
  catalog + c;

  dLinkDef first;
  EXPECT_EQ(c->FindVar("AID")->Parent(first, nullptr), a->FindVar("ID"));
  EXPECT_EQ(first.file, a) << "the chain resolves to the table it starts from";
  EXPECT_EQ(first.field, a->FindVar("ID"));
  EXPECT_EQ(first.key, cToB) << "through the child's own key";

  dLinkDef last;
  EXPECT_EQ(c->FindVar("BNO")->Parent(last, nullptr), b->FindVar("BNO"));
  EXPECT_EQ(last.file, b);
  EXPECT_EQ(last.key, cToB);

  dLinkDef none;
  EXPECT_EQ(c->FindVar("X")->Parent(none, nullptr), nullptr);
  EXPECT_EQ(none.file, nullptr);

  EXPECT_EQ(b->FindVar("BNO")->PrimaryKeyPos(), 1);
  EXPECT_EQ(b->FindVar("AID")->PrimaryKeyPos(), 0);
  EXPECT_EQ(c->FindVar("X")->PrimaryKeyPos(), -1);
  EXPECT_EQ(bToA->ParentVar(b->FindVar("AID")), a->FindVar("ID"));
  EXPECT_EQ(bToA->ParentVar(b->FindVar("BNO")), nullptr);
}

}  // namespace
}  // namespace Halvor::DB
