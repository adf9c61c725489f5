// The Norel parser object: one per application environment, one compile at a
// time. Init binds a source text, the program it compiles into and the
// environment; doIt parses the text with the LALR(1) tables generated from
// norel.y and, production by production, builds the program's functions,
// declarations and statements (norelreduce.cpp). A compile error raises the
// parser kit's SSException after the error position has been recorded.
//
// Ownership: a stack element owns the node built for its symbol until a
// reduction takes it (into a node, a statement list or the detached nodes);
// the runtime deletes the elements, so whatever a failed parse leaves on its
// stack is freed exactly once. Statement lists still open belong to the
// statement-list stack, freed by clear().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/norelpre/ssruntime.h"
#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/nodes/yaccintf.h"

class tAnnotation;
class tAnnotationRT;
class tAssign;
class tClassData;
class tClassInterface;
class tCreateDynObj;
class tInstrVar;
class tInterFunctionAbs;
class tInterFunctionCall;
class tAssignBase;
class tParmDefDet;
class tProgram;
class tStatList;
class tVarRefIdConst;

namespace norelparse {

// The lexer: the generated scanner bound to a text, naming its tokens.
class ALexClass : public SSLex {
 public:
  ALexClass(SSLexStringConsumer* consumer, SSLexTable* table) : SSLex(consumer, table) {}
  const char* tokenToConstChar(int token) override;
};

// The scanner and parser tables; immutable, shared by every parser object.
SSLexTable* NorelLexTable();
SSYaccTable* NorelYaccTable();

// Makes every new environment's parser object an AYaccClass.
void RegisterNorelParser();

// The content type of a type name (Yelk names in Yelk mode), and the value-type letter of a content type.
int getNorelVarType(const char* name, bool yelk);
char getDatatypeName(int contentType);

// The statements of a block as the items of a list node: a plain list gives
// its items, one statement itself.
void TakeBlock(tStatList* list, tInstrVar* block);

// An element of the parse stack: the kit's element (with the lexeme of a
// token) plus the node built for the symbol and the line offset in force
// when the element was made.
class tStackElement : public SSYaccStackElement {
 public:
  ~tStackElement() override;
  // Destroys the node.
  void deleteInstr();
  // The node, which the caller now owns; the element keeps none.
  tInstrVar* take();
  // The lexeme's line plus the element's offset; 0 without a lexeme line.
  int line() const;
  const char* text() const;

  tInstrVar* node = nullptr;  // owned
  class AYaccClass* owner = nullptr;
  int lineOffset = 0;
  int depth = 0;  // levels of nodes below and including node
  // The entries the parser listed in its references while the symbol was
  // read: [firstReference, endReference) of the list of that generation.
  int firstReference = 0;
  int endReference = 0;
  int referenceGeneration = 0;
};

// A name-table entry.
class tStringCnt : public tString {
 public:
  explicit tStringCnt(const tString& name) : tString(name.Str()) {}
  // Records a reference line; 1 when the line was listed already.
  int insertSourceLine(int line);

  int refCount = 1;
  int line = 0;
  bool initialised = false;
  char typeLetter = 'U';
  tAutoArray<tString> referenceLines;
  bool exempt = false;
};

// Names sorted by their bytes (unsigned, case-sensitive).
class tConstStrCntList {
 public:
  // Registers the name: a new entry, or the entry with its count raised.
  tStringCnt& getConstTabRef(const tString& name);
  // The entry of the name, or none; registers nothing.
  tStringCnt* find(const char* name) const;
  int Count() const { return entries.Count(); }
  tStringCnt* operator[](int i) const { return entries[i]; }
  void Clear() { entries.Destroy(); }

 private:
  int search(const char* name, bool& found) const;
  tAutoArray<tStringCnt> entries;
};

class AYaccClass : public SSYacc, public tYaccClassAbs {
 public:
  AYaccClass();
  ~AYaccClass() override;

  // ---- per compile -------------------------------------------------------------
  void Init(const char* text, tProgramAbs* program, tPublicEnv* env) override;
  // Parses the text and runs the end-of-parse passes; raises SSException.
  void doIt();
  bool Parse(tString& message) override;
  void clear();

  // ---- parser-kit callbacks ---------------------------------------------------
  SSYaccStackElement* stackElement() override;
  SSYaccStackElement* reduce(int production, int size) override;
  void error(int state, SSLexLexeme& lexeme) override;

  tStackElement* eleFromProd(long i) const;
  // Destroys a symbol's node with everything under it, unlisting the
  // references made while the symbol was read so that none is left pointing
  // into the freed nodes. Only for a node none of whose parts was taken.
  void discard(tStackElement* element);
  void unlistReference(const tVarRefIdConst* ref);
  void clearReferences();
  tStatList* popStatLst();
  void defineLine(tStackElement* number, tStackElement* file);

  // ---- compile messages --------------------------------------------------------
  void compilerWarning(int kind, int line, const char* text);
  void compilerError(int kind, int line, const char* text);
  void removecompilerWarning(tString name);
  // Stops the compile: line offset 0, current line = line, then the kit's
  // exception with the text.
  [[noreturn]] void stopAt(int line, const char* text);
  // Stops without touching the position but the offset (errors given with line 0).
  [[noreturn]] void stopHere(const char* text);

  // ---- function definitions ----------------------------------------------------
  void newFunction(tStackElement* scope, tStackElement* name, tStackElement* parms, tStackElement* inherited);
  int processParameters(tStackElement* parms, unsigned line);
  void reservedwords(const tString& name, int line);
  void clearLastFunct();
  // The function takes the annotations of the list (the parameter annotations read so far by default).
  void adoptParameterAnnotations(tInterFunctionAbs* function, tAutoArray<tAnnotationRT>* from = nullptr);
  // In Yelk mode, a call's value type: the declared return type of the source's function it calls, else U.
  void callValueType(tInstrVar* call);

  // ---- declarations and references ---------------------------------------------
  tInstrVar* localDefs();
  tInstrVar* privateDefs();
  tInstrVar* publicDefs();
  int addStaticDef(tStackElement* element);
  void stackVarDefs();
  void CheckAssignLocal(tAssign* assignment, int line);
  void CheckAssign(tConstStrCntList& table, tAssign* assignment, int);
  tInstrVar* newVarRefIdConst(tStackElement* element);
  // alias->field: element 0 the alias, 1 the arrow, 2 the field name.
  tInstrVar* selAlias();

  // ---- class and interface definitions (classdefs.cpp) ---------------------------
  // The declaration statements hand their parts to these; every error stops
  // the compile. Name, type and scope nodes are read and destroyed.
  void ObjNewInterface(tStackElement* name);
  // `interfaces` (none, or the names of the implemented interfaces) goes to
  // the class, or is destroyed when the compile stops.
  void ObjNewClass(tStackElement* name, tStackElement* parent, tStatList* interfaces);
  void ObjClassData(tStackElement* name, tStackElement* type, tStackElement* scope, tStackElement* initial);
  // `scope`: none, an empty element, a constant node or a scope keyword token.
  void ObjClassMethod(tStackElement* name, tStackElement* parameters, tStackElement* scope, char returnLetter);
  // `line`: the statement's, for the errors.
  void ObjEndClass(int line);
  void ObjEndInterface(int line);
  // The class must define every method of each interface it names.
  void checkClassInterface(tClassInterface* cls, int line);
  // The interface of that name (or of the name in the program's namespace)
  // that this parser object opened, the oldest first; none when there is none.
  tClassInterface* getClassInterface(const tString& name);
  // At the end of the parse: the compile's functions take the program's namespace.
  void renameFunctionDefWithNamespace();
  // After every reduction: stops a line that builds too many nodes (C3033),
  // unless the complexity guard is off.
  void showProgress(tInstrVar* node);

  // ---- end of the parse ----------------------------------------------------------
  // The recorded object creations whose class, qualified with the program's
  // namespace, the application knows: they create that class. Nothing is reported.
  void checkCreateObject();

  // ---- tYaccClassAbs -----------------------------------------------------------
  void setLineOffset(int offset) override { lineOffset_ = offset; }
  int lineOffset() const override { return lineOffset_; }
  int currentLine() const override { return currentLine_; }
  void setCurrentLine(int line) override { currentLine_ = line; }
  int errorColumn() const override { return errorColumn_; }
  void disableComplexityGuard() override { complexityGuard = false; }
  void setMessagesSuppressed(bool suppressed) override { messagesSuppressed = suppressed; }
  int warningCount() const override { return warnings.Count(); }
  const char* warning(int i) const override { return warnings[i]->Str(); }
  int annotationDefinitionCount() const override { return annotationDefs.Count(); }
  const char* currentSourceName() const override { return curSourceName.Str(); }
  // The type letter of a node while the program is parsed (U: not known).
  char getDatatype(tInstrVar* node) override;
  int parseLine() const override;
  void typeError(int line, const char* text) override;

  // ---- state (Part names in the comments of ayaccclass.cpp) --------------------
  bool complexityGuard = true;
  int sameLineNodes = 0;
  std::vector<tStatList*> statLists;        // innermost last; owned
  std::vector<int> statListDepths;          // the node depth each open list holds
  tArray<tVarRefIdConst> references;        // not owned; an unlisted entry is null so that spans keep their places
  int referenceGeneration = 0;              // raised whenever references is emptied
  tAutoArray<tInstrVar> detached;
  tConstStrCntList staticTable, localTable, privateTable, publicTable, stackVarTable, functionNames;
  tArray<tInterFunctionCall> pendingCalls;  // not owned
  tArray<tInterFunctionAbs> definedFunctions;  // not owned
  tArray<tCreateDynObj> pendingCreations;   // not owned
  tAutoArray<tString> warnings;
  tAutoArray<tClassInterface> interfaces;
  tInterFunctionAbs* currentFunction = nullptr;
  tAutoArray<tAnnotationRT> pendingAnnotations;
  // The annotations of parameters read since the last function took them.
  tAutoArray<tAnnotationRT> parameterAnnotations;
  // Those of PARAMETERS statements before the first heading, for the implicit function.
  tAutoArray<tAnnotationRT> implicitAnnotations;
  tAutoArray<tAnnotationRT> annotationDefs;
  int codeBlockDepth = 0;
  // The open "{|" tokens, innermost last: their line and offset in the text.
  struct CodeBlockOpening {
    int line = 0;
    int offset = 0;
  };
  std::vector<CodeBlockOpening> codeBlockOpenings;
  const char* sourceText = nullptr;  // the text being compiled, while it is
  bool staticDefinition = false;
  tClassInterface* currentClass = nullptr;
  tClassInterface* currentInterface = nullptr;
  tClassInterface* methodClass = nullptr;
  tString curSourceName;
  tProgramAbs* program = nullptr;
  tPublicEnv* env = nullptr;
  bool messagesSuppressed = true;
  bool ownSource = true;
  // When set, every reduction appends "<production>|<right side>", a token
  // by its text and a nonterminal as "#" (tests rebuild the parse from it).
  std::vector<std::string>* reductionTrace = nullptr;
  int liveElements = 0;  // stack elements alive: the depth of the parse stack

  // Keeps a node that the tree does not take until the next Init.
  void detach(tInstrVar* node);
  void pushStatLst(tStatList* list, int depth);
  // Pads the executable-line map up to line `at` with 255 and, when the map
  // ends there, appends `value` for it.
  void markLine(int at, unsigned char value);
  bool yelk() const;
  bool isSourceProgram() const;
  tProgram* sourceProgram() const;

 private:
  tInstrVar* reduceProduction(int production, int size);
  void afterReduce(tInstrVar* node);
  void endOfProgram();
  // Reductions by Part (norelreduce.cpp); each answers whether it knew the
  // production and leaves the left-hand node in `node`.
  bool reduceProgram(int production, tInstrVar*& node);
  bool reduceName(int production, tInstrVar*& node);
  bool reduceHeading(int production, tInstrVar*& node);
  bool reduceDeclaration(int production, tInstrVar*& node);
  bool reduceOperand(int production, tInstrVar*& node);
  bool reduceExpression(int production, tInstrVar*& node);
  bool reduceCallOrOperand(int production, tInstrVar*& node);
  bool reduceObject(int production, tInstrVar*& node);
  // Annotations (annotations.cpp): definitions, and uses before headings and parameters.
  bool reduceAnnotation(int production, tInstrVar*& node);
  void annotationUse(tStackElement* at, tStackElement* call);
  tAnnotation* parameterAnnotation(tStackElement* name, tStackElement* arguments);
  // Marks a line of a declaration as no code, padding the executable-line map up to it.
  void blankLine(int line);
  bool reduceControl(int production, tInstrVar*& node);
  bool reduceCodeBlock(int production, tInstrVar*& node);
  // The class, interface, method and NAMESPACE declarations (classdefs.cpp).
  bool reduceClass(int production, tInstrVar*& node);
  // A declaration line: the map padded up to it and its entry 255.
  void markDeclarationLine(int line);
  // Whether the function being compiled is a STATIC method (it has no SELF).
  bool inStaticMethod() const;
  // The class the source's own definitions see under that name (upper-cased), or none.
  tClassInterface* knownClass(const tString& name);
  // The name in the program's namespace ("ns.name"); the name itself outside one.
  tString inNamespace(const tString& name) const;
  // Embedded SQL (sql.cpp): the reductions of the cursor and SELECT statements.
  bool reduceSql(int production, int size, tInstrVar*& node);
  tInstrVar* buildSql(int production);
  // FIND and FOREACHABL as the cursor statements they stand for.
  tInstrVar* findExpansion(bool cursorExpression);
  tInstrVar* foreachAblExpansion();
  // SESSION:ConnectToDb(database).
  tInstrVar* sessionConnect(int line, tInstrVar* database);
  // ABLAVAILABLE over copies of the targets of an INTO clause.
  tInstrVar* availableCall(int line, tInstrVar* into);
  // A new node equal to `node` (none for none).
  tInstrVar* copyNode(tInstrVar* node);
  // A call of a built-in: bound when the environment or the process knows it, else by name when it runs.
  tInstrVar* builtinCall(int line, const char* name, tStatList* args);
  // TRY and FINALLY outside Yelk mode.
  [[noreturn]] void stopTryOutsideYelk(int line);
  // The call node of a name and its arguments (none without a list).
  tInstrVar* functionCall(tStackElement* nameElement, tInstrVar* arguments);
  // At the end of the parse: the calls of this source's own functions,
  // qualified with the namespace and checked against their parameters.
  void checkFunctionCall();
  void checkFunctionCallType(tInstrVar* argument, tParmDefDet* parameter, int index, const char* name);
  // The operand check outside Yelk mode: W0015 for an incompatible pair; a
  // compatible pair is handed to the operator node in *result, if any.
  void checkDataType(tInstrVar* left, tInstrVar* right, tInstrVar** result = nullptr);
  // Macro nodes: &name, &name. and &name.( , and a call through a macro.
  tInstrVar* MacroOf(int line, const std::string& variable);
  tInstrVar* MacroOfVariable(tStackElement* token, const char* end);
  tInstrVar* MacroCall(int line, tInstrVar* macro, tInstrVar* arguments);
  // The expression statement and its NOERROR suffix (137, 140).
  tInstrVar* expressionStatement(tInstrVar* statement, tStackElement* noError);

  // The checks of an assignment with its value: the type checker in Yelk mode, checkDataType otherwise.
  void checkAssignment(tAssignBase* assignment);
  // An initialised declaration with a type, in Yelk mode.
  tInstrVar* typedInitialisation(tInstrVar* node, const tString& typeName);
  // LOCAL a[n, m]: the element's variable assigned ARRAY(n, m).
  tInstrVar* arrayDeclaration(tInstrVar* element);
  // The data type letter of a type name ("numeric" N, "character" C, ...); U when unknown.
  char DataTypeOf(const tString& typeName);
  // The content type of a type name; outside Yelk mode variadic, double and int stop the compile.
  int getVarType(const char* name);

  int forcedDepth_ = -1;  // set by a reduction that knows its node's depth

  int currentLine_ = 0;
  int lineOffset_ = 0;
  int errorColumn_ = 0;
  std::unique_ptr<ALexClass> lexer;
  std::unique_ptr<SSLexStringConsumer> source;
};

// The deepest tree the parser builds: a program must read back from the
// compiled-object stream, whose reader stops at 8,192 levels, and the tree
// walks recurse.
constexpr int kMaxNodeDepth = 2000;
// The deepest parse stack: nesting beyond it stops the compile.
constexpr int kMaxParseDepth = 10000;

}  // namespace norelparse
