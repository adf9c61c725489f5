// The rule tables' key index: its "no rule can be equal" answers must agree
// with a full search of the rules by their own comparison and by the tables'
// exact order, for every mix of abbreviation and letter case.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/norelpre/rules.h"
#include "pre_fixture.h"

namespace {

using precomp::tBaseXChg;
using precomp::tKeyIndex;
using precomp::tTranslate;
using precomp::tXChgArray;

class KeyIndexTest : public PreFixture {};

tBaseXChg* KeyRule(const char* key, unsigned char abbreviation, unsigned char caseSensitive) {
  return new tTranslate(nullptr, abbreviation, caseSensitive, key, nullptr);
}

// The tables' exact order: bytes, or the C library's lower case.
bool ExactEqual(const tBaseXChg* rule, const char* text) {
  if (rule->caseSensitive) return strcmp(rule->key.Str(), text) == 0;
  const auto* a = reinterpret_cast<const unsigned char*>(rule->key.Str());
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (;; ++a, ++b) {
    if (tolower(*a) != tolower(*b)) return false;
    if (!*a) return true;
  }
}

struct Full {
  bool compares = false;  // some rule's own comparison finds it equal
  bool exact = false;     // some rule's key is it in exact order
};

Full Search(const std::vector<tBaseXChg*>& rules, const char* text) {
  Full f;
  for (const tBaseXChg* r : rules) {
    f.compares |= r->compare(r->key.Str(), text, 0) == 0;
    f.exact |= ExactEqual(r, text);
  }
  return f;
}

const char* const kKeys[] = {"DISPLAY", "Set", "go", "[X", "?", "??", "_FIELD", "A1", "\xC9t\xE9", "ab", "MAXROW("};
const char* const kTexts[] = {
    "DISPLAY", "display", "DISP",  "disp",  "DIS",   "DISPLAYS", "dISPlay", "set",   "SET",   "Set",
    "SETX",    "go",      "GO",    "g",     "[x",    "{x",       "{X",      "[X",    "?",     "??",
    "???",     "_field",  "_FIELD", "\x7F" "FIELD", "a1",       "A1",      "A",     "\xE9t\xE9", "\xC9T\xC9", "AB",
    "ab",      "abc",     "abcd",  "ABCD",  "x",     "nTotal",   "",        " ",     "MAXROW(", "maxrow(",
    "MAXR",    "maxr",    "MAX",   "@",     "`",     "\x01",     "zz",      "Zz",    "SE",    "SET ",
};

TEST_F(KeyIndexTest, CannotMatchAgreesWithTheFullSearch) {
  // Every mix of the two flags, for each key in turn and for all keys at once.
  for (int abbreviation = 0; abbreviation < 2; ++abbreviation)
    for (int caseSensitive = 0; caseSensitive < 2; ++caseSensitive) {
      std::vector<std::unique_ptr<tBaseXChg>> owned;
      std::vector<tBaseXChg*> rules;
      tKeyIndex all;
      for (const char* key : kKeys) {
        owned.emplace_back(KeyRule(key, static_cast<unsigned char>(abbreviation), static_cast<unsigned char>(caseSensitive)));
        tBaseXChg* rule = owned.back().get();
        rules.push_back(rule);
        all.Add(rule);
        tKeyIndex one;
        one.Add(rule);
        for (const char* text : kTexts) {
          const Full f = Search({rule}, text);
          if (f.compares) {
            EXPECT_TRUE(one.MayHold(text, false)) << key << " / " << text;
          }
          if (f.compares || f.exact) {
            EXPECT_TRUE(one.MayHold(text, true)) << key << " / " << text;
          }
        }
      }
      int refused = 0;
      for (const char* text : kTexts) {
        const Full f = Search(rules, text);
        const bool may = all.MayHold(text, false);
        const bool mayExact = all.MayHold(text, true);
        if (f.compares) {
          EXPECT_TRUE(may) << text << " a" << abbreviation << " c" << caseSensitive;
        }
        if (f.compares || f.exact) {
          EXPECT_TRUE(mayExact) << text << " a" << abbreviation << " c" << caseSensitive;
        }
        EXPECT_TRUE(mayExact || !may) << text;  // exactToo only widens
        refused += !mayExact;
      }
      // The index answers "cannot" for most texts: it is a real filter.
      EXPECT_GT(refused, 10) << "a" << abbreviation << " c" << caseSensitive;
      // Cleared, it holds nothing.
      all.Clear();
      EXPECT_FALSE(all.MayHold("DISPLAY", true));
    }
}

TEST_F(KeyIndexTest, TableFindsWhatTheFullSearchFinds) {
  // Mixed flags in one table, as header and source rules make it.
  tXChgArray table;
  std::vector<tBaseXChg*> rules;
  int n = 0;
  for (const char* key : kKeys)
    for (int flags = 0; flags < 4; ++flags, ++n) {
      if (n % 3 == 1) continue;  // not every key in every form
      tBaseXChg* rule = KeyRule(key, static_cast<unsigned char>(flags & 1), static_cast<unsigned char>(flags >> 1));
      rules.push_back(rule);
      table.Add(rule);
    }
  for (const char* text : kTexts) {
    const Full f = Search(rules, text);
    int lo = -1, hi = -1;
    const bool found = table.FindRange(text, false, lo, hi);
    // The table's search may miss a rule sorted out of its reach, never
    // find one the full search does not.
    if (!f.compares) {
      EXPECT_FALSE(found) << text;
    }
    for (int i = lo; found && i <= hi; ++i)
      EXPECT_EQ(table[i]->compare(table[i]->key.Str(), text, 0), 0) << text << " " << table[i]->key.Str();
    if (!f.compares && !f.exact) {
      EXPECT_FALSE(table.FindRange(text, true, lo, hi)) << text;
    }
  }
}

}  // namespace
