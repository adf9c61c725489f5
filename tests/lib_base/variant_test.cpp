#include "lib_base/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(Variant, TypeChangesCreateEmptyValues) {
  tVariant v;
  EXPECT_EQ(v.Type(), 'U');

  v.ValueType('C');
  ASSERT_NE(v.Str(), nullptr);
  EXPECT_EQ(v.Str()->Len(), 0);
  *v.Str() = "text";

  v.ValueType('I');  // not kept: an empty 'C'
  EXPECT_EQ(v.Type(), 'C');
  ASSERT_NE(v.Str(), nullptr);
  EXPECT_EQ(v.Str()->Len(), 0);

  v.ValueType('N');
  EXPECT_EQ(v.Num(), 0.0);
  v.Num() = 2.5;
  v.ValueType('D');
  EXPECT_EQ(v.Date(), 0.0L);
  v.ValueType('L');
  EXPECT_EQ(v.Logical(), 0);

  v.ValueType('A');
  ASSERT_NE(v.List(), nullptr);
  EXPECT_EQ(v.List()->Count(), 0);
  // A nested list owns its variants, and they own their values.
  auto* inner = new tVariant("inner");
  v.List()->Add(inner);
  v.List()->Add(new tVariant(nullptr));
  EXPECT_STREQ(inner->Str()->Str(), "inner");
  EXPECT_EQ(v.List()->Get(1)->Str()->Len(), 0);

  v.setNil();
  EXPECT_EQ(v.Type(), 'U');
  EXPECT_EQ(v.List(), nullptr);
}

TEST(Variant, ListStartsCleared) {
  tVariantList list;
  EXPECT_EQ(list.flag, 0);
  EXPECT_EQ(list.tag, 0);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
