// Arrays in compiled programs, as compiled and as saved and read back (where
// a one-subscript access becomes one of its single-subscript forms): literals,
// nested and multi-subscript access, stores through an element, JSON values
// and objects indexed by name, and the errors of each form.
#include <gtest/gtest.h>

#include <string>

#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/objects/classinst.h"
#include "vm/values/hashmap.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

void Numbers(tInstrVar& value, std::initializer_list<double> numbers) {
  value.ValueType('A');
  for (double n : numbers) *value.get_tVarList()->newEle() = n;
}

// TJSON(): a JSON object {"name": 5}; TJSONARRAY(): a JSON value holding the
// array {10, 20}; TOBJ(): an object whose NAME is "n" and LIST {1, 2}.
void RegisterBuiltins(tPublicEnv* app) {
  static HostBuiltin* builtins[] = {
      new HostBuiltin("TJSON",
                      [](tPublicEnv*, tStatList*, tInstrVar* r) {
                        auto* json = new tHashMap(nullptr);
                        json->addValue(tString("name"), 5.0);
                        *r = json;
                      }),
      new HostBuiltin("TJSONARRAY",
                      [](tPublicEnv*, tStatList*, tInstrVar* r) {
                        auto* json = new tHashMap(nullptr);
                        Numbers(*json, {10, 20});
                        *r = json;
                      }),
      new HostBuiltin("TOBJ",
                      [](tPublicEnv* a, tStatList*, tInstrVar* r) {
                        static tClassInterface* cls = [] {
                          auto* c = new tClassInterface("HOLDER", nullptr, 0, nullptr, 0, nullptr, nullptr);
                          c->AddDataMember("NAME");
                          c->AddDataMember("LIST");
                          return c;
                        }();
                        auto* object = new tClassInstance(cls, &a->baseFrame, 0);
                        tInstrVar name(tString("n")), list;
                        Numbers(list, {1, 2});
                        for (auto [member, value] : {std::pair{"NAME", &name}, std::pair{"LIST", &list}}) {
                          tInstrVar* slot = nullptr;
                          object->GetProperty(member, &a->baseFrame, &slot, nullptr, 0);
                          slot->assign(*value);
                        }
                        r->assignObj(object);
                      }),
  };
  for (HostBuiltin* b : builtins) app->baseFrame.func(b, 0);
}

class ArrayHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
};

std::string Lines(const std::string& text) { return SourceLines(text, '|'); }

struct Case {
  const char* what;
  const char* source;
  const char* prints;
  // What a reloaded program prints when its single-subscript form differs.
  const char* reloadedPrints = nullptr;
};

void RunCases(const Case* begin, const Case* end, const char* sourceName = "t.gdw") {
  for (const Case* c = begin; c != end; ++c) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const char* expected = reloaded && c->reloadedPrints ? c->reloadedPrints : c->prints;
      EXPECT_EQ(host.Run(Lines(c->source), sourceName, "T"), expected)
          << c->what << (reloaded ? " (reloaded)" : " (compiled)");
    }
  }
}

TEST_F(ArrayHostTest, LiteralsAndAccess) {
  const Case cases[] = {
      {"an empty literal", "FUNCTION T()|RETURN {}", "{}"},
      {"a nested literal", "FUNCTION T()|RETURN {1, {2, 3}}", "{1, {2, 3}}"},
      {"the literal is new on every run",
       "FUNCTION MK()|RETURN {0}|FUNCTION T()|LOCAL a := MK(), b := MK()|a[1] := 9|RETURN {a, b}", "{{9}, {0}}"},
      {"a constant subscript", "FUNCTION T()|LOCAL a := {10, 20, 30}|RETURN a[2]", "20"},
      {"a computed subscript", "FUNCTION T()|LOCAL a := {10, 20, 30}, i := 3|RETURN a[i]", "30"},
      {"a fractional subscript is truncated", "FUNCTION T()|LOCAL a := {10, 20}, i := 1.9|RETURN a[i]", "10"},
      {"a[2, 3] and a[2][3] read the same element",
       "FUNCTION T()|LOCAL a := {1, {2, 3, 4}}|RETURN a[2, 3] + a[2][3]", "8"},
      {"a[2, 3] stores into the nested array",
       "FUNCTION T()|LOCAL a := {1, {2, 3, 4}}|a[2, 3] := 7|RETURN a[2][3]", "7"},
      {"a[2][3] stores into the nested array",
       "FUNCTION T()|LOCAL a := {1, {2, 3, 4}}|a[2][3] := 5|RETURN a", "{1, {2, 3, 5}}"},
      {"a store through a computed subscript",
       "FUNCTION T()|LOCAL a := {1, 2}, i := 2|a[i] := 'x'|RETURN a", "{1, x}"},
      {"a compound store through an element", "FUNCTION T()|LOCAL a := {1, 2}|a[2] += 40|RETURN a[2]", "42"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST_F(ArrayHostTest, Failures) {
  const Case cases[] = {
      {"index 0, constant subscript", "FUNCTION T()|LOCAL a := {1}|RETURN a[0]",
       "error 2: array out of bounds ( 0 of 1 ) ", "error 2: array out of bounds "},
      {"past the end, computed subscript", "FUNCTION T()|LOCAL a := {1}, i := 2|RETURN a[i]",
       "error 2: array out of bounds ( 2 of 1 ) ", "error 2: array out of bounds [2] of [1] "},
      {"past the end, two subscripts", "FUNCTION T()|LOCAL a := {{1}}|RETURN a[1, 2]",
       "error 2: array out of bounds ( 2 of 1 ) "},
      {"a text subscript", "FUNCTION T()|LOCAL a := {1}, c := 'x'|RETURN a[c]",
       "error 33: type mismatch in array subscriptor - expected N->C"},
      {"a text subscript, two subscripts", "FUNCTION T()|LOCAL a := {{1}}, c := 'x'|RETURN a[1, c]",
       "error 33: type mismatch in array subscriptor - expected N->C"},
      {"indexing a number", "FUNCTION T()|LOCAL n := 5|RETURN n[1]", "error 33: variable is not array - Type [N]"},
      {"indexing a number by a computed subscript", "FUNCTION T()|LOCAL n := 5, i := 1|RETURN n[i]",
       "error 33: variable is not array - Type [N]"},
      {"indexing a number below an array", "FUNCTION T()|LOCAL a := {5}|RETURN a[1, 1]",
       "error 33: variable is not array - Type [N]"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST_F(ArrayHostTest, MembersByName) {
  const Case cases[] = {
      {"a member by a computed subscript", "FUNCTION T()|LOCAL j := TJSON(), c := 'name'|RETURN j[c]", "5"},
      {"a member by a constant", "FUNCTION T()|LOCAL j := TJSON()|RETURN j['name'] + 1", "6"},
      {"a member by two subscripts' first", "FUNCTION T()|LOCAL a := {TJSON()}|RETURN a[1, 'name']", "5"},
      {"a store into a member", "FUNCTION T()|LOCAL a := {TJSON()}|a[1, 'name'] := 7|RETURN a[1]['name']", "7"},
      {"a number subscript on an object", "FUNCTION T()|LOCAL j := TJSON(), i := 1|RETURN j[i]",
       "error 33: property name is not a char - Type [N]"},
      {"a number subscript, two subscripts", "FUNCTION T()|LOCAL a := {TJSON()}|RETURN a[1, 1]",
       "error 33: property name is not a char - Type [N]"},
      {"a JSON array by a computed subscript", "FUNCTION T()|LOCAL j := TJSONARRAY(), i := 2|RETURN j[i]", "20"},
      {"a JSON array, two subscripts", "FUNCTION T()|LOCAL a := {TJSONARRAY()}|RETURN a[1, 2]", "20"},
      {"a JSON array by a constant", "FUNCTION T()|LOCAL j := TJSONARRAY()|RETURN j[2]", "20",
       "error 33: variable is not array - Type [J]"},
      {"an object's member by name", "FUNCTION T()|LOCAL o := TOBJ(), c := 'name'|RETURN o[c]", "n"},
      {"through an object's member", "FUNCTION T()|LOCAL o := TOBJ()|RETURN o['list', 2]", "2"},
      {"a store reaches the object's member", "FUNCTION T()|LOCAL o := TOBJ(), c := 'name'|o[c] := 'm'|RETURN o[c]",
       "m"},
      {"a store through an object's member", "FUNCTION T()|LOCAL o := TOBJ()|o['list', 2] := 7|RETURN o['list', 2]",
       "7"},
      {"a number subscript on an object", "FUNCTION T()|LOCAL o := TOBJ(), i := 1|RETURN o[i]",
       "error 33: property name is not a char - Type [N]"},
      {"an object by a constant", "FUNCTION T()|LOCAL o := TOBJ()|RETURN o[1]",
       "error 33: property name is not a char - Type [N]", "error 33: variable is not array - Type [O]"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

}  // namespace

namespace {

// A failed access inside TRY leaves the TRY part at once.
TEST_F(ArrayHostTest, FailuresInsideTry) {
  const Case cases[] = {
      {"a constant subscript", "FUNCTION T()|LOCAL n := 0, a := {1}|TRY|n := a[2]|n := 5|CATCH e|n := 7|ENDTRY|RETURN n",
       "7"},
      {"a computed subscript",
       "FUNCTION T()|LOCAL n := 0, a := {1}, i := 0|TRY|n := a[i]|n := 5|CATCH e|n := 7|ENDTRY|RETURN n", "7"},
      {"two subscripts",
       "FUNCTION T()|LOCAL n := 0, a := {{1}}|TRY|n := a[1, \"x\"]|n := 5|CATCH e|n := 7|ENDTRY|RETURN n", "7"},
  };
  RunCases(std::begin(cases), std::end(cases), "t.yelk");
}

}  // namespace
