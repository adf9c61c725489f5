// The macro cache on its own: exact-text keys in byte order, the flush past
// 300 entries that spares running texts, and a frame without application.
#include <gtest/gtest.h>

#include <string>

#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/env/publicenv.h"

namespace {

TEST(MacroCacheTest, KeysAreExactTextsInByteOrder) {
  tMacroArrayBuffer cache;
  tMacroEle* lower = cache.getMacroArrayBufferRef(tString("('abc')"));
  tMacroEle* upper = cache.getMacroArrayBufferRef(tString("('ABC')"));
  EXPECT_NE(lower, upper);
  EXPECT_EQ(cache.getMacroArrayBufferRef(tString("('abc')")), lower);
  cache.getMacroArrayBufferRef(tString("(1)"));
  cache.getMacroArrayBufferRef(tString("('abcd')"));
  ASSERT_EQ(cache.Count(), 4);
  const char* expected[] = {"('ABC')", "('abc')", "('abcd')", "(1)"};
  for (int i = 0; i < cache.Count(); ++i) EXPECT_STREQ(cache[i]->key.Str(), expected[i]) << i;
}

TEST(MacroCacheTest, PastThreeHundredEntriesTheIdleOnesGo) {
  tMacroArrayBuffer cache;
  for (int i = 0; i <= tMacroArrayBuffer::kMaxEntries; ++i) {
    tString text;
    text.sprintf("(%d)", i);
    tMacroEle* entry = cache.getMacroArrayBufferRef(text);
    if (i == 7) entry->useCount = 1;  // running further up the stack
  }
  ASSERT_EQ(cache.Count(), 301);
  // The text looked up is itself flushed and made again.
  cache.getMacroArrayBufferRef(tString("(0)"));
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_STREQ(cache[0]->key.Str(), "(0)");
  EXPECT_STREQ(cache[1]->key.Str(), "(7)");
  EXPECT_EQ(cache[1]->useCount, 1);
}

TEST(MacroCacheTest, NoApplicationNoRun) {
  tMacroAbs macro;
  EXPECT_FALSE(macro.doIt("1 + 1", nullptr, nullptr, 1, nullptr));
  tLocalEnv frame(nullptr, static_cast<tPublicEnv*>(nullptr), nullptr, 0);
  EXPECT_FALSE(macro.doIt("1 + 1", &frame, nullptr, 1, nullptr));
  EXPECT_EQ(macro.source.Len(), 0);
}

// An affix counts up to its first NUL, every character before it kept.
TEST(MacroSourceTest, AffixesEndAtTheirFirstNul) {
  tPublicEnv app;
  tRtErrorSuppression quiet(&app);  // no parser here: the compile fails silently
  tMacroAbs macro;
  macro.hasAffixes = 1;
  macro.prefix = tString("ab\0zz", 0, 5);
  macro.suffix = tString("cd\0yy", 0, 5);
  macro.doIt("x", &app.baseFrame, nullptr, 1, nullptr);
  EXPECT_STREQ(macro.source.Str(), "(abxcd)");
}

}  // namespace
