#include "vm/values/shvariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lib_base/partowhash.h"

namespace {

sh_hash hasher;

TEST(ShVariantTest, EqualityByKind) {
  char a[] = "key", b[] = "key", c[] = "kez";
  tString t1("text"), t2("text"), t3("texts");
  const double nan = std::nan("");
  struct Case {
    const char* what;
    sh_variant x, y;
    bool equal;
  } cases[] = {
      {"C strings with the same text", sh_variant::CString(a), sh_variant::CString(b), true},
      {"C strings with other texts", sh_variant::CString(a), sh_variant::CString(c), false},
      {"a null C string", sh_variant::CString(nullptr), sh_variant::CString(a), false},
      {"the same null C string", sh_variant::CString(nullptr), sh_variant::CString(nullptr), true},
      {"shared texts", sh_variant::Text(&t1), sh_variant::Text(&t2), true},
      {"shared texts of other lengths", sh_variant::Text(&t1), sh_variant::Text(&t3), false},
      {"a null shared text", sh_variant::Text(nullptr), sh_variant::Text(nullptr), false},
      {"kind 9 texts", sh_variant::Text(&t1, 9), sh_variant::Text(&t2, 9), true},
      {"kind 1 and kind 9", sh_variant::Text(&t1), sh_variant::Text(&t2, 9), false},
      {"numbers", sh_variant::Number(1.5), sh_variant::Number(1.5), true},
      {"a NaN number", sh_variant::Number(nan), sh_variant::Number(nan), false},
      {"dates", sh_variant::LongDouble(45000.25L), sh_variant::LongDouble(45000.25L), true},
      {"other dates", sh_variant::LongDouble(45000.25L), sh_variant::LongDouble(45000.5L), false},
      {"words", sh_variant::Word(7), sh_variant::Word(7), true},
      {"other words", sh_variant::Word(7, 8), sh_variant::Word(9, 8), false},
      {"words of kinds 4 and 5", sh_variant::Word(7, 4), sh_variant::Word(7, 5), false},
      {"no value", sh_variant::Marker(6), sh_variant::Marker(6), true},
      {"empty slots", sh_variant::Marker(7), sh_variant::Marker(7), true},
      {"empty and deleted slots", sh_variant::Marker(7), sh_variant::Marker(sh_variant::kDeleted), false},
      {"a kind outside 0 to 9", sh_variant::Word(1, 12), sh_variant::Word(2, 12), true},
      {"a number and a word", sh_variant::Number(0), sh_variant::Word(0), false},
  };
  for (const Case& k : cases) EXPECT_EQ(k.x == k.y, k.equal) << k.what;
}

TEST(ShVariantTest, EqualKeysHashAlike) {
  char a[] = "Chave", b[] = "Chave";
  tString t1("Chave"), t2("Chave");
  EXPECT_EQ(hasher(sh_variant::CString(a)), hasher(sh_variant::CString(b)));
  EXPECT_EQ(hasher(sh_variant::CString(a)), PartowHash::hash("Chave"));
  EXPECT_EQ(hasher(sh_variant::Text(&t1)), hasher(sh_variant::Text(&t2)));
  EXPECT_EQ(hasher(sh_variant::Text(&t1)), PartowHash::hash_data("Chave", 5));
  EXPECT_EQ(hasher(sh_variant::LongDouble(2.5L)), hasher(sh_variant::LongDouble(2.5L)));
  EXPECT_EQ(hasher(sh_variant::Word(0x1234)), 0x1234u);
  EXPECT_EQ(hasher(sh_variant::Text(nullptr)), 0u);
  for (int kind : {6, 7, 15, -3}) EXPECT_EQ(hasher(sh_variant::Marker(kind)), 0u) << kind;
}

TEST(ShVariantTest, TheHashIsKeptButAnEmptySlotKeepsNone) {
  tString text("abc");
  sh_variant key = sh_variant::Text(&text);
  const size_t first = hasher(key);
  EXPECT_EQ(key.hash, first);
  text = "xyz";  // a cached hash answers at once
  EXPECT_EQ(hasher(key), first);

  sh_variant empty = sh_variant::Marker(sh_variant::kEmpty);
  empty.hash = 99;  // a stale cache from a reused slot
  EXPECT_EQ(hasher(empty), 99u);
  empty.hash = 0;
  EXPECT_EQ(hasher(empty), 0u);
  EXPECT_EQ(empty.hash, 0u);
}

TEST(ShVariantTest, TheKindIsTheLowFiveBitsSigned) {
  EXPECT_EQ(sh_variant::Marker(9).kind(), 9);
  EXPECT_EQ(sh_variant::Marker(31).kind(), -1);
  EXPECT_EQ(sh_variant::Marker(16).kind(), -16);
  EXPECT_EQ(sh_variant::Marker(0x29).kind(), 9);  // bits above the five are not the kind
}

}  // namespace
