// The embedded-SQL reductions: cursor statements, SELECT and the FIND and
// FOREACHABL expansions. The nodes come from the SQL layer's factory
// (sqlfactory.h); without one these statements build nothing.
//
// A form that the layer cannot run as written (the transaction statements,
// FOREACH, EXIT FOREACH, WHERE CURRENT OF, DISTINCT, HAVING, joins, ...)
// becomes the layer's unsupported-form node, which then stands for the
// whole statement it is part of: dropping the clause would run the
// statement as something else than the source says.
#include <algorithm>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "compiler/norelparse/sqlfactory.h"
#include "lib_base/assertexp.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/localenv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

tSqlNodeFactory* glbSqlNodeFactory = nullptr;

namespace norelparse {
namespace {

// The flag of a cursor option: 0 when absent, else its logical constant.
int Flag(tStackElement* option) {
  const int flag = option->node && option->node->get_vekdouble() != 0 ? 1 : 0;
  option->deleteInstr();
  return flag;
}

// The number a value node holds (ORDER BY directions); 0 without one.
int Number(tStackElement* element) {
  const int number = element->node ? static_cast<int>(element->node->get_vekdouble()) : 0;
  element->deleteInstr();
  return number;
}

tStatList* ListOf(tInstrVar* node) { return static_cast<tStatList*>(node); }

// A list holding one node, on that node's line.
tStatList* ListHolding(tInstrVar* node) {
  auto* list = new tStatList(static_cast<unsigned>(node ? std::max(node->line, 0) : 0));
  list->Add(node);
  return list;
}

// s3 with s1 in front of its items.
tInstrVar* Prepend(tInstrVar* first, tInstrVar* list) {
  auto* items = ListOf(list);
  if (first) items->stats.Insert(first, 0);
  return items;
}

// The forms the SQL layer cannot run, by the production that accepts them.
const char* UnsupportedForm(int production) {
  switch (production) {
    case 385:
      return "DECLARE CURSORNAME ... FOR SELECT";
    case 400:
      return "FOREACHABL CURSORNAME";
    case 409:
      return "BEGIN WORK";
    case 410:
      return "ROLLBACK WORK";
    case 411:
      return "COMMIT WORK";
    case 413:
      return "EXIT FOREACH";
    case 416:
    case 417:
      return "FOREACH";
    case 456:
    case 458:
    case 460:
    case 462:
      return "SELECT ... INTO TEMP";
    case 457:
    case 461:
      return "(SELECT ...)";
    case 466:
      return "||";
    case 467:
      return "SELECT DISTINCT";
    case 468:
      return "SELECT UNIQUE";
    case 489:
    case 490:
      return "OUTER";
    case 491:
      return "JOIN";
    case 492:
      return "sub-select";
    case 494:
    case 495:
      return "WHERE CURRENT OF";
    case 498:
      return "HAVING";
    default:
      return nullptr;
  }
}

}  // namespace

tInstrVar* AYaccClass::copyNode(tInstrVar* node) {
  if (!node) return nullptr;
  if (auto* identifier = dynamic_cast<tIdentifier*>(node); identifier && identifier->eType() == 27)
    return new tIdentifier(static_cast<unsigned>(std::max(node->line, 0)), identifier->name());
  // Any other node is copied through the compiled-object stream, as the
  // compiler wrote it: the reader's load-time rewrites make nodes that are
  // never stored, and the copy stays part of a program that will be.
  struct KeepAsCompiled {
    tPublicEnv* app;
    unsigned char was;
    explicit KeepAsCompiled(tPublicEnv* app_) : app(app_), was(app_ ? app_->baseFrame.keepAsCompiled : 0) {
      if (app) app->baseFrame.keepAsCompiled = 1;
    }
    ~KeepAsCompiled() {
      if (app) app->baseFrame.keepAsCompiled = was;
    }
  };
  try {
    tInstrVarStream out(env);
    node->save(&out);
    const std::string bytes(reinterpret_cast<const char*>(out.Data()), out.DataLength());
    tInstrVarStream in(env);
    in.loadBuff(bytes.data(), static_cast<int>(bytes.size()));
    KeepAsCompiled keep(env);
    return in.ReadInstrVar();
  } catch (tAssertException* refused) {
    // A node that does not read back: the copy stands empty.
    delete refused;
    return new tInstrVar(node->line);
  }
}

tInstrVar* AYaccClass::sessionConnect(int line, tInstrVar* database) {
  auto* session = new tVarRefIdConst(GlobalSymTab().getSymTabRef("SESSION", 0), static_cast<unsigned>(line));
  return new tMethodCall(static_cast<unsigned>(line), session,
                         new tIdentifier(static_cast<unsigned>(line), "ConnectToDb"), ListHolding(database));
}

tInstrVar* AYaccClass::availableCall(int line, tInstrVar* into) {
  // The built-in reads each fetched target: copies of the INTO targets are its arguments.
  auto* arguments = new tStatList(static_cast<unsigned>(line));
  if (tStatList* targets = glbSqlNodeFactory->intoTargets(into))
    for (int i = 0; i < targets->Count(); ++i) arguments->Add(copyNode((*targets)[i]));
  return builtinCall(line, "ABLAVAILABLE", arguments);
}

bool AYaccClass::reduceSql(int production, int size, tInstrVar*& node) {
  if (production < 378 || production > 533 || production == 380) return false;
  tSqlNodeFactory* sql = glbSqlNodeFactory;
  if (!sql) return false;
  auto at = [this](int i) { return eleFromProd(i)->line(); };
  auto take = [this](int i) { return eleFromProd(i)->take(); };
  // The statement bodies of FOREACHABL and FOREACH hold statements of their own, not clauses.
  const int body = production == 401 ? 7 : -1;
  if (const char* form = UnsupportedForm(production)) {
    int line = 0;
    for (int i = 0; i < size && line <= 0; ++i) line = at(i);
    node = sql->unsupported(line, form);
  } else if (production >= 420 && production <= 422) {
    return false;
  } else {
    for (int i = 0; i < size && !node; ++i)
      if (i != body && sql->unsupportedForm(eleFromProd(i)->node)) node = take(i);
  }
  if (!node) node = buildSql(production);
  // What the statement does not use stays with the parser until the next compile.
  for (int i = 0; i < size; ++i) detach(take(i));
  return true;
}

tInstrVar* AYaccClass::buildSql(int production) {
  tSqlNodeFactory* sql = glbSqlNodeFactory;
  auto at = [this](int i) { return eleFromProd(i)->line(); };
  auto take = [this](int i) { return eleFromProd(i)->take(); };
  switch (production) {
    case 378:
    case 379: {
      const int line = at(3);
      tInstrVar* text = production == 378 ? new tConst(static_cast<unsigned>(std::max(line, 0)), eConstText,
                                                       eleFromProd(3)->text())
                                          : newVarRefIdConst(eleFromProd(3));
      const tString name = NodeText(eleFromProd(1)->node);
      return sql->prepareStmt(at(0), name.Str(), take(1), ListHolding(text));
    }
    case 381:
      if (eleFromProd(2)->node) return sql->unsupported(at(0), "EXECUTE ... USING");
      return sql->executeStmt(at(0), take(1), nullptr, nullptr);
    case 382:
    case 383: {
      const int insensitive = Flag(eleFromProd(2)), scroll = Flag(eleFromProd(3)), hold = Flag(eleFromProd(5));
      if (production == 382)
        return sql->declareCursorPrepared(at(0), take(1), insensitive, scroll, hold, take(7), take(8), 0, nullptr);
      return sql->declareCursorStmt(at(0), take(1), insensitive, scroll, hold, take(7), take(8), 0);
    }
    case 384: {
      const int insensitive = Flag(eleFromProd(5)), scroll = Flag(eleFromProd(6)), hold = Flag(eleFromProd(8));
      return sql->declareCursorStmtName(at(0), take(3), insensitive, scroll, hold, take(10), take(11), 0, "");
    }
    case 386:
      return sql->openStmt(at(0), take(1), nullptr);
    case 387:
      if (eleFromProd(5)->node) return sql->unsupported(at(0), "OPEN CURSORNAME ... USING");
      return sql->openStmtName(at(0), take(3), nullptr, 0, "");
    case 388:
      return sql->openStmt(at(0), take(1), ListOf(take(3)));
    case 391:
      return sql->closeStmt(at(0), take(1));
    case 392:
      return sql->closeStmtName(at(0), take(3), "");
    case 393:
      return sql->freeStmt(at(0), take(1));
    case 394:
    case 395:
      return sql->freeStmtName(at(0), take(3), "", "");
    case 396:
      return sql->fetchStmt(at(0), take(1), take(2), take(3));
    case 397:
      return sql->fetchStmtName(at(0), take(1), take(4), take(6), "");
    case 398:
    case 399:
      return findExpansion(production == 399);
    case 401:
      return foreachAblExpansion();
    case 404:
      return sql->putStmt(at(0), take(1), nullptr);
    case 405:
      return sql->putStmtName(at(0), take(3), nullptr, "");
    case 406:
      return sql->putStmt(at(0), take(1), ListOf(take(3)));
    case 407:
      return sql->putStmtName(at(0), take(3), ListOf(take(6)), "");
    case 408:
      return sql->deleteStmt(at(0), nullptr, take(2), take(3));
    case 412:
      return new tLoopForeach(static_cast<unsigned>(std::max(at(0), 0)));
    case 389:
      return take(1);  // only so that EXECUTE and OPEN see the list
    case 425:
    case 452:
    case 464:
    case 499:
      return ListHolding(take(0));
    case 426:
    case 453:
    case 465:
      return Prepend(take(0), take(2));
    case 428:
    case 430:
      return sql->fetchDir(0, 0, nullptr);
    case 431:
    case 432:
    case 433:
    case 434:
    case 435:
      return sql->fetchDir(at(0), production - 430, nullptr);
    case 436:
    case 437:
      return sql->fetchDir(at(0), production - 430, take(1));
    case 439:
    case 441:
    case 443:
      return new tConst(static_cast<unsigned>(std::max(at(0), 0)), eConstLogical, "T");
    case 442:
      return new tConst(0u, eConstLogical, "F");
    case 446:
      return sql->curReadType(at(0), 1, nullptr);
    case 447:
      return sql->curReadType(at(0), 2, ListOf(take(1)));
    case 449:
      return sql->intoClause(at(1), ListOf(take(2)));
    case 450:
      return sql->intoClause(at(0), ListOf(take(1)));
    case 455:
      return sql->selectStatement(at(0), take(2), take(3), take(4), take(5), take(6), take(7), take(8));
    case 459:
      return sql->selectStatement(at(0), take(1), take(2), take(3), take(4), take(5), take(6), take(7));
    case 463: {
      const int line = at(0);
      return sql->selectClause(line, ListOf(take(0)));
    }
    case 475: {
      const int line = at(0);
      return sql->selectExpression(line, take(0), take(1), false);
    }
    case 476:
      return sql->selectExpression(at(1), take(0), take(2), true);
    case 477:
      return sql->selectAsterisk(at(0));
    case 485:
      return sql->fromClause(at(0), ListOf(take(1)));
    case 486: {
      tStatList* list = sql->sqlStatList(at(0));
      list->Add(take(0));
      return list;
    }
    case 487:
    case 500: {
      auto* list = ListOf(take(0));
      list->Add(take(2));
      return list;
    }
    case 493:
      return sql->whereClause(at(1), take(2));
    case 501: {
      const int line = at(0);
      return sql->path(line, take(0), take(1));
    }
    case 508:
      return sql->groupClause(at(0), take(1));
    case 510:
      return sql->orderClause(at(0), ListOf(take(1)));
    case 511: {
      const int line = at(0);
      return ListHolding(sql->field(line, take(0), Number(eleFromProd(1))));
    }
    case 512: {
      auto* list = ListOf(take(0));
      const int line = at(2);
      list->Add(sql->field(line, take(2), Number(eleFromProd(3))));
      return list;
    }
    case 514:
    case 515:
      return new tConst(static_cast<unsigned>(std::max(at(0), 0)), eConstNumber, production == 514 ? "2" : "1");
    default:
      // The rest build nothing: empty options, and clauses the statement nodes do not take.
      return nullptr;
  }
}

tInstrVar* AYaccClass::findExpansion(bool cursorExpression) {
  // FIND [direction] cursor [INTO targets] DBNAME db FOR select.
  const int shift = cursorExpression ? 3 : 0;
  tStackElement* select = eleFromProd(6 + shift);
  if (!select->node) return nullptr;
  tSqlNodeFactory* sql = glbSqlNodeFactory;
  int deepest = 0;
  for (int i = 0; i < 7 + shift; ++i) deepest = std::max(deepest, eleFromProd(i)->depth);
  forcedDepth_ = deepest + 3;  // the INTO targets sit three levels down
  const int line = eleFromProd(0)->line();
  tInstrVar* cursor = eleFromProd(cursorExpression ? 4 : 2)->take();
  tInstrVar* into = eleFromProd(3 + shift)->take();
  auto* list = new tStatList(static_cast<unsigned>(std::max(line, 0)));
  if (cursorExpression) {
    list->Add(sql->declareCursorStmtName(line, cursor, 0, 0, 0, select->take(), sql->curReadType(line, 0, nullptr), 0,
                                         nullptr));
    list->Add(sql->openStmtName(line, copyNode(cursor), nullptr, 0, ""));
  } else {
    list->Add(sessionConnect(line, eleFromProd(5)->take()));
    list->Add(sql->declareCursorStmt(line, cursor, 0, 0, 0, select->take(), sql->curReadType(line, 0, nullptr), 0));
    list->Add(sql->openStmt(line, copyNode(cursor), nullptr));
  }
  if (into) {
    tInstrVar* available = availableCall(line, into);
    tInstrVar* direction = eleFromProd(1)->take();
    list->Add(cursorExpression ? sql->fetchStmtName(line, direction, copyNode(cursor), into, "")
                               : sql->fetchStmt(line, direction, copyNode(cursor), into));
    list->Add(available);
  }
  return list;
}

tInstrVar* AYaccClass::foreachAblExpansion() {
  // FOREACHABL [direction] cursor [INTO targets] DBNAME db FOR select block ENDFOREACH.
  tStackElement* select = eleFromProd(6);
  if (!select->node) return nullptr;
  tSqlNodeFactory* sql = glbSqlNodeFactory;
  int deepest = 0;
  for (int i = 0; i < 9; ++i) deepest = std::max(deepest, eleFromProd(i)->depth);
  const int line = eleFromProd(0)->line();
  const auto unsignedLine = static_cast<unsigned>(std::max(line, 0));
  tInstrVar* cursor = eleFromProd(2)->take();
  tInstrVar* into = eleFromProd(3)->take();
  tInstrVar* database = eleFromProd(5)->take();
  auto* list = new tStatList(unsignedLine);
  list->Add(sessionConnect(line, database));
  list->Add(sql->declareCursorStmt(line, cursor, 0, 0, 0, select->take(), sql->curReadType(line, 0, nullptr), 0));
  list->Add(sql->openStmt(line, copyNode(cursor), nullptr));
  // A loop left only through EXIT FOREACH: 1 = 1.
  auto* loop = new tForeachStmt(unsignedLine);
  auto* always = new tCompare(unsignedLine, 0);
  always->left = new tConst(unsignedLine, eConstNumber, "1");
  always->right = new tConst(unsignedLine, eConstNumber, "1");
  loop->condition = always;
  loop->Add(sessionConnect(line, copyNode(database)));
  tInstrVar* available = availableCall(line, into);
  loop->Add(sql->fetchStmt(line, eleFromProd(1)->take(), copyNode(cursor), into));
  // No row fetched ends the loop.
  auto* exhausted = new tCompare(unsignedLine, 0);
  exhausted->left = available;
  exhausted->right = new tConst(unsignedLine, eConstLogical, "F");
  auto* test = new tIfStmt(unsignedLine);
  test->condition = exhausted;
  test->thenPart = new tExitForeach(unsignedLine);
  loop->Add(test);
  TakeBlock(loop, eleFromProd(7)->take());
  list->Add(loop);
  list->Add(sql->closeStmt(line, copyNode(cursor)));
  forcedDepth_ = deepest + 6;  // the INTO targets' copies sit six levels down
  return list;
}

}  // namespace norelparse
