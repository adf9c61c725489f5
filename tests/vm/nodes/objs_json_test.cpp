// JSON object literals: a fresh object at every run, members in source
// order, the last of a repeated key, nested literals, and the same after a
// trip through the compiled-object stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stream_fixtures.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/objs.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"

namespace {

tInstrVar* Number(double n) { return new tConst(1u, eConstNumber, std::to_string(static_cast<int>(n)).c_str()); }

// { "k1": v1, "k2": v2, ... } as the parser shapes it: the first member
// owns the empty object, the others are its siblings.
tInstrVar* Literal(std::vector<std::pair<const char*, tInstrVar*>> members) {
  if (members.empty()) return new tCreateJsonObj(1u);
  tStatList* siblings = members.size() > 1 ? new tStatList(1u) : nullptr;
  for (size_t i = 1; i < members.size(); ++i)
    siblings->Add(new tCreateJsonElement(1u, nullptr, members[i].first, members[i].second, nullptr));
  return new tCreateJsonElement(1u, new tCreateJsonObj(1u), members[0].first, members[0].second, siblings);
}

// "k=v" pairs in creation order; a nested object shows as {...}.
std::string Show(tHashMap* json) {
  std::string text;
  for (tKeyValue* kv = json ? json->FirstProperty() : nullptr; kv; kv = kv->next) {
    if (!text.empty()) text += ",";
    text += kv->name.Str();
    text += "=";
    if (kv->value.currentLetter() == 'J')
      text += "{" + Show(kv->value.get_tJsonObj()) + "}";
    else
      text += std::to_string(static_cast<int>(kv->value.get_vekdouble()));
  }
  return text;
}

class JsonLiteralTest : public HookedTest {
 protected:
  tPublicEnv app;
  tLocalEnv* frame = &app.baseFrame;
};

TEST_F(JsonLiteralTest, EmptyLiteralIsANewObjectAtEveryRun) {
  tCreateJsonObj node(1u);
  EXPECT_EQ(node.run(frame, nullptr), 0);
  ASSERT_EQ(node.currentLetter(), 'J');
  tInstrVar kept;
  kept.assign(node);
  node.run(frame, nullptr);
  EXPECT_NE(node.get_tJsonObj(), kept.get_tJsonObj());
  EXPECT_EQ(node.get_tJsonObj()->PropertyCount(), 0);
  EXPECT_EQ(kept.get_tJsonObj()->PropertyCount(), 0) << "the earlier object lives on in its holder";
}

TEST_F(JsonLiteralTest, MembersFillTheObjectInSourceOrder) {
  struct Case {
    const char* label;
    std::function<tInstrVar*()> literal;
    std::string shown;
  } cases[] = {
      {"one member", [] { return Literal({{"a", Number(1)}}); }, "a=1"},
      {"in order", [] { return Literal({{"b", Number(2)}, {"a", Number(1)}, {"c", Number(3)}}); }, "b=2,a=1,c=3"},
      {"repeated key keeps the last",
       [] { return Literal({{"a", Number(1)}, {"b", Number(2)}, {"a", Number(3)}}); }, "a=3,b=2"},
      {"nested", [] { return Literal({{"o", Literal({{"x", Number(9)}})}, {"n", Number(1)}}); }, "o={x=9},n=1"},
      {"empty nested", [] { return Literal({{"o", Literal({})}}); }, "o={}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool reloaded : {false, true}) {
      SCOPED_TRACE(reloaded ? "reloaded" : "built");
      std::unique_ptr<tInstrVar> node(c.literal());
      if (reloaded) node = ReadBack(Record(*node), &app);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->run(frame, nullptr), 0);
      ASSERT_EQ(node->currentLetter(), 'J');
      EXPECT_EQ(Show(node->get_tJsonObj()), c.shown);
      // A second run builds a second object, nested ones included.
      tInstrVar first;
      first.assign(*node);
      node->run(frame, nullptr);
      EXPECT_NE(node->get_tJsonObj(), first.get_tJsonObj());
      EXPECT_EQ(Show(node->get_tJsonObj()), c.shown);
    }
  }
}

TEST_F(JsonLiteralTest, OnlyAnEmptyLiteralPrintsBack) {
  struct Case {
    std::function<tInstrVar*()> literal;
    std::string text;
  } cases[] = {
      {[] { return Literal({}); }, "JsonObject():New()\n"},
      {[] { return Literal({{"a", Number(1)}}); }, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tInstrVar> node(c.literal());
    tSrcFile file;
    EXPECT_TRUE(node->transNorel(frame, file));
    EXPECT_EQ(std::string(file.sprintf().Str()), c.text);
  }
}

}  // namespace
