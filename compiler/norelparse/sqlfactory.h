// What the Norel parser asks of the embedded-SQL statement layer: one
// operation per node the cursor and SELECT reductions build. The layer lives
// below the parser in the folder order (rudex/) and sets the factory when it
// is linked in; while none is set, embedded SQL compiles and builds nothing.
//
// Every operation takes ownership of the nodes it is given (each may be
// none) and answers a new node.
#pragma once

class tInstrVar;
class tStatList;

class tSqlNodeFactory {
 public:
  virtual ~tSqlNodeFactory() = default;

  // ---- Cursor statements -------------------------------------------------------
  virtual tInstrVar* prepareStmt(int line, const char* name, tInstrVar* nameNode, tStatList* text) = 0;
  virtual tInstrVar* executeStmt(int line, tInstrVar* name, tInstrVar* second, tStatList* usingList) = 0;
  // The cursor options are the flags 0 or 1; readType may be none.
  virtual tInstrVar* declareCursorStmt(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                                       tInstrVar* statement, tInstrVar* readType, int flag) = 0;
  virtual tInstrVar* declareCursorPrepared(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                                           tInstrVar* statement, tInstrVar* readType, int flag,
                                           const char* text) = 0;
  virtual tInstrVar* declareCursorStmtName(int line, tInstrVar* cursor, int insensitive, int scroll, int hold,
                                           tInstrVar* statement, tInstrVar* readType, int flag,
                                           const char* text) = 0;
  virtual tInstrVar* openStmt(int line, tInstrVar* cursor, tStatList* usingList) = 0;
  virtual tInstrVar* openStmtName(int line, tInstrVar* cursor, tStatList* usingList, int value, const char* text) = 0;
  virtual tInstrVar* closeStmt(int line, tInstrVar* cursor) = 0;
  virtual tInstrVar* closeStmtName(int line, tInstrVar* cursor, const char* text) = 0;
  virtual tInstrVar* freeStmt(int line, tInstrVar* cursor) = 0;
  virtual tInstrVar* freeStmtName(int line, tInstrVar* cursor, const char* text, const char* second) = 0;
  virtual tInstrVar* fetchStmt(int line, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into) = 0;
  virtual tInstrVar* fetchStmtName(int line, tInstrVar* direction, tInstrVar* cursor, tInstrVar* into,
                                   const char* text) = 0;
  virtual tInstrVar* putStmt(int line, tInstrVar* cursor, tStatList* from) = 0;
  virtual tInstrVar* putStmtName(int line, tInstrVar* cursor, tStatList* from, const char* text) = 0;
  virtual tInstrVar* deleteStmt(int line, tInstrVar* tables, tInstrVar* from, tInstrVar* where) = 0;

  // ---- Clauses -----------------------------------------------------------------
  // kind 0 next, 1 prior, 2 previous, 3 first, 4 current, 5 last, 6 absolute, 7 relative.
  virtual tInstrVar* fetchDir(int line, int kind, tInstrVar* operand) = 0;
  // kind 0 read only, 1 for update, 2 for update of the columns.
  virtual tInstrVar* curReadType(int line, int kind, tStatList* columns) = 0;
  virtual tInstrVar* intoClause(int line, tStatList* targets) = 0;
  // The target list of an INTO clause (still the clause's), or none.
  virtual tStatList* intoTargets(tInstrVar* into) = 0;
  virtual tInstrVar* selectStatement(int line, tInstrVar* selectList, tInstrVar* into, tInstrVar* from,
                                     tInstrVar* where, tInstrVar* groupBy, tInstrVar* having,
                                     tInstrVar* orderBy) = 0;
  virtual tInstrVar* selectClause(int line, tStatList* items) = 0;
  virtual tInstrVar* selectExpression(int line, tInstrVar* expression, tInstrVar* alias, bool explicitAs) = 0;
  virtual tInstrVar* selectAsterisk(int line) = 0;
  virtual tInstrVar* fromClause(int line, tStatList* items) = 0;
  virtual tInstrVar* whereClause(int line, tInstrVar* condition) = 0;
  virtual tInstrVar* groupClause(int line, tInstrVar* expression) = 0;
  virtual tInstrVar* orderClause(int line, tStatList* fields) = 0;
  // direction 0 none, 1 descending, 2 ascending.
  virtual tInstrVar* field(int line, tInstrVar* expression, int direction) = 0;
  virtual tInstrVar* path(int line, tInstrVar* table, tInstrVar* alias) = 0;
  // An empty list of the SQL layer (the FROM list).
  virtual tStatList* sqlStatList(int line) = 0;

  // ---- Forms the layer cannot run ------------------------------------------------
  // A statement that compiles but raises a run-time error naming the form
  // (its text) whenever it runs: the form would otherwise run as something
  // else than the source says.
  virtual tInstrVar* unsupported(int line, const char* form) = 0;
  // The form of such a node; none for any other node.
  virtual const char* unsupportedForm(tInstrVar* node) = 0;
};

// Set by the SQL layer when it registers; none until then.
extern tSqlNodeFactory* glbSqlNodeFactory;
