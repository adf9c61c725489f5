// Work-area aliases and dbselectarea in compiled programs, as compiled and as
// saved and read back, over two open tables: CUST (TOTAL 12, NAME "acme") as
// area 1 and ORDERS (TOTAL 7) as area 2, with none selected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "tests/vm/workarea_fixtures.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

// The tables of one application. Kept until the test ends: the programs'
// nodes, deleted with the application, leave the field variables first.
struct Tables {
  explicit Tables(tPublicEnv* app) : db(app, &custDriver) {
    custDriver.fields.push_back(std::make_unique<DictField>("TOTAL", 2));
    custDriver.fields.push_back(std::make_unique<DictField>("NAME", 1));
    custDriver.fields[0]->number = 12;
    custDriver.fields[1]->text = "acme";
    ordersDriver.fields.push_back(std::make_unique<DictField>("TOTAL", 2));
    ordersDriver.fields[0]->number = 7;
    OpenCust();
    db.drivers = &ordersDriver;
    orders = std::make_unique<tWorkArea>(&db, &ordersDefinition, 0, 1, db.index, 0);
    orders->SetAlias(tString("ORDERS"));
    app->baseFrame.dbEnv = &db;
  }
  void OpenCust() {
    db.drivers = &custDriver;
    cust = std::make_unique<tWorkArea>(&db, &custDefinition, 0, 0, db.index, 0);
    cust->SetAlias(tString("CUST"));
  }

  wafix::Drivers custDriver, ordersDriver;
  wafix::Definition custDefinition{"CUST", nullptr}, ordersDefinition{"ORDERS", nullptr};
  tDBEnv db;
  std::unique_ptr<tWorkArea> cust, orders;
};

std::vector<std::unique_ptr<Tables>>& AllTables() {
  static std::vector<std::unique_ptr<Tables>> all;
  return all;
}

Tables* TablesOf(tPublicEnv* app) {
  for (auto& t : AllTables())
    if (t->db.app == app) return t.get();
  return nullptr;
}

// TAREA(): the current work area's alias; TREOPEN(): closes CUST and opens
// it again (its field variables are new).
void Prepare(tPublicEnv* app) {
  AllTables().push_back(std::make_unique<Tables>(app));
  static HostBuiltin* builtins[] = {
      new HostBuiltin("TAREA",
                      [](tPublicEnv* a, tStatList*, tInstrVar* r) {
                        Tables* t = TablesOf(a);
                        *r = t ? t->db.Alias(-1) : tString();
                      }),
      new HostBuiltin("TREOPEN",
                      [](tPublicEnv* a, tStatList*, tInstrVar* r) {
                        Tables* t = TablesOf(a);
                        t->cust.reset();
                        t->OpenCust();
                        r->setNil();
                      }),
  };
  for (HostBuiltin* b : builtins) app->baseFrame.func(b, 0);
}

std::string Lines(const std::string& text) { return SourceLines(text, '|'); }

class AliasHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = Prepare; }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    AllTables().clear();
  }
};

struct Case {
  const char* what;
  const char* source;
  const char* prints;
};

void RunCases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    for (bool reloaded : {false, true}) {
      {
        EngineHost host(reloaded);
        EXPECT_EQ(host.Run(Lines(c->source), "t.gdw", "T"), c->prints)
            << c->what << (reloaded ? " (reloaded)" : " (compiled)");
      }
      AllTables().clear();
    }
  }
}

TEST_F(AliasHostTest, FieldsThroughAliases) {
  const Case cases[] = {
      {"read in a loop", "FUNCTION T()|LOCAL i, s := 0|FOR i := 1 TO 3|s := s + CUST->TOTAL|NEXT|RETURN s", "36"},
      {"two functions share the binding",
       "FUNCTION T()|RETURN F() + G() + ORDERS->TOTAL|FUNCTION F()|RETURN CUST->TOTAL|FUNCTION G()|RETURN CUST->TOTAL",
       "31"},
      {"closed and reopened", "FUNCTION T()|LOCAL a := CUST->TOTAL|TREOPEN()|RETURN a + CUST->TOTAL", "24"},
      {"a store writes the field", "FUNCTION T()|CUST->TOTAL := 5|RETURN CUST->TOTAL + ORDERS->TOTAL", "12"},
      {"a computed alias is upper-cased", "FUNCTION T()|LOCAL c := 'orders'|RETURN (c)->TOTAL", "7"},
      {"an expression in another area, restored after",
       "FUNCTION T()|RETURN ORDERS->(TAREA()) + '/' + TAREA()", "ORDERS/"},
      {"an unknown alias", "FUNCTION T()|RETURN NONE->TOTAL", "error 15: Alias does not exist NONE"},
      {"an unknown field", "FUNCTION T()|RETURN CUST->NOPE", "error 14: invalid field name in Alias CUST->NOPE"},
      {"a number as alias", "FUNCTION T()|LOCAL n := 1|RETURN (n)->TOTAL", "error 33: type mismatch on AliasSelect "},
      {"a number as alias of an expression", "FUNCTION T()|LOCAL n := 1|RETURN (n)->(TAREA())",
       "error 33: type mismatch on AliasSelect (char expected on left side )"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST_F(AliasHostTest, DbSelectArea) {
  const Case cases[] = {
      {"by alias", "FUNCTION T()|dbselectarea('orders')|RETURN TAREA()", "ORDERS"},
      {"by a number, truncated", "FUNCTION T()|LOCAL n := 2.9|dbselectarea(n)|RETURN TAREA()", "ORDERS"},
      {"NIL selects none", "FUNCTION T()|dbselectarea('CUST')|dbselectarea(NIL)|RETURN TAREA()", ""},
      {"a logical selects nothing", "FUNCTION T()|dbselectarea('CUST')|dbselectarea(.T.)|RETURN TAREA()", "CUST"},
      {"an unknown alias", "FUNCTION T()|dbselectarea('nope')|RETURN TAREA()",
       "error 15: \nAlias does not exist: NOPE\n"},
  };
  RunCases(std::begin(cases), std::end(cases));
}

}  // namespace
