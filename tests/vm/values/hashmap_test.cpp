#include "vm/values/hashmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

// A JSON object held by a value, with its methods called by name.
class JsonObject {
 public:
  explicit JsonObject(tLocalEnv* frame = nullptr) {
    holder = new tHashMap(frame);
  }
  tHashMap* operator->() { return holder.get_tJsonObj(); }
  tHashMap* get() { return holder.get_tJsonObj(); }

  // Runs a method with the given argument values (copied into the list).
  tInstrVar& Call(const char* method, std::vector<tInstrVar*> args = {}) {
    auto* list = new tStatList();
    for (tInstrVar* a : args) list->Add(new tInstrVar(*a));
    lastArgs.reset(list);
    result.setNil();
    get()->method_call(tHashMap::FindMethodCall(method), list, result, nullptr);
    return result;
  }
  std::string Text(const char* method, std::vector<tInstrVar*> args = {}) {
    return Call(method, std::move(args)).get_tString().Str();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    tVarList* list = Call("GETNAMES").get_tVarList();
    for (int i = 0; list && i < list->Count(); ++i) names.push_back(list->Get(i)->get_tString().Str());
    return names;
  }
  bool FromJson(const char* text) {
    tInstrVar source{tString(text)};
    return get()->fromJSON(source, result, 1);
  }

  tInstrVar holder;
  tInstrVar result;
  std::unique_ptr<tStatList> lastArgs;
};

class HashMapTest : public HookedTest {};

TEST_F(HashMapTest, TextsRoundTrip) {
  const char* texts[] = {
      "{}",
      "{\"a\":1}",
      "{\"b\":1,\"a\":\"x\",\"c\":true,\"d\":false,\"e\":null}",
      "{\"n\":-2.5,\"big\":1e+20,\"small\":0.001}",
      "{\"o\":{\"p\":[1,[2,{}],{\"q\":\"r\"}]},\"empty\":[]}",
      "[1,\"s\",true,null]",
      "[]",
      "[[1,2],{\"k\":\"v\"}]",
      "{\"esc\":\"quote\\\" back\\\\ nl\\n tab\\t ctl\\u0001\"}",
      "{\"\":\"empty name\",\"Name\":1,\"name\":2}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    JsonObject object;
    ASSERT_TRUE(object.FromJson(text));
    EXPECT_EQ(object.result.Type(), 'U');
    EXPECT_EQ(object.Text("TOJSON"), text);
  }
}

TEST_F(HashMapTest, MalformedTextReportsWhereParsingStopped) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"{\"a\":1 x}", "Json Error: >>x}<<"},
      {"", "Json Error: >><<"},
      {"{\"a\":", "Json Error: >><<"},
      {"[1,]", "Json Error: >>]<<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonObject object;
    object->addValue(tString("before"), 1.0);
    EXPECT_FALSE(object.FromJson(c.text));
    EXPECT_STREQ(object.result.get_tString().Str(), c.error);
    EXPECT_EQ(object->PropertyCount(), 0);  // cleaned first, nothing merged
  }
  JsonObject object;
  tInstrVar number;
  number = 5.0;
  EXPECT_EQ(object.Text("FROMJSON", {&number}), "The parameter must be string");
  EXPECT_EQ(object.Text("FROMJSON"), "The parameter must be string");
}

TEST_F(HashMapTest, PropertiesKeepTheirCreationOrder) {
  JsonObject object;
  for (const char* name : {"b", "a", "c"}) object->addValue(tString(name), 1.0);
  EXPECT_EQ(object.Names(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(object.Text("TOJSON"), "{\"b\":1,\"a\":1,\"c\":1}");
  EXPECT_FALSE(object->addValue(tString("a"), 2.0));  // the old value stays
  tInstrVar a;
  EXPECT_TRUE(object->getValue(tString("a"), a));
  EXPECT_EQ(a.get_vekdouble(), 1.0);
  EXPECT_TRUE(object->delValue(tString("a")));
  EXPECT_FALSE(object->delValue(tString("a")));
  object->addValue(tString("a"), 3.0);
  EXPECT_EQ(object.Names(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(object->addValue(tString("Name"), "x"));
  EXPECT_TRUE(object->addValue(tString("NAME"), static_cast<unsigned char>(1)));
  EXPECT_EQ(object->PropertyCount(), 5);
  object->Clean();
  EXPECT_EQ(object->PropertyCount(), 0);
  EXPECT_EQ(object.Text("TOJSON"), "{}");
  EXPECT_EQ(object.Text("TOJSONFMT"), "{}");
}

TEST_F(HashMapTest, ManyPropertiesGrowTheTable) {
  JsonObject object;
  for (int i = 0; i < 500; ++i) object->addValue(tString(std::to_string(i).c_str()), static_cast<double>(i));
  for (int i = 0; i < 500; i += 2) EXPECT_TRUE(object->delValue(tString(std::to_string(i).c_str())));
  EXPECT_EQ(object->PropertyCount(), 250);
  tInstrVar v;
  EXPECT_TRUE(object->getValue(tString("499"), v));
  EXPECT_EQ(v.get_vekdouble(), 499);
  EXPECT_FALSE(object->FindProperty(tString("498")));
  EXPECT_EQ(object.Names().front(), "1");
}

TEST_F(HashMapTest, AnArrayRootBecomesTheOwnValue) {
  JsonObject object;
  ASSERT_TRUE(object.FromJson("[1,\"s\",true,null]"));
  EXPECT_EQ(object->Type(), 'A');
  EXPECT_TRUE(object.Names().empty());
  EXPECT_EQ(object.Text("TOJSONFMT"), "{}");
  // A later object text fills the properties and keeps the array.
  ASSERT_TRUE(object.FromJson("{\"k\":2}"));
  EXPECT_EQ(object.Text("TOJSON"), "[1,\"s\",true,null]");
  EXPECT_EQ(object.Text("TOJSONFMT"), "{\n\t\"k\":\t2\n}");
  tInstrVar other{tString("ignored")};
  JsonObject source;
  source->addValue(tString("z"), 1.0);
  tInstrVar sourceValue;
  sourceValue = source.get();
  object.Call("SET", {&sourceValue});
  EXPECT_EQ(object->Type(), 'J');  // SET with an object clears the own array
  EXPECT_EQ(object.Text("TOJSON"), "{\"z\":1}");
}

TEST_F(HashMapTest, TheFirstOfTwoEqualMembersWins) {
  JsonObject object;
  ASSERT_TRUE(object.FromJson("{\"a\":1,\"a\":2}"));
  EXPECT_EQ(object.Text("TOJSON"), "{\"a\":1}");
}

TEST_F(HashMapTest, GettersCreateOrNot) {
  JsonObject object;
  tInstrVar name{tString("missing")};
  EXPECT_EQ(object.Call("GETJSONOBJECT", {&name}).Type(), 'U');
  EXPECT_EQ(object.Text("TOJSON"), "{\"missing\":null}");

  tInstrVar other{tString("other")};
  tInstrVar out, kind;
  auto* list = new tStatList();
  list->Add(new tInstrVar(other));
  list->Add(new tInstrVar());
  list->Add(new tInstrVar());
  std::unique_ptr<tStatList> args(list);
  tInstrVar result;
  object->method_call(tHashMap::mGetJsonValue, list, result, nullptr);
  EXPECT_EQ(static_cast<unsigned char>(result), 0);
  EXPECT_FALSE(object->FindProperty(tString("other")));

  object->addValue(tString("other"), 4.0);
  object->method_call(tHashMap::mGetJsonValue, list, result, nullptr);
  EXPECT_EQ(static_cast<unsigned char>(result), 1);
  EXPECT_EQ((*list)[1]->get_vekdouble(), 4.0);
  EXPECT_STREQ((*list)[2]->get_tString().Str(), "N");

  EXPECT_EQ(static_cast<unsigned char>(object.Call("HASPROPERTY", {&other})), 1);
  tInstrVar absent{tString("absent")};
  EXPECT_EQ(static_cast<unsigned char>(object.Call("HASPROPERTY", {&absent})), 0);
  EXPECT_EQ(static_cast<unsigned char>(object.Call("HASPROPERTY")), 0);
  EXPECT_EQ(static_cast<unsigned char>(object.Call("DELNAME", {&other})), 1);
  EXPECT_EQ(static_cast<unsigned char>(object.Call("DELNAME", {&other})), 0);
  EXPECT_EQ(tHashMap::FindMethodCall("tojson"), -1);
  EXPECT_EQ(tHashMap::FindMethodCall("GETNAMES"), tHashMap::mGetNames);
}

TEST_F(HashMapTest, DatesAreWrittenAsTextAndReadBackAsText) {
  JsonObject object;
  tInstrVar day;
  day = EncodeDate(2024, 3, 9, 0, false);
  object->addValue(tString("when"), day);
  const std::string text = object.Text("TOJSON");
  EXPECT_EQ(text, "{\"when\":\"2024/03/09\"}");
  JsonObject back;
  ASSERT_TRUE(back.FromJson(text.c_str()));
  tInstrVar when;
  back->getValue(tString("when"), when);
  EXPECT_EQ(when.Type(), 'C');
}

TEST_F(HashMapTest, SetTakesObjectsAndArraysOnly) {
  JsonObject object;
  object->addValue(tString("x"), 1.0);
  tInstrVar number;
  number = 3.0;
  EXPECT_EQ(static_cast<unsigned char>(object.Call("SET", {&number})), 0);
  EXPECT_EQ(object->PropertyCount(), 0);
  EXPECT_EQ(static_cast<unsigned char>(object.Call("SET")), 0);

  tInstrVar array;
  array.ValueType('A');
  *array.get_tVarList()->newEle() = tString("e");
  EXPECT_EQ(static_cast<unsigned char>(object.Call("SET", {&array})), 1);
  EXPECT_EQ(object.Text("TOJSON"), "[\"e\"]");
  EXPECT_NE(object->get_tVarList(), array.get_tVarList());  // a copy

  // SET from the object itself keeps its properties.
  object->addValue(tString("self"), 1.0);
  tInstrVar self;
  self = object.get();
  object.Call("SET", {&self});
  EXPECT_EQ(object.Text("TOJSONFMT"), "{\n\t\"self\":\t1\n}");

  // FROMJSON with a number empties the object before it refuses.
  object->addValue(tString("y"), 1.0);
  object.Call("FROMJSON", {&number});
  EXPECT_EQ(object->PropertyCount(), 0);
}

TEST_F(HashMapTest, ArrayTextIsValidJson) {
  tInstrVar array;
  array.ValueType('A');
  tVarList* list = array.get_tVarList();
  list->newEle();
  *list->newEle() = 12.0;
  *list->newEle() = tString("a\"b\\");
  *list->newEle() = static_cast<unsigned char>(1);
  tInstrVar* nested = list->newEle();
  nested->ValueType('A');
  *nested->get_tVarList()->newEle() = 0.5;
  EXPECT_STREQ(tHashMap::ArrayToString(array, nullptr).Str(), "[null,12,\"a\\\"b\\\\\",true,[0.5]]");
  tInstrVar text{tString("not an array")};
  EXPECT_STREQ(tHashMap::ArrayToString(text, nullptr).Str(), "");

  JsonObject object;
  object->addValue(tString("list"), array);
  object->addValue(tString("flag"), static_cast<unsigned char>(0));
  tInstrVar name{tString("list")};
  EXPECT_EQ(object.Text("GETJSONTEXT", {&name}), "[null,12,\"a\\\"b\\\\\",true,[0.5]]");
  tInstrVar flag{tString("flag")};
  EXPECT_EQ(object.Text("GETJSONTEXT", {&flag}), "false");
  tInstrVar missing{tString("missing")};
  EXPECT_EQ(object.Text("GETJSONTEXT", {&missing}), "null");
  EXPECT_EQ(object.Text("GETJSONTEXT"), "");
}

TEST_F(HashMapTest, StructuresThatContainThemselvesAreRefused) {
  const std::string refusal = "Invalid Circular Reference on tHashMap::toJSON";
  {
    JsonObject object;
    object->addValue(tString("me"), object.holder);
    EXPECT_EQ(AssertText([&] { object.Call("TOJSON"); }), refusal);
    EXPECT_EQ(AssertText([&] { object.Call("TOJSONFMT"); }), refusal);
    // Nothing is left marked: after the cycle is cut the text is written.
    object->delValue(tString("me"));
    EXPECT_EQ(object.Text("TOJSON"), "{}");
  }
  {
    tInstrVar array;
    array.ValueType('A');
    array.get_tVarList()->newEle()->assign(array);
    JsonObject object;
    object->addValue(tString("loop"), array);
    EXPECT_EQ(AssertText([&] { object.Call("TOJSON"); }), refusal);
    EXPECT_EQ(AssertText([&] { tHashMap::ArrayToString(array, nullptr); }), refusal);
    EXPECT_EQ(array.get_tVarList()->guard, 0);
    array.freeVar();
  }
}

TEST_F(HashMapTest, JsonObjectsDieWithTheirLastHolder) {
  Deaths::objects() = 0;
  {
    tInstrVar a, b;
    auto* object = new CountedHashMap();
    a = static_cast<tHashMap*>(object);
    b.assign(a);
    EXPECT_EQ(object->refCount, 2);
    a.setNil();
    EXPECT_EQ(Deaths::objects(), 0);
    EXPECT_EQ(object->holders.Count(), 1);
  }
  EXPECT_EQ(Deaths::objects(), 1);

  // Nested objects read from text go with their parent (ASan checks).
  {
    JsonObject object;
    ASSERT_TRUE(object.FromJson("{\"a\":{\"b\":{\"c\":[1,{\"d\":2}]}}}"));
  }

  // Objects of an application go with it, cycles included.
  Deaths::objects() = 0;
  {
    tPublicEnv app;
    auto* first = new CountedHashMap(&app.baseFrame);
    auto* second = new CountedHashMap(&app.baseFrame);
    tInstrVar v1, v2;
    v1 = static_cast<tHashMap*>(first);
    v2 = static_cast<tHashMap*>(second);
    first->addValue(tString("other"), v2);
    second->addValue(tString("other"), v1);
    EXPECT_EQ(first->mgrListed, 1);
  }
  EXPECT_EQ(Deaths::objects(), 2);
}

TEST_F(HashMapTest, CopiesAndPairLists) {
  JsonObject object;
  object->addValue(tString("TYPE"), "t");
  object->addValue(tString("x"), 1.0);
  object->addValue(tString("REALNAME"), "r");
  tInstrVar inner;
  inner.ValueType('A');
  object->addValue(tString("list"), inner);

  tInstrVar copy;
  object->createCopy(copy);
  tHashMap* copied = copy.get_tJsonObj();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, object.get());
  EXPECT_EQ(copied->refCount, 1);
  EXPECT_EQ(copied->app, nullptr);
  tInstrVar shared;
  copied->getValue(tString("list"), shared);
  EXPECT_EQ(shared.get_tVarList(), inner.get_tVarList());  // arrays are shared

  tInstrVar pairs;
  object->getList(pairs);
  tVarList* list = pairs.get_tVarList();
  ASSERT_EQ(list->Count(), 4);
  // The two ordinary properties first, numbered from 3 in bucket order; then
  // REALNAME (2) and TYPE (1).
  for (int i = 0; i < 2; ++i) {
    tVarList* pair = list->Get(i)->get_tVarList();
    ASSERT_EQ(pair->Count(), 3);
    EXPECT_GE(pair->Get(2)->get_vekdouble(), 3);
    EXPECT_LE(pair->Get(2)->get_vekdouble(), 6);
  }
  EXPECT_STREQ(list->Get(2)->get_tVarList()->Get(0)->get_tString().Str(), "REALNAME");
  EXPECT_EQ(list->Get(2)->get_tVarList()->Get(2)->get_vekdouble(), 2);
  EXPECT_STREQ(list->Get(3)->get_tVarList()->Get(0)->get_tString().Str(), "TYPE");
  EXPECT_EQ(list->Get(3)->get_tVarList()->Get(2)->get_vekdouble(), 1);

  object->deepCopy = 1;
  tInstrVar deep;
  object->getList(deep);
  for (int i = 0; i < deep.get_tVarList()->Count(); ++i) {
    tVarList* pair = deep.get_tVarList()->Get(i)->get_tVarList();
    if (strcmp(pair->Get(0)->get_tString().Str(), "list") == 0) {
      EXPECT_NE(pair->Get(1)->get_tVarList(), inner.get_tVarList());
    }
  }
}

TEST_F(HashMapTest, BoundPropertiesAreWrittenThroughTheValue) {
  JsonObject object;
  tInstrVar bound;
  object->GetProperty(tString("p"), nullptr, bound, 1);
  bound = tString("written");
  tInstrVar read;
  object->GetProperty(tString("p"), nullptr, read, 0);
  EXPECT_STREQ(read.get_tString().Str(), "written");
  tInstrVar* ref = nullptr;
  object->GetPropertyRef(tString("q"), nullptr, &ref);
  *ref = 2.0;
  EXPECT_EQ(object.Text("TOJSON"), "{\"p\":\"written\",\"q\":2}");
  bound.setNil();  // stops borrowing before the property goes
}

TEST_F(HashMapTest, MethodCallNodesReachJsonObjects) {
  JsonObject object;
  object->addValue(tString("k"), 1.0);
  auto* node = new tInstrVar();
  node->assign(object.holder);
  tMethodCall call(1, node, new tIdentifier(1, "toJson"), new tStatList());
  call.run(nullptr, nullptr);
  EXPECT_STREQ(call.get_tString().Str(), "{\"k\":1}");

  auto* other = new tInstrVar();
  other->assign(object.holder);
  tMethodCall unknown(1, other, new tIdentifier(1, "nosuch"), nullptr);
  try {
    unknown.run(nullptr, nullptr);
    ADD_FAILURE() << "no error";
  } catch (tRtException* e) {
    EXPECT_STREQ(e->message.Str(), "Cannot find method JSONOBJECT:NOSUCH");
    delete e;
  }
}

}  // namespace
