// Work-area alias nodes over open work areas: binding ALIAS->FIELD once and
// sharing it through the alias index, unbinding when the table closes, the
// computed forms and their selection, errors, printers and translations;
// dbselectarea and the inline argument check.
#include "error_answer.h"
#include "vm/nodes/alias.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "operator_fixtures.h"
#include "test_hooks.h"
#include "vm/nodes/identifier.h"
#include "vm/values/namedvar.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "workarea_fixtures.h"

namespace {

using opfix::Describe;
using opfix::Num;
using opfix::Text;

// A frame whose error handling first records each error and may act
// (open a table, as an error handler could).
class RecordingFrame : public tLocalEnv {
 public:
  using tLocalEnv::tLocalEnv;
  tInstrVar* RecoverableException(int severity, double code, const char* description, double line,
                                  const char* subsystem, const char* operation, const char* text, double subCode,
                                  double extra) override {
    char tail[16];
    std::snprintf(tail, sizeof tail, ":%g", code);
    errors.push_back(std::string(description) + tail + "|" + (subsystem ? subsystem : "null") + "|" +
                     (operation ? operation : "null"));
    if (onError) onError();
    return tLocalEnv::RecoverableException(severity, code, description, line, subsystem, operation, text, subCode,
                                           extra);
  }
  std::vector<std::string> errors;
  std::function<void()> onError;
};

class AliasTest : public HookedTest {
 protected:
  AliasTest() : db(&app, &drivers), frame(&app.baseFrame, &app, &db) {
    AnswerErrors(app);
    app.ResultValue() = 999.0;
    app.setVarNameLen(10);
    // Every area has the same two fields.
    drivers.fields.push_back(std::make_unique<DictField>("NAME", 1));
    drivers.fields.push_back(std::make_unique<DictField>("TOTAL", 2));
    drivers.fields[0]->text = "acme";
    drivers.fields[1]->number = 12;
  }

  std::unique_ptr<tWorkArea> Open(const char* alias, int number) {
    auto area = std::make_unique<tWorkArea>(&db, &definition, 0, number, db.index, 0);
    area->SetAlias(tString(alias));
    return area;
  }
  tNamedVar* Var(tWorkArea& area, const char* name) {
    return area.vars(tVariableList::hashfunc(name), name, 0, nullptr);
  }
  std::unique_ptr<tConstSelectAlias> Const(const char* alias, const char* field) {
    auto node = std::make_unique<tConstSelectAlias>(5u);
    const std::string key = std::string(alias) + "->" + field;
    node->names[0] = app.symTab.getSymTabRef(alias, 0);
    node->names[1] = app.symTab.getSymTabRef(field, 0);
    node->names[2] = app.symTab.getSymTabRef(key.c_str(), 0);
    return node;
  }
  // "<value>" or "E:<description>:<code>[:<operation>] <value>".
  std::string Run(tInstrVar& node) {
    const int before = app.errorCount;
    node.run(&frame, nullptr);
    if (app.errorCount == before) return Describe(node);
    char code[32];
    std::snprintf(code, sizeof code, ":%g", app.lastError.genCode);
    std::string out = std::string("E:") + app.lastError.description.Str() + code;
    if (app.lastError.operation.Len() > 0) out += std::string(":") + app.lastError.operation.Str();
    return out + " " + Describe(node);
  }

  tPublicEnv app;
  wafix::Drivers drivers;
  wafix::Definition definition{"CUST", nullptr};
  tDBEnv db;
  RecordingFrame frame;
};

TEST_F(AliasTest, ConstantAliasBindsOnceForEveryNodeOfItsKey) {
  auto area = Open("CUST", 0);
  auto first = Const("CUST", "NAME");
  auto second = Const("CUST", "NAME");
  auto other = Const("CUST", "TOTAL");
  // As linking a compiled program does.
  tProgram program(&app);
  second->link(&program, nullptr);
  other->link(&program, nullptr);
  ASSERT_NE(second->entry, nullptr);
  EXPECT_NE(other->entry, second->entry);

  EXPECT_EQ(Run(*first), "C:acme");
  tNamedVar* name = Var(*area, "NAME");
  EXPECT_EQ(first->bound, name);
  EXPECT_EQ(first->entry, second->entry);
  EXPECT_EQ(second->bound, name) << "bound by the first node's search";
  EXPECT_EQ(other->bound, nullptr) << "another key stays unbound";
  EXPECT_EQ(name->boundNodes.Count(), 2);
  drivers.fields[0]->text = "zeta";
  EXPECT_EQ(Describe(*second), "C:zeta") << "the value reads the current record";

  // Bound: no search. Out of the index the area is not found, yet the node
  // still answers.
  db.index->Remove(area.get());
  EXPECT_EQ(Run(*first), "C:zeta");
  db.index->Add(area.get());

  // Closing the table unbinds and unlists both; the next run binds again.
  area.reset();
  for (auto* node : {first.get(), second.get()}) {
    EXPECT_EQ(node->bound, nullptr);
    EXPECT_EQ(node->entry, nullptr);
    EXPECT_EQ(node->currentLetter(), 'U');
  }
  ASSERT_NE(app.getSelectAliasIdx()->Find("CUST->NAME"), nullptr);
  EXPECT_EQ(app.getSelectAliasIdx()->Find("CUST->NAME")->nodes.Count(), 0);
  area = Open("CUST", 0);
  EXPECT_EQ(Run(*second), "C:zeta");
  EXPECT_EQ(second->bound, Var(*area, "NAME"));
  EXPECT_EQ(app.getSelectAliasIdx()->Find("CUST->NAME")->nodes.Count(), 1);
  EXPECT_EQ(first->bound, nullptr) << "a node that left the index is not bound by another's search";

  // A node that goes first leaves its variable's list and its entry.
  second.reset();
  EXPECT_EQ(Var(*area, "NAME")->boundNodes.Count(), 0);
  EXPECT_EQ(app.getSelectAliasIdx()->Find("CUST->NAME")->nodes.Count(), 0);
}

TEST_F(AliasTest, IndexKeepsKeysSortedAndNodesOnce) {
  tConstSelectAliasIndex index;
  auto a = Const("B", "X");
  auto b = Const("A", "X");
  EXPECT_EQ(index.Add("B->X", nullptr), nullptr);
  // Each node keeps its entry, as linking does, and leaves it when it goes.
  a->entry = index.Add(a->Key(), a.get());
  EXPECT_EQ(index.Add(a->Key(), a.get()), a->entry);
  EXPECT_EQ(a->entry->nodes.Count(), 1);
  b->entry = index.Add(b->Key(), b.get());
  ASSERT_EQ(index.Count(), 2);
  EXPECT_STREQ(index.Items()[0]->key, "A->X");
  EXPECT_STREQ(index.Items()[1]->key, "B->X");
}

TEST_F(AliasTest, IndexGoingFirstLeavesNodesWithoutEntry) {
  auto node = Const("CUST", "NAME");
  {
    tConstSelectAliasIndex index;
    node->entry = index.Add(node->Key(), node.get());
  }
  EXPECT_EQ(node->entry, nullptr);
}

TEST_F(AliasTest, ConstantAliasErrors) {
  auto area = Open("CUST", 0);
  struct Row {
    const char* alias;
    const char* field;
    std::vector<std::string> errors;
  };
  const Row rows[] = {
      {"CUST", "NOPE", {"invalid field name in Alias CUST->NOPE:14|null|null"}},
      // The alias compares exactly as compiled; after the handler returns
      // the node looks again, then gives up.
      {"cust",
       "NAME",
       {"Alias does not exist cust:15||->cust", "Field or Alias does not exist cust:14||cust"}},
  };
  for (const Row& row : rows) {
    frame.errors.clear();
    auto node = Const(row.alias, row.field);
    EXPECT_EQ(Describe(*node), "U");
    node->run(&frame, nullptr);
    EXPECT_EQ(frame.errors, row.errors) << row.alias;
    EXPECT_EQ(Describe(*node), "N:999") << "the error's answer is the value";
    EXPECT_EQ(node->bound, nullptr);
  }
}

TEST_F(AliasTest, AHandlerThatOpensTheTableLetsTheNodeBind) {
  std::unique_ptr<tWorkArea> area;
  frame.onError = [&] {
    if (!area) area = Open("CUST", 0);
  };
  auto constant = Const("CUST", "NAME");
  EXPECT_EQ(Run(*constant), "E:Alias does not exist CUST:15:->CUST C:acme");
  EXPECT_EQ(constant->bound, Var(*area, "NAME"));

  area.reset();
  frame.errors.clear();
  tSelectAlias computed(7u, Text("cust"), Text("TOTAL"));
  computed.run(&frame, nullptr);
  EXPECT_EQ(frame.errors, std::vector<std::string>{"Alias does not exist CUST:15||->cust"});
  EXPECT_EQ(Describe(computed), "N:12");

  area.reset();
  frame.errors.clear();
  tSelectAliasExpr expression(7u, Text("cust"), Num(3));
  EXPECT_EQ(expression.run(&frame, nullptr), 0);
  EXPECT_EQ(frame.errors, std::vector<std::string>{"Alias does not exist cust:15||->cust"});
  EXPECT_EQ(Describe(expression), "N:3");
}

TEST_F(AliasTest, ComputedAliasUpperCasesItsOperand) {
  auto area = Open("CUST", 0);
  struct Row {
    const char* what;
    tInstrVar* alias;
    tInstrVar* field;
    const char* outcome;
  };
  const Row rows[] = {
      {"lower-case alias", Text("cust"), Text("TOTAL"), "N:12"},
      {"unknown field", Text("cust"), Text("NOPE"), "E:invalid field name in Alias cust->NOPE:14 N:999"},
      {"unknown alias", Text("other"), Text("NAME"), "E:Field or Alias does not exist OTHER:14:OTHER N:999"},
      {"unknown empty alias", Text(""), Text("NAME"), "E:Field or Alias does not exist :14 N:999"},
      {"a number as alias", Num(1), Text("NAME"), "E:type mismatch on AliasSelect :33 N:999"},
      {"a number as field", Text("CUST"), Num(1), "E:type mismatch on AliasSelect :33 N:999"},
  };
  for (const Row& row : rows) {
    tSelectAlias node(7u, row.alias, row.field);
    EXPECT_EQ(Run(node), row.outcome) << row.what;
  }
  // The first error of an unknown alias names it upper-cased, with the
  // alias as written as operation.
  frame.errors.clear();
  tSelectAlias unknown(7u, Text("other"), Text("NAME"));
  unknown.run(&frame, nullptr);
  EXPECT_EQ(frame.errors, (std::vector<std::string>{"Alias does not exist OTHER:15||->other",
                                                    "Field or Alias does not exist OTHER:14||OTHER"}));
}

TEST_F(AliasTest, FieldOfTheCurrentArea) {
  auto area = Open("CUST", 0);
  tSelectAlias none(3u, nullptr, new tIdentifier(3u, "TOTAL"));
  EXPECT_EQ(Run(none), "E:Work area not in use - invalid field identifier TOTAL:14 N:999");
  db.current = area.get();
  EXPECT_EQ(Run(none), "N:12");
  // The value refers to the field: a store writes the record.
  static_cast<tInstrVar&>(none) = 30.0;
  EXPECT_EQ(drivers.fields[1]->number, 30);
  tSelectAlias missing(3u, nullptr, new tIdentifier(3u, "NOPE"));
  EXPECT_EQ(Run(missing), "E:invalid field name in alias - CUST->NOPE:14 N:999");
  tSelectAlias other(3u, nullptr, Num(4));
  EXPECT_EQ(Run(other), "U") << "any other operand leaves nil";
  db.current = nullptr;
}

// An expression that reads the current area's alias and may throw.
class AliasProbe : public tInstrVar {
 public:
  explicit AliasProbe(tDBEnv* db_) : db(db_) {}
  int run(tLocalEnv*, tDebugger*) override {
    seen = db->Alias(-1).Str();
    if (raise) throw new tAssertException("probe", 1, "raised", 0);
    static_cast<tInstrVar&>(*this) = 5.0;
    return 77;
  }
  tDBEnv* db;
  std::string seen;
  bool raise = false;
};

TEST_F(AliasTest, AliasExpressionSelectsAndRestores) {
  auto cust = Open("CUST", 0);
  auto orders = Open("ORDERS", 1);
  struct Row {
    const char* what;
    tWorkArea* before;
    const char* alias;
  };
  const Row rows[] = {
      {"another area", cust.get(), "orders"},
      {"the current area", orders.get(), "ORDERS"},
      {"none selected before", nullptr, "Orders"},
  };
  for (const Row& row : rows) {
    for (bool raise : {false, true}) {
      db.current = row.before;
      auto* probe = new AliasProbe(&db);
      probe->raise = raise;
      tSelectAliasExpr node(2u, Text(row.alias), probe);
      int code = 0;
      bool thrown = false;
      try {
        code = node.run(&frame, nullptr);
      } catch (tAssertException* e) {
        delete e;
        thrown = true;
      }
      EXPECT_EQ(probe->seen, "ORDERS") << row.what;
      EXPECT_EQ(db.current, row.before) << row.what << (raise ? " (raised)" : "");
      EXPECT_EQ(thrown, raise);
      if (!raise) {
        EXPECT_EQ(code, 77) << "the expression's run code";
        EXPECT_EQ(Describe(node), "N:5");
      }
    }
  }
  tSelectAliasExpr number(2u, Num(3), new AliasProbe(&db));
  EXPECT_EQ(Run(number), "E:type mismatch on AliasSelect (char expected on left side ):33 N:999");
  frame.errors.clear();
  tSelectAliasExpr unknown(2u, Text("nope"), new AliasProbe(&db));
  EXPECT_EQ(unknown.run(&frame, nullptr), 0);
  EXPECT_EQ(frame.errors, (std::vector<std::string>{"Alias does not exist nope:15||->nope",
                                                    "Field or Alias does not exist nope:14||nope"}));
}

TEST_F(AliasTest, AliasExpressionTargetRefersToTheValue) {
  auto cust = Open("CUST", 0);
  auto* field = new tSelectAlias(2u, nullptr, new tIdentifier(2u, "TOTAL"));
  tSelectAliasExpr node(2u, Text("CUST"), field);
  node.linkedRun = 1;
  node.run(&frame, nullptr);
  static_cast<tInstrVar&>(node) = 40.0;
  EXPECT_EQ(drivers.fields[1]->number, 40) << "as a target the value is the field itself";
  EXPECT_EQ(db.current, nullptr);
}

TEST_F(AliasTest, NamesAndPrinting) {
  auto constant = Const("CUST", "NAME");
  EXPECT_STREQ(constant->vName(&frame).Str(), "(CUST)->NAME");
  tSrcFile out;
  EXPECT_TRUE(constant->transNorel(&frame, out));
  EXPECT_STREQ(out.line(5)->Str(), "CUST->NAME");
  auto empty = Const("CUST", "");
  tSrcFile pending;
  empty->transNorel(&frame, pending);
  EXPECT_STREQ(pending.line(5)->Str(), "CUST->TO_COMPILE");

  tSelectAlias computed(4u, Text("c"), new tIdentifier(4u, "NAME"));
  EXPECT_STREQ(computed.vName(&frame).Str(), "(\"c\")->NAME");
  tSrcFile printed;
  EXPECT_TRUE(computed.transNorel(&frame, printed));
  EXPECT_STREQ(printed.line(4)->Str(), "(\"c\")->NAME");
  tSelectAlias byName(4u, new tIdentifier(4u, "CUST"), new tIdentifier(4u, "NAME"));
  tSrcFile bare;
  EXPECT_TRUE(byName.transNorel(&frame, bare));
  EXPECT_STREQ(bare.line(4)->Str(), "CUST->NAME") << "an identifier alias has no parentheses";

  tSelectAliasExpr expression(4u, new tIdentifier(4u, "CUST"), Num(1));
  tSrcFile full;
  EXPECT_TRUE(expression.transNorel(&frame, full));
  EXPECT_STREQ(full.line(4)->Str(), "(CUST)->(1)");
}

TEST_F(AliasTest, ConstantTranslation) {
  auto cust = Open("CUST", 0);
  auto node = Const("CUST", "NAME");
  struct Row {
    int target;
    bool current;
    bool result;
    const char* text;
  };
  const Row rows[] = {
      {3, true, true, "NAME"},  {21, true, true, "NAME"}, {8, true, true, "NAME"}, {8, false, false, ""},
      {9, true, false, ""},     {22, true, false, ""},
  };
  for (const Row& row : rows) {
    db.current = row.current ? cust.get() : nullptr;
    tString out;
    EXPECT_EQ(node->translate(&frame, static_cast<eLanguage>(row.target), "", out), row.result) << row.target;
    EXPECT_STREQ(out.Str(), row.text) << row.target;
  }
  // Another area is current: the field's value as a literal.
  db.current = nullptr;
  tString literal;
  EXPECT_TRUE(node->translate(&frame, static_cast<eLanguage>(3), "", literal));
  EXPECT_NE(literal.Len(), 0);
  // The generated-code form reads the field's descriptor.
  db.current = cust.get();
  tString call;
  EXPECT_TRUE(node->translate(&frame, static_cast<eLanguage>(12), "", call));
  EXPECT_STREQ(call.Str(), "CTFldFunc(1,0,0,4,0)");
  db.current = nullptr;
}

// An operand whose translation is a fixed word (none when refused).
class Word : public tConst {
 public:
  Word(const char* text_, bool refuse_ = false) : text(text_), refuse(refuse_) { *this = tString(text_); }
  using tConst::operator=;
  bool translate(tLocalEnv*, eLanguage, const char*, tString& out) override {
    if (refuse) return false;
    out += text;
    return true;
  }
  const char* text;
  bool refuse;
};

TEST_F(AliasTest, ComputedTranslationByTarget) {
  auto cust = Open("CUST", 0);
  db.current = cust.get();
  struct Row {
    int target;
    const char* alias;  // null: no alias operand
    bool fieldRefuses;
    bool result;
    const char* text;
  };
  const Row rows[] = {
      {3, "cust", false, true, "f"},   {21, nullptr, false, true, "f"}, {12, "cust", false, false, ""},
      {3, "cust", true, false, ""},    {8, "cust", false, true, "f"},   {8, "orders", false, false, ""},
      {6, "cust", false, false, ""},   {22, "cust", false, false, ""},
  };
  for (const Row& row : rows) {
    tSelectAlias node(4u, row.alias ? Text(row.alias) : nullptr, new Word("f", row.fieldRefuses));
    tString out;
    EXPECT_EQ(node.translate(&frame, static_cast<eLanguage>(row.target), "", out), row.result) << row.target;
    EXPECT_STREQ(out.Str(), row.text) << row.target;
  }
  // Another alias than the current one: the value as a literal.
  tSelectAlias other(4u, Text("orders"), Text("TOTAL"));
  tString literal;
  EXPECT_TRUE(other.translate(&frame, static_cast<eLanguage>(3), "", literal));
  EXPECT_NE(literal.Len(), 0);
  db.current = nullptr;
}

TEST_F(AliasTest, ExpressionTranslationByTarget) {
  struct Row {
    int target;
    bool aliasRefuses;
    bool result;
    const char* text;
  };
  const Row rows[] = {
      {3, false, true, "a->e"}, {12, false, true, "a->e"}, {7, true, false, ""},
      {4, true, true, "e"},     {21, false, true, "e"},    {8, false, false, ""},
  };
  for (const Row& row : rows) {
    tSelectAliasExpr node(4u, new Word("a", row.aliasRefuses), new Word("e"));
    tString out;
    EXPECT_EQ(node.translate(&frame, static_cast<eLanguage>(row.target), "", out), row.result) << row.target;
    EXPECT_STREQ(out.Str(), row.text) << row.target;
  }
}

// ---- dbselectarea and the argument check ------------------------------------------------

std::string Check(tPublicEnv& app, tLocalEnv& frame, tOneParmInstr& node) {
  const int before = app.errorCount;
  std::string assertion;
  try {
    node.run(&frame, nullptr);
  } catch (tAssertException* e) {
    assertion = e->message ? e->message : "";
    delete e;
  }
  if (app.errorCount == before) return assertion.empty() ? "ok" : "assertion only: " + assertion;
  char code[16];
  std::snprintf(code, sizeof code, ":%g", app.lastError.genCode);
  std::string out = std::string(app.lastError.description.Str()) + code;
  // The argument check repeats its error as an assertion.
  if (!assertion.empty()) out += assertion == app.lastError.description.Str() ? " asserted" : " asserted " + assertion;
  return out;
}

TEST_F(AliasTest, DbSelectAreaByType) {
  auto cust = Open("CUST", 0);
  auto orders = Open("ORDERS", 1);
  struct Row {
    const char* what;
    tInstrVar* argument;
    tWorkArea* before;
    tWorkArea* after;
  };
  const Row rows[] = {
      {"an alias", Text(" orders "), nullptr, orders.get()},
      {"a number is truncated", Num(2.9), cust.get(), orders.get()},
      {"a number of no area", Num(5), cust.get(), nullptr},
      {"NIL selects none", new tConst(), cust.get(), nullptr},
      {"a logical selects nothing", opfix::Logical(true), cust.get(), cust.get()},
  };
  for (const Row& row : rows) {
    db.current = row.before;
    tDbSelectArea node(1u, row.argument);
    EXPECT_EQ(Check(app, frame, node), "ok") << row.what;
    EXPECT_EQ(db.current, row.after) << row.what;
  }
  tDbSelectArea unknown(1u, Text("nope"));
  EXPECT_EQ(Check(app, frame, unknown), "\nAlias does not exist: NOPE\n:15");
  tDbSelectArea missing(1u, nullptr);
  EXPECT_EQ(Check(app, frame, missing), "argument #0 expected, function dbselectarea:1 asserted");

  tDbSelectArea printed(2u, Num(3));
  tSrcFile out;
  EXPECT_TRUE(printed.transNorel(&frame, out));
  EXPECT_STREQ(out.line(2)->Str(), "dbselectarea(3)");
  tString text;
  EXPECT_FALSE(printed.translate(&frame, static_cast<eLanguage>(3), "", text));
  db.current = nullptr;
}

TEST_F(AliasTest, ArgumentCheckMessages) {
  tUpper upper(1u, Num(4));
  EXPECT_EQ(Check(app, frame, upper), "argument #0 error, expected C->N,  function upper:1 asserted");
  tUpper fine(1u, Text("a"));
  EXPECT_EQ(Check(app, frame, fine), "ok");
}

}  // namespace
