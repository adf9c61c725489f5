// The embedded-SQL statement and clause nodes that the Norel parser builds
// for cursor statements and SELECT, and the factory through which it builds
// them (compiler/norelparse/sqlfactory.h).
//
// Placeholder: the 4GL SQL statement layer replaces these classes; here they carry what the parser fills, own
// their operands, and neither run, translate nor store their fields.
#pragma once

#include <initializer_list>
#include <vector>

#include "lib_base/stringz.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

// Sets the parser's SQL node factory to this layer's.
void RegisterSqlNodes();

// A node with a fixed number of operand slots (owned; each may be missing).
class t4GLSQLStmtAbs : public tInstrVar {
 public:
  VM_CLASS_ALLOC("rudexsql")
  t4GLSQLStmtAbs(int line_, std::initializer_list<tInstrVar*> operands_);
  ~t4GLSQLStmtAbs() override;
  t4GLSQLStmtAbs(const t4GLSQLStmtAbs&) = delete;
  t4GLSQLStmtAbs& operator=(const t4GLSQLStmtAbs&) = delete;

  std::vector<tInstrVar*> operands;
};

// The list of the SQL layer: a statement list with its own code.
class t4GLStatList : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 1000; }
};

// ---- Cursor statements ---------------------------------------------------------------
// operands: the name node, the statement text list.
class t4GLPrepareStmt : public t4GLSQLStmtAbs {
 public:
  t4GLPrepareStmt(int line_, const char* name, tInstrVar* nameNode, tStatList* text);
  int eType() override { return 1049; }
  tString statementName;
};

// operands: the statement name, a second operand, the USING list.
class t4GLExecuteStmt : public t4GLSQLStmtAbs {
 public:
  t4GLExecuteStmt(int line_, tInstrVar* name, tInstrVar* second, tStatList* usingList)
      : t4GLSQLStmtAbs(line_, {name, second, usingList}) {}
  int eType() override { return 1050; }
};

// operands: the cursor, the statement (a SELECT or a prepared statement's name), the read type.
class t4GLDeclareCursorStmt : public t4GLSQLStmtAbs {
 public:
  t4GLDeclareCursorStmt(int line_, tInstrVar* cursor, int insensitive_, int scroll_, int hold_, tInstrVar* statement,
                        tInstrVar* readType, int flag_)
      : t4GLSQLStmtAbs(line_, {cursor, statement, readType}),
        insensitive(insensitive_),
        scroll(scroll_),
        hold(hold_),
        flag(flag_) {}
  int eType() override { return 1015; }
  int insensitive, scroll, hold, flag;
};

// The declaration over a prepared statement, and the one whose cursor name is an expression.
class t4GLDeclareCursorPrepared : public t4GLDeclareCursorStmt {
 public:
  t4GLDeclareCursorPrepared(int line_, tInstrVar* cursor, int insensitive_, int scroll_, int hold_,
                            tInstrVar* statement, tInstrVar* readType, int flag_, const char* text_)
      : t4GLDeclareCursorStmt(line_, cursor, insensitive_, scroll_, hold_, statement, readType, flag_),
        text(text_ ? text_ : "") {}
  int eType() override { return 1107; }
  tString text;
};

class t4GLDeclareCursorStmtName : public t4GLDeclareCursorPrepared {
 public:
  using t4GLDeclareCursorPrepared::t4GLDeclareCursorPrepared;
  int eType() override { return 1083; }
};

// operands: the cursor, the USING list.
class t4GLOpenStmt : public t4GLSQLStmtAbs {
 public:
  t4GLOpenStmt(int line_, tInstrVar* cursor, tStatList* usingList) : t4GLSQLStmtAbs(line_, {cursor, usingList}) {}
  int eType() override { return 1057; }
};

class t4GLOpenStmtName : public t4GLOpenStmt {
 public:
  t4GLOpenStmtName(int line_, tInstrVar* cursor, tStatList* usingList, int value_, const char* text_)
      : t4GLOpenStmt(line_, cursor, usingList), value(value_), text(text_ ? text_ : "") {}
  int eType() override { return 1087; }
  int value;
  tString text;
};

// A statement of one operand, the cursor; a line of 0 takes the cursor's.
class t4GLOneOperandStmt : public t4GLSQLStmtAbs {
 public:
  t4GLOneOperandStmt(int line_, tInstrVar* cursor);
};

class t4GLCloseStmt : public t4GLOneOperandStmt {
 public:
  using t4GLOneOperandStmt::t4GLOneOperandStmt;
  int eType() override { return 1056; }
};

class t4GLCloseStmtName : public t4GLCloseStmt {
 public:
  t4GLCloseStmtName(int line_, tInstrVar* cursor, const char* text_)
      : t4GLCloseStmt(line_, cursor), text(text_ ? text_ : "") {}
  int eType() override { return 1086; }
  tString text;
};

class t4GLFreeStmt : public t4GLOneOperandStmt {
 public:
  using t4GLOneOperandStmt::t4GLOneOperandStmt;
  int eType() override { return 1051; }
};

// The second text is accepted and not kept.
class t4GLFreeStmtName : public t4GLFreeStmt {
 public:
  t4GLFreeStmtName(int line_, tInstrVar* cursor, const char* text_, const char*)
      : t4GLFreeStmt(line_, cursor), text(text_ ? text_ : "") {}
  int eType() override { return 1085; }
  tString text;
};

// operands: the direction, the cursor, the INTO clause.
class t4GLFetchStmt : public t4GLSQLStmtAbs {
 public:
  t4GLFetchStmt(int line_, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into)
      : t4GLSQLStmtAbs(line_, {direction, cursor, into}) {}
  int eType() override { return 1017; }
  int fetchFlag = 0;
};

class t4GLFetchStmtName : public t4GLFetchStmt {
 public:
  t4GLFetchStmtName(int line_, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into, const char* text_)
      : t4GLFetchStmt(line_, direction, cursor, into), text(text_ ? text_ : "") {
    fetchFlag = 1;
  }
  int eType() override { return 1084; }
  tString text;
};

// operands: the cursor, the FROM list.
class t4GLPutStmt : public t4GLSQLStmtAbs {
 public:
  t4GLPutStmt(int line_, tInstrVar* cursor, tStatList* from) : t4GLSQLStmtAbs(line_, {cursor, from}) {}
  int eType() override { return 1066; }
};

class t4GLPutStmtName : public t4GLPutStmt {
 public:
  t4GLPutStmtName(int line_, tInstrVar* cursor, tStatList* from, const char* text_)
      : t4GLPutStmt(line_, cursor, from), text(text_ ? text_ : "") {}
  int eType() override { return 1088; }
  tString text;
};

// operands: the tables, the FROM clause, the WHERE clause.
class t4GLDeleteStmt : public t4GLSQLStmtAbs {
 public:
  t4GLDeleteStmt(int line_, tInstrVar* tables, tInstrVar* from, tInstrVar* where)
      : t4GLSQLStmtAbs(line_, {tables, from, where}) {}
  int eType() override { return 1024; }
};

// ---- Clauses ---------------------------------------------------------------------------
// operand: the ABSOLUTE or RELATIVE position.
class t4GLFetchDir : public t4GLSQLStmtAbs {
 public:
  t4GLFetchDir(int line_, int kind_, tInstrVar* operand) : t4GLSQLStmtAbs(line_, {operand}), kind(kind_) {}
  int eType() override { return 1016; }
  int kind;
};

// operand: the columns of FOR UPDATE OF.
class t4GLCurReadType : public t4GLSQLStmtAbs {
 public:
  t4GLCurReadType(int line_, int kind_, tStatList* columns) : t4GLSQLStmtAbs(line_, {columns}), kind(kind_) {}
  int eType() override { return 1058; }
  int kind;
};

// operand: the target list.
class t4GLInto_Clause : public t4GLSQLStmtAbs {
 public:
  t4GLInto_Clause(int line_, tStatList* targets) : t4GLSQLStmtAbs(line_, {targets}) {}
  int eType() override { return 1004; }
};

// operands: select list, INTO, FROM, WHERE, GROUP BY, HAVING, ORDER BY, INTO TEMP.
class t4GLSelect_Statement : public t4GLSQLStmtAbs {
 public:
  t4GLSelect_Statement(int line_, tInstrVar* selectList, tInstrVar* into, tInstrVar* from, tInstrVar* where,
                       tInstrVar* groupBy, tInstrVar* having, tInstrVar* orderBy, tInstrVar* intoTemp, int flag_)
      : t4GLSQLStmtAbs(line_, {selectList, into, from, where, groupBy, having, orderBy, intoTemp}), flag(flag_) {}
  int eType() override { return 1010; }
  int flag;
};

// operand: the item list.
class t4GLSelect_Clause : public t4GLSQLStmtAbs {
 public:
  t4GLSelect_Clause(int line_, tStatList* items, int selectType_)
      : t4GLSQLStmtAbs(line_, {items}), selectType(selectType_) {}
  int eType() override { return 1002; }
  int selectType;
};

// operands: the expression, the alias.
class t4GLSelect_Expression : public t4GLSQLStmtAbs {
 public:
  t4GLSelect_Expression(int line_, tInstrVar* expression, tInstrVar* alias)
      : t4GLSQLStmtAbs(line_, {expression, alias}) {}
  int eType() override { return 1055; }
  int explicitAs = 0;
};

class t4GLSelect_Asterisco : public t4GLSQLStmtAbs {
 public:
  explicit t4GLSelect_Asterisco(int line_) : t4GLSQLStmtAbs(line_, {}) {}
  int eType() override { return 1025; }
};

// One-operand clauses: the FROM list, the WHERE condition, the GROUP BY expression, the ORDER BY fields.
template <int Code>
class t4GLClause : public t4GLSQLStmtAbs {
 public:
  t4GLClause(int line_, tInstrVar* operand) : t4GLSQLStmtAbs(line_, {operand}) {}
  int eType() override { return Code; }
};
class t4GLFrom_Clause : public t4GLClause<1005> {
 public:
  using t4GLClause::t4GLClause;
};
class t4GLWhere_Clause : public t4GLClause<1007> {
 public:
  using t4GLClause::t4GLClause;
};
class t4GLOrder_Clause : public t4GLClause<1008> {
 public:
  using t4GLClause::t4GLClause;
};
class t4GLGroup_Clause : public t4GLClause<1009> {
 public:
  using t4GLClause::t4GLClause;
};

// operand: the ORDER BY expression; direction 0 none, 1 descending, 2 ascending.
class t4GLField : public t4GLSQLStmtAbs {
 public:
  t4GLField(int line_, tInstrVar* expression, int direction_)
      : t4GLSQLStmtAbs(line_, {expression}), direction(direction_) {}
  int eType() override { return 1018; }
  int direction;
};

// operands: the table name, the alias.
class t4GLPath : public t4GLSQLStmtAbs {
 public:
  t4GLPath(int line_, tInstrVar* table, tInstrVar* alias) : t4GLSQLStmtAbs(line_, {table, alias}) {}
  int eType() override { return 1013; }
};

// A form of embedded SQL that the layer cannot run as written (DELETE ...
// WHERE CURRENT OF, the transaction statements, SELECT DISTINCT, ...). Its
// value is the form's text; running it raises a run-time error that names
// the form, so that the statement never runs as something else. Its code is
// one that the stored format does not assign: a stored program holding it
// is refused when read, rather than run without it.
class t4GLUnsupportedStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("rudexsql")
  t4GLUnsupportedStmt(int line_, const char* form_);
  int eType() override { return 1108; }
  const char* name() override { return form.Str(); }
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  tString form;
};
