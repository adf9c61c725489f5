#include "rudex/sqlnodes.h"

#include "compiler/norelparse/sqlfactory.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/env/localenv.h"

t4GLSQLStmtAbs::t4GLSQLStmtAbs(int line_, std::initializer_list<tInstrVar*> operands_) : operands(operands_) {
  line = line_;
}

t4GLSQLStmtAbs::~t4GLSQLStmtAbs() {
  for (tInstrVar* operand : operands) delete operand;
}

t4GLPrepareStmt::t4GLPrepareStmt(int line_, const char* name, tInstrVar* nameNode, tStatList* text)
    : t4GLSQLStmtAbs(line_, {nameNode, text}), statementName(name ? name : "") {}

t4GLOneOperandStmt::t4GLOneOperandStmt(int line_, tInstrVar* cursor) : t4GLSQLStmtAbs(line_, {cursor}) {
  if (line == 0 && cursor) line = cursor->line;
}

t4GLUnsupportedStmt::t4GLUnsupportedStmt(int line_, const char* form_) : form(form_ ? form_ : "") { line = line_; }

int t4GLUnsupportedStmt::run(tLocalEnv* frame, tDebugger*) {
  tString message = vekTr("Embedded SQL form not supported:");
  message.Concat(" ");
  message.Concat(form);
  if (tInstrVar* value = RaiseRecoverable(frame, 2, 1, message.Str(), line, form.Str())) assign(*value);
  return frame && frame->app && frame->app->InsideTry() ? 4096 : 0;
}

namespace {

class tRudexSqlFactory : public tSqlNodeFactory {
 public:
  tInstrVar* prepareStmt(int line, const char* name, tInstrVar* nameNode, tStatList* text) override {
    return new t4GLPrepareStmt(line, name, nameNode, text);
  }
  tInstrVar* executeStmt(int line, tInstrVar* name, tInstrVar* second, tStatList* usingList) override {
    return new t4GLExecuteStmt(line, name, second, usingList);
  }
  tInstrVar* declareCursorStmt(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                               tInstrVar* statement, tInstrVar* readType, int flag) override {
    return new t4GLDeclareCursorStmt(line, cursor, insensitive, scroll, hold, statement, readType, flag);
  }
  tInstrVar* declareCursorPrepared(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                                   tInstrVar* statement, tInstrVar* readType, int flag, const char* text) override {
    return new t4GLDeclareCursorPrepared(line, cursor, insensitive, scroll, hold, statement, readType, flag, text);
  }
  tInstrVar* declareCursorStmtName(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                                   tInstrVar* statement, tInstrVar* readType, int flag, const char* text) override {
    return new t4GLDeclareCursorStmtName(line, cursor, insensitive, scroll, hold, statement, readType, flag, text);
  }
  tInstrVar* openStmt(int line, tInstrVar* cursor, tStatList* usingList) override {
    return new t4GLOpenStmt(line, cursor, usingList);
  }
  tInstrVar* openStmtName(int line, tInstrVar* cursor, tStatList* usingList, int value, const char* text) override {
    return new t4GLOpenStmtName(line, cursor, usingList, value, text);
  }
  tInstrVar* closeStmt(int line, tInstrVar* cursor) override { return new t4GLCloseStmt(line, cursor); }
  tInstrVar* closeStmtName(int line, tInstrVar* cursor, const char* text) override {
    return new t4GLCloseStmtName(line, cursor, text);
  }
  tInstrVar* freeStmt(int line, tInstrVar* cursor) override { return new t4GLFreeStmt(line, cursor); }
  tInstrVar* freeStmtName(int line, tInstrVar* cursor, const char* text, const char* second) override {
    return new t4GLFreeStmtName(line, cursor, text, second);
  }
  tInstrVar* fetchStmt(int line, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into) override {
    return new t4GLFetchStmt(line, direction, cursor, into);
  }
  tInstrVar* fetchStmtName(int line, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into,
                           const char* text) override {
    return new t4GLFetchStmtName(line, direction, cursor, into, text);
  }
  tInstrVar* putStmt(int line, tInstrVar* cursor, tStatList* from) override {
    return new t4GLPutStmt(line, cursor, from);
  }
  tInstrVar* putStmtName(int line, tInstrVar* cursor, tStatList* from, const char* text) override {
    return new t4GLPutStmtName(line, cursor, from, text);
  }
  tInstrVar* deleteStmt(int line, tInstrVar* tables, tInstrVar* from, tInstrVar* where) override {
    return new t4GLDeleteStmt(line, tables, from, where);
  }
  tInstrVar* fetchDir(int line, int kind, tInstrVar* operand) override {
    return new t4GLFetchDir(line, kind, operand);
  }
  tInstrVar* curReadType(int line, int kind, tStatList* columns) override {
    return new t4GLCurReadType(line, kind, columns);
  }
  tInstrVar* intoClause(int line, tStatList* targets) override { return new t4GLInto_Clause(line, targets); }
  tStatList* intoTargets(tInstrVar* into) override {
    auto* clause = dynamic_cast<t4GLInto_Clause*>(into);
    return clause ? dynamic_cast<tStatList*>(clause->operands[0]) : nullptr;
  }
  tInstrVar* selectStatement(int line, tInstrVar* selectList, tInstrVar* into, tInstrVar* from, tInstrVar* where,
                             tInstrVar* groupBy, tInstrVar* having, tInstrVar* orderBy) override {
    return new t4GLSelect_Statement(line, selectList, into, from, where, groupBy, having, orderBy, nullptr, 0);
  }
  tInstrVar* selectClause(int line, tStatList* items) override { return new t4GLSelect_Clause(line, items, 0); }
  tInstrVar* selectExpression(int line, tInstrVar* expression, tInstrVar* alias, bool explicitAs) override {
    auto* item = new t4GLSelect_Expression(line, expression, alias);
    item->explicitAs = explicitAs ? 1 : 0;
    return item;
  }
  tInstrVar* selectAsterisk(int line) override { return new t4GLSelect_Asterisco(line); }
  tInstrVar* fromClause(int line, tStatList* items) override { return new t4GLFrom_Clause(line, items); }
  tInstrVar* whereClause(int line, tInstrVar* condition) override { return new t4GLWhere_Clause(line, condition); }
  tInstrVar* groupClause(int line, tInstrVar* expression) override {
    return new t4GLGroup_Clause(line, expression);
  }
  tInstrVar* orderClause(int line, tStatList* fields) override { return new t4GLOrder_Clause(line, fields); }
  tInstrVar* field(int line, tInstrVar* expression, int direction) override {
    return new t4GLField(line, expression, direction);
  }
  tInstrVar* path(int line, tInstrVar* table, tInstrVar* alias) override { return new t4GLPath(line, table, alias); }
  tStatList* sqlStatList(int line) override { return new t4GLStatList(static_cast<unsigned>(line)); }
  tInstrVar* unsupported(int line, const char* form) override { return new t4GLUnsupportedStmt(line, form); }
  const char* unsupportedForm(tInstrVar* node) override {
    auto* statement = dynamic_cast<t4GLUnsupportedStmt*>(node);
    return statement ? statement->form.Str() : nullptr;
  }
};

}  // namespace

void RegisterSqlNodes() {
  static tRudexSqlFactory factory;
  glbSqlNodeFactory = &factory;
}
