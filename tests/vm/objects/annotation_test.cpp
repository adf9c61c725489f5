// Annotation uses built from argument lists as the parser hands them over:
// constant references resolved through the function's constant table,
// property names that are no variable references, and what is left to the
// caller.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vm/objects/classintf.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/vars.h"

namespace {

tInstrVar* Text(const char* text) { return new tConst(1u, eConstText, text); }

tInstrVar* ConstRef(int index) {
  auto* ref = new tConstRef(1u);
  ref->index = index;
  return ref;
}

tInstrVar* Pair(tInstrVar* left, tInstrVar* right) {
  auto* pair = new tCompare(1u, 0);
  pair->left = left;
  pair->right = right;
  return pair;
}

// A definition Doc with the properties cText ('') and nLevel (1).
tAutoArray<tAnnotationRT>* Definitions() {
  auto* properties = new tParmList(1u);
  auto* level = new tConst(1u, eConstNumber, "1");
  properties->Add(Pair(new tIdentifier(1u, "cText", false), Text("")));
  properties->Add(Pair(new tIdentifier(1u, "nLevel", false), level));
  auto* list = new tAutoArray<tAnnotationRT>();
  list->Add(new tAnnotation(new tIdentifier(1u, "Doc", false), properties));
  return list;
}

std::string Properties(tAnnotation& note) {
  std::string out;
  for (int i = 0; i < note.propertyNames.Count(); ++i) {
    tInstrVar* value = note.propertyValues[i];
    out += std::string(i ? " " : "") + note.propertyNames[i]->Str() + "=" +
           (value->currentLetter() == 'C' ? value->get_tString().Str() : std::to_string(value->get_vekdouble()));
  }
  return out;
}

TEST(AnnotationTest, ConstantReferencesTakeTheFunctionsConstants) {
  std::unique_ptr<tAutoArray<tAnnotationRT>> definitions(Definitions());
  tInterFunction function;
  function.constList = new tAutoArray<tInstrVar>();
  function.constList->Add(Text("pooled"));
  function.constList->Add(new tConst(1u, eConstNumber, "7"));

  struct Case {
    const char* what;
    tInstrVar* arguments;
    const char* properties;
  };
  auto named = new tParmList(1u);
  named->Add(Pair(new tVarRefIdConst("NLEVEL", 1u), ConstRef(1)));
  auto positional = new tParmList(1u);
  positional->Add(ConstRef(0));
  // A property name that is no variable reference is taken as written, unchecked.
  auto unchecked = new tParmList(1u);
  unchecked->Add(Pair(new tIdentifier(1u, "extra", false), Text("x")));
  const Case cases[] = {
      {"a named constant reference", named, "nLevel=7.000000 cText="},
      {"a positional constant reference", positional, "cText=pooled nLevel=1.000000"},
      {"a name of another kind", unchecked, "extra=x cText= nLevel=1.000000"},
  };
  for (const Case& c : cases) {
    tAutoArray<tInstrVar> disposal;
    tString errors;
    tAnnotation note(new tIdentifier(1u, "DOC"), c.arguments, definitions.get(), &errors, &function, &disposal);
    EXPECT_EQ(Properties(note), c.properties) << c.what;
    EXPECT_STREQ(errors.Str(), "") << c.what;
    // The argument list goes to the caller's disposal, without what the annotation took.
    ASSERT_EQ(disposal.Count(), 1) << c.what;
    EXPECT_EQ(disposal[0], c.arguments) << c.what;
    if (c.arguments == positional) EXPECT_EQ(positional->Count(), 0);
    if (c.arguments == named) EXPECT_EQ(static_cast<tCompare*>((*named)[0])->right, nullptr);
  }
}

TEST(AnnotationTest, PropertyChecks) {
  std::unique_ptr<tAutoArray<tAnnotationRT>> definitions(Definitions());
  tAutoArray<int> used;
  tString errors;
  tConst number(1u, eConstNumber, "3");
  EXPECT_STREQ(tAnnotation::checkHasAnnotationDef("doc", "NLEVEL", &number, definitions.get(), &errors, &used),
               "nLevel");
  ASSERT_EQ(used.Count(), 1);
  EXPECT_EQ(*used[0], 1);
  // A type message still answers the property; messages follow each other without separators.
  EXPECT_STREQ(tAnnotation::checkHasAnnotationDef("Doc", "ctext", &number, definitions.get(), &errors, &used),
               "cText");
  EXPECT_EQ(tAnnotation::checkHasAnnotationDef("Doc", "x", &number, definitions.get(), &errors, &used), nullptr);
  EXPECT_EQ(tAnnotation::checkHasAnnotationDef("Other", "x", &number, definitions.get(), nullptr, &used), nullptr);
  EXPECT_STREQ(errors.Str(),
               "Type mismatch - Property ctext - Annotation @Doc - expected C received NProperty x not defined in "
               "Annotation @Doc");
  EXPECT_EQ(used.Count(), 2);
}

}  // namespace
