#include <gtest/gtest.h>

#include <string>

#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "object_fixtures.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/vars.h"
#include "vm/values/hashmap.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/values/varlist.h"
#include "vm/values/varprop.h"
#include "vm_fixtures.h"

namespace {

class AssignTest : public HookedTest {};

class NamedInstance : public tClassInstance {
 public:
  using tClassInstance::tClassInstance;
  void setVariableName(tString name) override { given = name.Str(); }
  std::string given;
};

tString Text(tInstrVar& v) { return v.get_tString(); }

TEST_F(AssignTest, ValuesSharingOneContentAssignNothing) {
  tInstrVar owner(tString("kept"));
  tInstrVar borrower;
  borrower.assignRef(owner);
  borrower.assign(owner);
  owner.assign(borrower);
  EXPECT_STREQ(Text(owner).Str(), "kept");
  EXPECT_EQ(borrower.Content(), owner.Content());
}

// Scalars are copied, shared data shared, blocks copied onto the same body.
TEST_F(AssignTest, EachLetterIsCopiedOrSharedByType) {
  tInstrVar text(tString("abc"));
  tInstrVar number;
  number = 4.5;
  tInstrVar date;
  date = static_cast<long double>(45000);
  tInstrVar logical;
  logical = static_cast<unsigned char>(1);
  tInstrVar decimal;
  decimal.ValueType('F');
  decimal.get_tDecimal()->fromString(tString("12.345"));
  tInstrVar array;
  array.ValueType('A');
  tInstrVar json;
  json = new tHashMap(nullptr);
  tInstrVar block;
  std::unique_ptr<tCodeBlock> made(MakeBlock([](tArray<tInstrVar>*, tInstrVar& r) { r = 1.0; }));
  block.setCB(made.get());
  tClassInterface intf("THING");
  tInstrVar object;
  object.assignObj(new tClassInstance(&intf, nullptr));

  tInstrVar target;
  target.assign(text);
  EXPECT_EQ(target.Type(), 'C');
  EXPECT_STREQ(Text(target).Str(), "abc");
  target.assign(number);
  EXPECT_EQ(target.Type(), 'N');
  EXPECT_EQ(target.get_vekdouble(), 4.5);
  target.assign(date);
  EXPECT_EQ(target.Type(), 'D');
  EXPECT_EQ(static_cast<long double>(target), 45000);
  target.assign(logical);
  EXPECT_EQ(static_cast<unsigned char>(target), 1);
  target.assign(decimal);
  EXPECT_EQ(target.Type(), 'F');
  EXPECT_NE(target.get_tDecimal(), decimal.get_tDecimal());
  EXPECT_EQ(target._compare(decimal, 'F', 'F', 0, 1, nullptr, nullptr), 0);
  target.assign(array);
  EXPECT_EQ(target.get_tVarList(), array.get_tVarList());
  EXPECT_EQ(array.get_tVarList()->refCount, 2);
  target.assign(json);
  EXPECT_EQ(target.get_tJsonObj(), json.get_tJsonObj());
  EXPECT_EQ(json.get_tJsonObj()->refCount, 2);
  EXPECT_EQ(array.get_tVarList()->refCount, 1);
  target.assign(block);
  EXPECT_NE(target.get_tCodeBlock(), block.get_tCodeBlock());
  EXPECT_EQ(target.get_tCodeBlock()->compiled, made->compiled);
  EXPECT_EQ(made->compiled->refs, 3);
  target.assign(object);
  EXPECT_EQ(target.get_tClassInstance(), object.get_tClassInstance());
  EXPECT_EQ(object.get_tClassInstance()->refCount, 2);
  tInstrVar nil;
  target.assign(nil);
  EXPECT_EQ(target.Type(), 'U');
  EXPECT_EQ(object.get_tClassInstance()->refCount, 1);
}

TEST_F(AssignTest, NumbersIntoDecimals) {
  tInstrVar three;
  three = 3.0;
  tInstrVar decimal;
  decimal.ValueType('F');
  decimal.assign(three);
  EXPECT_EQ(decimal.Type(), 'F');
  EXPECT_EQ(decimal.get_vekdouble(), 3.0);

  tInstrVar typed;
  typed.ValueType('U');
  typed.Content()->setContType(ctDecimal);
  typed.assign(three);
  EXPECT_EQ(typed.Type(), 'F');
  EXPECT_EQ(typed.get_vekdouble(), 3.0);

  // A decimal copy keeps the source's precision and scale, and an untyped
  // target takes over the decimal declared type.
  tInstrVar source;
  source.ValueType('U');
  source.Content()->setContType(ctDecimal);
  source.ValueType('F');
  source.get_tDecimal()->precision = 10;
  source.get_tDecimal()->scale = 4;
  tInstrVar copy;
  copy.assign(source);
  EXPECT_EQ(copy.get_tDecimal()->precision, 10);
  EXPECT_EQ(copy.get_tDecimal()->scale, 4);
  EXPECT_EQ(copy.Content()->contType, ctDecimal);
  EXPECT_NE(copy.Content()->pType, nullptr);
}

TEST_F(AssignTest, FixedLengthTexts) {
  tInstrVar fixed;
  fixed.ValueType('Y');
  fixed = tString("x");
  EXPECT_EQ(fixed.Type(), 'C');  // a text makes a "Y" value "C"

  struct Case {
    const char* text;
    int length;
    const char* expected;
  };
  const Case cases[] = {{"abcdefgh", 5, "abcde"}, {"ab", 5, "ab   "}, {"abc", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    tInstrVar source;
    source.ValueType('Y');
    *source.Data()->str = c.text;
    source.Content()->pType = new rContentTypeSimple(c.length, 0);
    tInstrVar target;
    target.assign(source);
    EXPECT_EQ(target.Type(), 'C');
    EXPECT_STREQ(Text(target).Str(), c.expected);
  }
}

TEST_F(AssignTest, DatesInFieldsTravelAsText) {
  FakeField field("BIRTH", 'D');
  tInstrVar bound;
  bound.assignFld(&field);
  bound = EncodeDate(2024, 3, 9, 0, false);
  EXPECT_EQ(field.text, "2024/03/09");
  EXPECT_EQ(bound.ConvFldDate(), EncodeDate(2024, 3, 9, 0, false));
  EXPECT_EQ(bound.get_vekdouble(), static_cast<double>(EncodeDate(2024, 3, 9, 0, false)));
  tInstrVar copy;
  copy.assign(bound);
  EXPECT_EQ(copy.Type(), 'D');
  EXPECT_EQ(static_cast<long double>(copy), EncodeDate(2024, 3, 9, 0, false));
  field.text = "2024/03";
  EXPECT_EQ(bound.ConvFldDate(), 0);
}

TEST_F(AssignTest, FieldNumbersReadRoundedTo12Decimals) {
  FakeField field("AMOUNT", 'N');
  field.number = -1.2345678901236;
  tInstrVar bound;
  bound.assignFld(&field);
  EXPECT_DOUBLE_EQ(bound.get_vekdouble(), -1.234567890124);
  EXPECT_EQ(static_cast<double>(bound), -1.2345678901236);
  bound = 2.5;
  EXPECT_EQ(field.number, 2.5);

  FakeField flag("ACTIVE", 'L');
  tInstrVar logical;
  logical.assignFld(&flag);
  logical = static_cast<unsigned char>(1);
  EXPECT_EQ(flag.number, 1);
  EXPECT_EQ(static_cast<unsigned char>(logical), 1);
  FakeField name("NAME", 'C');
  tInstrVar text;
  text.assignFld(&name);
  text = tString("Ann");
  EXPECT_EQ(name.text, "Ann");
  EXPECT_STREQ(Text(text).Str(), "Ann");
}

// A field takes only values of its own type.
TEST_F(AssignTest, FieldsRefuseOtherTypes) {
  FakeField field("CODE", 'X');
  tInstrVar bound;
  bound.assignFld(&field);
  tVarList array;
  const std::string refusal = "Invalid data type on (CODE)";
  EXPECT_EQ(AssertText([&] { bound = tString("a"); }), refusal);
  EXPECT_EQ(AssertText([&] { bound = 1.0; }), refusal);
  EXPECT_EQ(AssertText([&] { bound = static_cast<long double>(1); }), refusal);
  EXPECT_EQ(AssertText([&] { bound = static_cast<unsigned char>(1); }), refusal);
  EXPECT_EQ(AssertText([&] { bound = &array; }), refusal);
  EXPECT_EQ(AssertText([&] { bound = static_cast<tHashMap*>(nullptr); }), refusal);
  EXPECT_EQ(AssertText([&] { bound.setCB(nullptr); }), refusal);
  EXPECT_EQ(array.refCount, 0);
}

TEST_F(AssignTest, ReadersRefuseTheWrongType) {
  tInstrVar text(tString("x"));
  tInstrVar nil;
  EXPECT_EQ(AssertText([&] { (void)static_cast<tVarList*>(text); }), "invalid typecast");
  EXPECT_TRUE(testhooks::Logs().empty());  // quiet
  EXPECT_EQ(AssertText([&] { (void)static_cast<tVarList*>(nil); }), "invalid typecast");
  EXPECT_EQ(nil.get_tVarList(), nullptr);
  EXPECT_EQ(static_cast<tClassInstance*>(nil), nullptr);
  EXPECT_EQ(AssertText([&] { (void)static_cast<tClassInstance*>(text); }), "invalid typecast");
  EXPECT_EQ(AssertText([&] { (void)static_cast<unsigned char>(text); }), "invalid typecast");
  EXPECT_EQ(AssertText([&] { (void)static_cast<long double>(text); }), "invalid typecast");
  EXPECT_EQ(AssertText([&] { (void)static_cast<double>(text); }), "invalid typecast");
  EXPECT_EQ(AssertText([&] { text.get_tDecimal(); }), "Variable is not a Decimal.");
  FakeField field("F", 'F');
  tInstrVar bound;
  bound.assignFld(&field);
  EXPECT_EQ(AssertText([&] { bound.get_tDecimal(); }), "Not expected.");
  // Pointer readers give only data of their own letter.
  EXPECT_EQ(text.get_tJsonObj(), nullptr);
  EXPECT_EQ(text.get_tCodeBlock(), nullptr);
  EXPECT_EQ(text.get_tClassInstance(), nullptr);
  EXPECT_EQ(text.get_vekdouble(), 0);
  tInstrVar strange;
  strange.ValueType('U');
  strange.Content()->kind = 4;
  EXPECT_EQ(AssertText([&] { strange.get_tString(); }), "invalid string operator");
  strange.Content()->kind = 0;
}

TEST_F(AssignTest, TheTextReferenceIsTheValuesOwnTextAndOnlyATextHasOne) {
  tInstrVar text(tString("abc"));
  static_cast<tString&>(text) += "d";
  EXPECT_STREQ(text.get_tString().Str(), "abcd");
  // Through a reference to the variable, the same text.
  tInstrVar alias;
  alias.assignRef(text);
  EXPECT_EQ(&static_cast<tString&>(alias), &static_cast<tString&>(text));

  tInstrVar nil, number, array;
  number = 2.0;
  array.ValueType('A');
  FakeField field("NAME", 'C');
  tInstrVar bound;
  bound.assignFld(&field);
  const struct {
    const char* what;
    tInstrVar& value;
  } refused[] = {{"nil", nil}, {"number", number}, {"array", array}, {"character field", bound}};
  for (const auto& r : refused) {
    testhooks::Clear();
    EXPECT_EQ(AssertText([&] { (void)static_cast<tString&>(r.value); }), "invalid typecast") << r.what;
    EXPECT_TRUE(testhooks::Logs().empty()) << r.what << ": quiet";
  }
  tInstrVar strange;
  strange.ValueType('U');
  strange.Content()->kind = 4;
  testhooks::Clear();
  EXPECT_EQ(AssertText([&] { (void)static_cast<tString&>(strange); }), "invalid string operator");
  EXPECT_FALSE(testhooks::Logs().empty()) << "an unknown access kind is logged";
  strange.Content()->kind = 0;
}

TEST_F(AssignTest, DeclaredTypesAreSetOnceAndChecked) {
  tInstrVar v;
  v.ValueType('U');
  rContent* c = v.Content();
  c->setContType(ctDate);
  c->setContType(ctDate);
  EXPECT_EQ(AssertText([&] { c->setContType(ctDecimal); }), "Change of type of already typed object.");
  EXPECT_EQ(c->pType->typeID(), 1);

  tInstrVar interval;
  interval.ValueType('U');
  interval.Content()->setContType(ctInterval);
  rContentTypeDateTime dateTime;
  EXPECT_EQ(AssertText([&] { interval.Content()->setPType(&dateTime); }), "Invalid Date pType ");
  rContentTypeSimple simple(5, 0);
  EXPECT_EQ(AssertText([&] { c->setPType(&simple); }), "Invalid Simple pType");
  tInstrVar plain;
  plain.ValueType('U');
  plain.Content()->contType = 3;
  rContentTypeInterval span;
  EXPECT_EQ(AssertText([&] { plain.Content()->setPType(&span); }), "Invalid Interval pType");
  EXPECT_EQ(AssertText([&] { contentVarNull->setContType(ctDate); }), "Invalid type change");
  EXPECT_EQ(AssertText([&] { contentVarNull->copyContType(c); }), "Invalid type change");

  tInstrVar copy;
  copy.ValueType('U');
  copy.Content()->copyContType(c);
  EXPECT_EQ(copy.Content()->contType, ctDate);
  ASSERT_NE(copy.Content()->pType, nullptr);
  EXPECT_NE(copy.Content()->pType, c->pType);

  // Storing a date validates a date-time descriptor.
  tInstrVar stamp;
  stamp.ValueType('U');
  stamp.Content()->setContType(ctDateTime);
  stamp = static_cast<long double>(100);
  EXPECT_EQ(static_cast<rContentTypeDateTime*>(stamp.Content()->pType)->valid, 1);
}

TEST_F(AssignTest, AssignedObjectsAreNamedAfterTheirTarget) {
  tPublicEnv app;
  tClassInterface intf("WIN");
  auto run = [&](tInstrVar* target, bool on) {
    app.setAssignVariableName(on ? 1 : 0);
    auto* object = new NamedInstance(&intf, &app);
    tInstrVar source;
    source.assignObj(object);
    tAssign node(target);
    node.assign(source);
    return object->given;
  };
  EXPECT_EQ(run(new tVarRefIdConst("X"), true), "X");
  EXPECT_EQ(run(new tUniConstArrayElement(new tVarRefIdConst("A"), 3), true), "A[3]");
  EXPECT_EQ(run(new tFindObject(new tVarRefIdConst("P"), new tInstrVar(tString("M"))), true), "P:M");
  EXPECT_EQ(run(new tFindObject(new tInstrVar(), new tInstrVar(tString("M"))), true), "M");
  EXPECT_EQ(run(new tUniConstArrayElement(new tInstrVar(), 3), true), "");
  EXPECT_EQ(run(new tVarRefIdConst("X"), false), "");
}

TEST_F(AssignTest, ABorrowingValueWritesTheOtherValuesContent) {
  tInstrVar owner;
  owner = 1.0;
  tInstrVar ref;
  ref = tString("released");  // freed when it starts borrowing (ASan)
  ref.assignRef(owner);
  EXPECT_TRUE(ref.Borrowed());
  ref = 2.0;
  EXPECT_EQ(owner.get_vekdouble(), 2.0);
  ref.setNil();
  EXPECT_EQ(ref.Content(), contentVarNull);
  EXPECT_EQ(owner.get_vekdouble(), 2.0);
  // Borrowing from a nil value gives it a content of its own first.
  tInstrVar empty;
  ref.assignRef(empty);
  EXPECT_FALSE(empty.Borrowed());
  EXPECT_EQ(ref.Content(), empty.Content());
}

// Kinds 1 and 3: reads run the getter, writes store into the property's own
// value and run the setter.
TEST_F(AssignTest, PropertyContentsReadAndWriteThroughTheirObjects) {
  BoxClass box;
  tLocalEnv frame(nullptr, nullptr, nullptr);
  auto* person = new BoxObject(&box, &frame, 0);
  tInstrVar holder;
  holder.assignObj(person);
  tInstrVar name;
  name.assignObjProp(new tClassProp(nullptr, person, &box, box.members[0]));
  name = tString("Eve");
  EXPECT_STREQ(Text(person->stored).Str(), "Eve");
  EXPECT_EQ(name.Type(), 'C');
  person->stored = tString("Bob");
  EXPECT_STREQ(Text(name).Str(), "Bob");
  tInstrVar copy;
  copy.assign(name);
  EXPECT_STREQ(Text(copy).Str(), "Bob");

  int reads = 0;
  double stored = 0;
  std::unique_ptr<tCodeBlock> accessor(MakeBlock([&](tArray<tInstrVar>* args, tInstrVar& result) {
    if (args->Count() > 1) {
      stored = args->Get(1)->get_vekdouble();
      result = stored * 10;
    } else {
      ++reads;
      result = 42.0;
    }
  }));
  tInstrVar variable;
  variable.assignVarProp(new tVarProp(nullptr, accessor.get(), "V"));
  EXPECT_EQ(variable.get_vekdouble(), 42.0);
  EXPECT_EQ(reads, 1);
  variable = 3.0;
  EXPECT_EQ(stored, 3.0);
  EXPECT_EQ(variable.Type(), 'N');
  tInstrVar plain;
  plain.assign(variable);  // a read: the getter runs
  EXPECT_EQ(plain.get_vekdouble(), 42.0);
  EXPECT_EQ(reads, 2);
}

TEST_F(AssignTest, NilFromAPropertyVariableTakesWhatItsGetterGives) {
  std::unique_ptr<tCodeBlock> accessor(
      MakeBlock([](tArray<tInstrVar>* args, tInstrVar& result) { result = args->Count() > 1 ? 0.0 : 8.0; }));
  tInstrVar variable;
  variable.assignVarProp(new tVarProp(nullptr, accessor.get(), "N"));
  EXPECT_EQ(variable.Type(), 'U');
  tInstrVar target;
  target.assign(variable);
  EXPECT_EQ(target.Type(), 'N');
  EXPECT_EQ(target.get_vekdouble(), 8.0);
}

}  // namespace
