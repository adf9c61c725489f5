#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "stream_fixtures.h"
#include "test_hooks.h"
#include "vm/nodes/identifier.h"
#include "vm/values/instrvarcache.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/print/srcfile.h"
#include "vm/values/varlist.h"
#include "vm_fixtures.h"

namespace {

class IdentifierTest : public HookedTest {};

std::string Str(tInstrVar& v) { return v.get_tString().Str(); }
std::string Str(const tString& s) { return s.Str(); }

TEST_F(IdentifierTest, ConstantKinds) {
  struct Case {
    int kind;
    const char* text;
    char letter;
    double number;
  };
  const Case cases[] = {
      {eConstLogical, "T", 'L', 1},   {eConstLogical, "TRUE", 'L', 1}, {eConstLogical, "F", 'L', 0},
      {eConstLogical, "", 'L', 0},    {eConstNumber, "1.5", 'N', 1.5}, {eConstNumber, "abc", 'N', 0},
      {eConstNumber, "12e2", 'N', 1200}, {eConstText, "", 'C', 0},    {7, "1", 'U', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    tConst constant(3u, c.kind, c.text);
    EXPECT_EQ(constant.line, 3);
    ASSERT_EQ(constant.Type(), c.letter);
    if (c.letter == 'L') {
      EXPECT_EQ(static_cast<unsigned char>(constant), c.number);
    }
    if (c.letter == 'N') {
      EXPECT_DOUBLE_EQ(constant.get_vekdouble(), c.number);
    }
  }
  tConst joined(1u, eConstText, "ab", "cd");
  EXPECT_EQ(Str(joined), "abcd");
  tConst alone(1u, eConstText, "ab", nullptr);
  EXPECT_EQ(Str(alone), "ab");
}

// A process whose locale writes numbers with a comma still reads "1.5" as
// one and a half.
TEST_F(IdentifierTest, NumbersReadInTheCLocale) {
  const std::string before = setlocale(LC_NUMERIC, nullptr);
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "pt_BR.UTF-8"};
  bool switched = false;
  for (const char* name : commaLocales) switched = switched || setlocale(LC_NUMERIC, name) != nullptr;
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  tConst constant(1u, eConstNumber, "1.5");
  setlocale(LC_NUMERIC, before.c_str());
  EXPECT_DOUBLE_EQ(constant.get_vekdouble(), 1.5);
}

TEST_F(IdentifierTest, IdentifierNames) {
  tIdentifier token(2u, ":abc", true);
  EXPECT_STREQ(token.name(), "ABC");
  EXPECT_EQ(token.eType(), 27);
  tIdentifier asWritten(2u, "abc", false);
  EXPECT_STREQ(asWritten.name(), "abc");
  tIdentifier plain(2u, "Total");
  EXPECT_STREQ(plain.name(), "TOTAL");
  EXPECT_EQ(Str(plain.vName(nullptr)), "TOTAL");

  tIdentifierTyped typed(4u, "n", 'N', nullptr);
  EXPECT_EQ(typed.eType(), 116);
  std::unique_ptr<tInstrVar> copy(typed.clone());
  auto* typedCopy = dynamic_cast<tIdentifierTyped*>(copy.get());
  ASSERT_NE(typedCopy, nullptr);
  EXPECT_STREQ(typedCopy->name(), "N");
  EXPECT_EQ(typedCopy->typeLetter, 'N');
  EXPECT_EQ(typedCopy->line, 4);
}

TEST_F(IdentifierTest, Translations) {
  tIdentifier name(1u, "name");
  tString out("a + ");
  EXPECT_TRUE(name.translate(nullptr, static_cast<eLanguage>(3), nullptr, out));
  EXPECT_STREQ(out.Str(), "A + NAME");
  tString sql("a + ");
  EXPECT_TRUE(name.translate(nullptr, static_cast<eLanguage>(16), nullptr, sql));
  EXPECT_STREQ(sql.Str(), "a + NAME");

  tNil nil(5u);
  for (int code : {16, 17, 18, 19, 20}) {
    tString text;
    EXPECT_TRUE(nil.translate(nullptr, static_cast<eLanguage>(code), nullptr, text));
    EXPECT_STREQ(text.Str(), "NULL");
  }
  for (int code : {3, 13, 15, 21}) {
    tString text;
    EXPECT_FALSE(nil.translate(nullptr, static_cast<eLanguage>(code), nullptr, text));
    EXPECT_STREQ(text.Str(), "");
  }
  EXPECT_EQ(Str(nil.vName(nullptr)), "Nil");

  tSrcFile file;
  EXPECT_TRUE(nil.transNorel(nullptr, file));
  EXPECT_TRUE(name.transNorel(nullptr, file));
  EXPECT_FALSE(nil.transCpp(nullptr, file));
  EXPECT_FALSE(name.transCpp(nullptr, file));
  EXPECT_EQ(file.Count(), 5);
  EXPECT_STREQ(file[0]->Str(), "NAME");
  EXPECT_STREQ(file[4]->Str(), "NIL");
  tNil lineless;
  tSrcFile empty;
  EXPECT_TRUE(lineless.transNorel(nullptr, empty));
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(IdentifierTest, InternalErrors) {
  tConst constant(1u, eConstText, "x");
  tNil nil(1u);
  tIdentifier name(1u, "x");
  tConstRef ref(1u);
  EXPECT_EQ(AssertText([&] { constant.setNil(); }), "Invalid call to tConst::setNil()");
  EXPECT_EQ(AssertText([&] { nil.setNil(); }), "Invalid call to tConst::setNil()");
  EXPECT_EQ(AssertText([&] { name.setNil(); }), "Invalid call to tIdentifier::setNil()");
  EXPECT_EQ(AssertText([&] { ref.setNil(); }), "Invalid call to tConstRef::setNil()");
  EXPECT_EQ(AssertText([&] { delete nil.clone(); }), "method clone not implemented - derived of tConst");
}

TEST_F(IdentifierTest, ClonesAndDisplay) {
  tConst text(6u, eConstText, "abc");
  std::unique_ptr<tInstrVar> copy(text.clone());
  EXPECT_EQ(copy->eType(), 25);
  EXPECT_EQ(copy->line, 6);
  EXPECT_EQ(Str(*copy), "abc");
  EXPECT_EQ(Str(text.vName(nullptr)), "\"abc\"");
  tConst number(1u, eConstNumber, "2.5");
  EXPECT_EQ(Str(number.vName(nullptr)), "2.5");

  tConstRef ref(8u);
  static_cast<tInstrVar&>(ref) = tString("pooled");
  std::unique_ptr<tInstrVar> plain(ref.clone());
  EXPECT_EQ(plain->eType(), 25);
  EXPECT_EQ(plain->line, 8);
  EXPECT_EQ(Str(*plain), "pooled");

  tIdentifier name(2u, "abc");
  std::unique_ptr<tInstrVar> walked(name.walkNode(static_cast<eWalkOp>(4), nullptr));
  ASSERT_NE(walked.get(), &name);
  EXPECT_STREQ(walked->name(), "ABC");
  EXPECT_EQ(name.walkNode(static_cast<eWalkOp>(2), nullptr), &name);
  EXPECT_EQ(text.walkNode(static_cast<eWalkOp>(7), nullptr), &text);
}

// Resetting and saving values between runs pass over the leaves.
TEST_F(IdentifierTest, LeavesKeepTheirValuesAcrossResets) {
  tStatList list;
  list.Add(new tConst(1u, eConstNumber, "4"));
  list.Add(new tIdentifier(1u, "f"));
  list.newValue();
  list.reset();
  list.deleteValue();
  EXPECT_DOUBLE_EQ(list[0]->get_vekdouble(), 4);
  EXPECT_STREQ(list[1]->name(), "F");
}

TEST_F(IdentifierTest, ConstantReferences) {
  tPublicEnv app;
  tInterFunction function;
  function.constList = new tAutoArray<tInstrVar>();
  function.constList->Add(new tConst(0u, eConstText, "first"));
  function.constList->Add(new tConst(0u, eConstNumber, "2"));
  tConstRef ref(3u);
  ref.index = 1;
  ref.link(nullptr, &function);
  EXPECT_DOUBLE_EQ(ref.get_vekdouble(), 2);

  tSrcFile file;
  EXPECT_FALSE(ref.transNorel(&app.baseFrame, file));
  EXPECT_STREQ(file[2]->Str(), "#CONST_UNDEF#");
  app.printingFunction = &function;
  ref.index = 0;
  tSrcFile regenerated;
  EXPECT_TRUE(ref.transNorel(&app.baseFrame, regenerated));
  EXPECT_STREQ(regenerated[2]->Str(), "\"first\"");
  app.printingFunction = nullptr;
}

// ---- The constant exchange at link time ----------------------------------------------------

tInstrVar Pairs(const std::vector<std::vector<const char*>>& pairs) {
  tInstrVar value;
  auto* list = new tVarList();
  value = list;
  for (const auto& items : pairs) {
    tInstrVar* element = list->newEle();
    auto* pair = new tVarList();
    *element = pair;
    for (const char* item : items) *pair->newEle() = tString(item);
  }
  return tInstrVar(value);
}

std::string Exchanged(tPublicEnv& app, const char* text) {
  tProgram program(&app);
  tConst constant(1u, eConstText, text);
  constant.link(&program, nullptr);
  return Str(constant);
}

TEST_F(IdentifierTest, ExchangeRewritesCharacterConstants) {
  struct Case {
    std::vector<std::vector<const char*>> pairs;
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{{"ab", "xyz"}}, "AB ab Ab", "XYz xyz Xyz"},
      {{{"color", "colour"}}, "Color of COLOR", "Colour of COLOUr"},
      {{{"colour", "color"}}, "COLOUR", "COLOR"},
      {{{"x", ""}}, "xAxBX", "AB"},
      {{{"a", "b"}, {"b", "c"}}, "ab", "cc"},
      {{{"aa", "a"}}, "aaaa", "aa"},
      {{{"", "z"}}, "abc", "abc"},
      {{}, "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tPublicEnv app;
    tInstrVar pairs = Pairs(c.pairs);
    app.setXCghConstArray(pairs);
    EXPECT_EQ(Exchanged(app, c.text), c.expected);
  }
}

TEST_F(IdentifierTest, ExchangeLeavesOtherConstantsAlone) {
  tPublicEnv app;
  EXPECT_EQ(Exchanged(app, "ab"), "ab");  // no exchange value set
  tInstrVar pairs = Pairs({{"ab", "xyz"}});
  app.setXCghConstArray(pairs);
  tConst number(1u, eConstNumber, "5");
  tProgram program(&app);
  number.link(&program, nullptr);
  EXPECT_DOUBLE_EQ(number.get_vekdouble(), 5);
  tConst unlinked(1u, eConstText, "ab");
  unlinked.link(nullptr, nullptr);
  EXPECT_EQ(Str(unlinked), "ab");
  tProgram orphan(nullptr);
  unlinked.link(&orphan, nullptr);
  EXPECT_EQ(Str(unlinked), "ab");
}

TEST_F(IdentifierTest, AnInvalidExchangeElementIsReportedAndSkipped) {
  tPublicEnv app;
  tInstrVar pairs = Pairs({{"ab"}, {"ab", "cd"}});
  app.setXCghConstArray(pairs);
  EXPECT_EQ(Exchanged(app, "ab"), "cd");
  EXPECT_NE(testhooks::AllLogText().find("invalid xchgconst array"), std::string::npos);
}

// Constants read from a stream share one text per distinct text: the
// exchange rewrites all of them at once.
TEST_F(IdentifierTest, ExchangeReachesEveryConstantSharingTheText) {
  tPublicEnv app;
  tConst written(1u, eConstText, "ab");
  const Bytes record = Record(written);
  auto first = ReadBack(record, &app);
  auto second = ReadBack(record, &app);
  tInstrVar pairs = Pairs({{"ab", "xyz"}});
  app.setXCghConstArray(pairs);
  tProgram program(&app);
  first->link(&program, nullptr);
  EXPECT_EQ(Str(*first), "xyz");
  EXPECT_EQ(Str(*second), "xyz");
}

}  // namespace
