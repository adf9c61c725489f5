// The memory-use and lock rows an application returns to a program: one
// array per variable, class or locked record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "error_answer.h"
#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macro.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"
#include "vm/env/workarea.h"
#include "vm_fixtures.h"
#include "workarea_fixtures.h"

namespace {

// Each row as its cells' texts (numbers written without decimals).
std::vector<std::vector<std::string>> Rows(tInstrVar& result) {
  std::vector<std::vector<std::string>> rows;
  tVarList* list = result.get_tVarList();
  for (int i = 0; list && i < list->Count(); ++i) {
    std::vector<std::string> cells;
    tVarList* row = (*list)[i]->get_tVarList();
    for (int c = 0; row && c < row->Count(); ++c) {
      tInstrVar* cell = (*row)[c];
      cells.push_back(cell->currentLetter() == 'N' ? std::to_string(static_cast<long long>(cell->get_vekdouble()))
                                                   : std::string(cell->get_tString().Str()));
    }
    rows.push_back(cells);
  }
  return rows;
}

tNamedVar* Var(tLocalEnv& frame, const char* name) { return frame.VarList()->getVar(name, 0, &frame, 0); }

std::string SizeOf(tNamedVar* var) {
  unsigned size = 0;
  var->getSizeInfo(size);
  return std::to_string(size);
}

class MemoryRowsTest : public HookedTest {
 protected:
  MemoryRowsTest() : program("MAIN.PRG", &app) {
    AnswerErrors(app);
    program.staticEnv()->app = &app;
    app.getProgramList().Add(&program);
  }
  ~MemoryRowsTest() override { app.getProgramList().Remove(0); }

  tPublicEnv app;
  tProgram program;
};

TEST_F(MemoryRowsTest, RowsGoFromTheInnermostCallToThePublicsAndThenTheClasses) {
  *Var(app.baseFrame, "GTOTAL") = 5.0;
  tNamedVar* counter = Var(*program.staticEnv(), "SCOUNT");
  *counter = tString("abc");

  std::unique_ptr<tInterFunction> outer(new tInterFunction());
  outer->fname = "RUNIT";
  outer->program = &program;
  tLocalEnv outerLocal(&app.baseFrame, &app, nullptr, 4), outerPrivate(&app.baseFrame, &app, nullptr, 2);
  Var(outerLocal, "L1")->ValueType('A');
  *Var(outerPrivate, "P1") = 1.0;
  // A frame of something that is not a compiled user function.
  struct Builtin : tFunction {
    const char* name() override { return "BUILTIN"; }
    void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  } builtin;
  tLocalEnv innerLocal(&app.baseFrame, &app, nullptr, 4);
  tNamedVar* flag = Var(innerLocal, "FLAG");
  flag->ValueType('L');
  app.callStack->push(nullptr, outer.get(), 3, nullptr, 0, &outerLocal, &outerPrivate);
  app.callStack->push(nullptr, &builtin, 9, nullptr, 0, &innerLocal, nullptr);

  auto* point = new tClassInterface("POINT", nullptr, 0, &program, 0, nullptr, nullptr);
  point->program = &program;
  point->AddDataMember("X");
  point->AddDataMember("Y");
  auto* move = new tInterFunction();
  move->fname = "MOVE";
  point->AddMethod(move);
  auto* language = new tClassInterface("LANGCLS", nullptr, 1, &program, 0, nullptr, nullptr);
  language->native = 1;
  program.staticEnv()->ClassList().tAutoArray<tClassInterface>::Add(point);
  program.staticEnv()->ClassList().tAutoArray<tClassInterface>::Add(language);

  tInstrVar result;
  result.ValueType('A');
  app.printMemoryUsePerThread(result, 42);
  const std::vector<std::vector<std::string>> expected = {
      {"42", "LOCAL", "Outros", "-", "BUILTIN", "FLAG", SizeOf(flag)},
      {"42", "LOCAL", "Array", "MAIN.PRG", "RUNIT", "L1", SizeOf(Var(outerLocal, "L1"))},
      {"42", "PRIVATE", "Outros", "MAIN.PRG", "RUNIT", "P1", SizeOf(Var(outerPrivate, "P1"))},
      {"42", "STATIC", "String", "MAIN.PRG", "?", "SCOUNT", SizeOf(counter)},
      {"42", "PUBLIC", "Outros", "?", "?", "GTOTAL", SizeOf(Var(app.baseFrame, "GTOTAL"))},
      // Two members and one method, 72 bytes each; the language class has no row.
      {"42", "?", "ClassInterface", "?", "?", "POINT", "216"},
  };
  app.callStack->pop(&builtin, 9);
  app.callStack->pop(outer.get(), 3);
  EXPECT_EQ(Rows(result), expected);
  // A text's size counts its room besides the value itself.
  EXPECT_GT(std::stoul(SizeOf(counter)), std::stoul(SizeOf(Var(app.baseFrame, "GTOTAL"))));
}

TEST_F(MemoryRowsTest, AFrameWithoutVariablesGivesNoRowAndAProgramlessOneAQuestionMark) {
  tInstrVar result;
  result.ValueType('A');
  tLocalEnv empty(&app.baseFrame, &app, nullptr, 4);
  app.generateMemoryInfo(&empty, result, nullptr, "LOCAL", 1, nullptr);
  EXPECT_TRUE(Rows(result).empty());
  tNamedVar* n = Var(empty, "N");
  *n = 2.0;
  app.generateMemoryInfo(&empty, result, nullptr, "LOCAL", 1, nullptr);
  app.generateMemoryInfo(&empty, result, nullptr, "STATIC", 1, "LIB.PRG");
  const std::vector<std::vector<std::string>> expected = {{"1", "LOCAL", "Outros", "?", "?", "N", SizeOf(n)},
                                                          {"1", "STATIC", "Outros", "LIB.PRG", "?", "N", SizeOf(n)}};
  EXPECT_EQ(Rows(result), expected);
}

TEST_F(MemoryRowsTest, EachCachedMacroIsASixColumnRowAfterThePublicsAndCountsInTheExtraInfo) {
  *Var(app.baseFrame, "GTOTAL") = 5.0;
  tMacroEle* shortText = app.getMacroArray().getMacroArrayBufferRef(tString("(1)"));
  tMacroEle* longText = app.getMacroArray().getMacroArrayBufferRef(tString("(GTOTAL * 2 + LEN('abcdef'))"));
  const unsigned shortSize = static_cast<unsigned>(shortText->key.Capacity()) + 40;
  const unsigned longSize = static_cast<unsigned>(longText->key.Capacity()) + 40;
  ASSERT_GT(longSize, shortSize);

  tInstrVar result;
  result.ValueType('A');
  app.printMemoryUsePerThread(result, 7);
  // The cache keeps its texts in byte order: "(1)" before "(G...".
  const std::vector<std::vector<std::string>> expected = {
      {"7", "PUBLIC", "Outros", "?", "?", "GTOTAL", SizeOf(Var(app.baseFrame, "GTOTAL"))},
      {"-", "Macro", "-", "-", "-", std::to_string(shortSize)},
      {"-", "Macro", "-", "-", "-", std::to_string(longSize)},
  };
  EXPECT_EQ(Rows(result), expected);

  tString text;
  app.GetExtraInfo(text, nullptr);
  char line[80];
  snprintf(line, sizeof line, "Macro Array Cache Count . %8d Size %10u Bytes\n", 2, shortSize + longSize);
  EXPECT_NE(std::string(text.Str()).find(line), std::string::npos) << text.Str();
}

TEST(LockRowsTest, EachLockedRecordOfEachOpenTableIsARow) {
  tPublicEnv app;
  AnswerErrors(app);
  wafix::Drivers drivers;
  tDBEnv db(&app, &drivers);
  tInstrVar result;
  result.ValueType('A');
  app.recLockPerThread(result);
  EXPECT_TRUE(Rows(result).empty()) << "no database environment";

  app.baseFrame.dbEnv = &db;
  wafix::Definition orders("ORDERS", nullptr), clients("CLIENTS", nullptr), notes("NOTES", nullptr);
  auto first = std::make_unique<tWorkArea>(&db, &orders, 0, 1, db.index, 0);
  auto second = std::make_unique<tWorkArea>(&db, &clients, 0, 2, db.index, 0);
  auto third = std::make_unique<tWorkArea>(&db, &notes, 0, 3, db.index, 0);
  first->SetAlias(tString("ORDERS"));
  second->SetAlias(tString("CLIENTS"));
  third->SetAlias(tString("NOTES"));
  static_cast<wafix::DriverTable*>(first->Table()->table)->name = "orders.dbf";
  first->Table()->lockList = {7, 3};
  static_cast<wafix::DriverTable*>(second->Table()->table)->name = "clients.dbf";
  second->Table()->lockList = {12};
  static_cast<wafix::DriverTable*>(third->Table()->table)->name = "notes.dbf";
  app.recLockPerThread(result);
  const std::string thread = std::to_string(app.ThreadID());
  // The tables in the database environment's order (by alias), the records in locking order.
  const std::vector<std::vector<std::string>> expected = {
      {thread, "clients.dbf", "12"}, {thread, "orders.dbf", "7"}, {thread, "orders.dbf", "3"}};
  EXPECT_EQ(Rows(result), expected);
  app.baseFrame.dbEnv = nullptr;
}

}  // namespace
