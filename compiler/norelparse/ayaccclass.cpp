#include "compiler/norelparse/ayaccclass.h"

#include <algorithm>
#include <cstring>

#include "compiler/norelparse/noreltokens.h"
#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "norelprods.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/env/env.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/function.h"
#include "vm/server/initglbs.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {

extern const SSLexTableImage s_norelLexTable;
extern const SSYaccTableImage s_norelYaccTable;

SSLexTable* NorelLexTable() {
  static SSLexTable table(s_norelLexTable, "norel.dfa");
  return &table;
}

SSYaccTable* NorelYaccTable() {
  static SSYaccTable table(s_norelYaccTable, kNorelProductions + 1, "norel.llr");
  return &table;
}

const char* ALexClass::tokenToConstChar(int token) { return TokenName(token); }

namespace {
tYaccClassAbs* MakeParser() { return new AYaccClass(); }
}  // namespace

void RegisterNorelParser() { glbYaccClassFactory = MakeParser; }

// ---- stack elements ------------------------------------------------------------

tStackElement::~tStackElement() {
  delete node;
  if (owner) --owner->liveElements;
}

void tStackElement::deleteInstr() {
  delete node;
  node = nullptr;
}

tInstrVar* tStackElement::take() {
  tInstrVar* taken = node;
  node = nullptr;
  return taken;
}

int tStackElement::line() const {
  if (const SSLexLexeme* lex = lexeme()) return lex->line ? lex->line + lineOffset : 0;
  return node ? node->line : 0;
}

const char* tStackElement::text() const { return lexeme() ? lexeme()->text.Str() : ""; }

// ---- name tables ------------------------------------------------------------------

int tStringCnt::insertSourceLine(int at) {
  if (refCount == 1) return 0;
  tString text;
  text.sprintf("%d", at);
  for (int i = 0; i < referenceLines.Count(); ++i)
    if (strcmp(referenceLines[i]->Str(), text.Str()) == 0) return 1;
  referenceLines.Add(new tString(text));
  return 0;
}

int tConstStrCntList::search(const char* name, bool& found) const {
  int low = 0, high = entries.Count() - 1;
  found = false;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int order = strcmp(entries[mid]->Str(), name);  // unsigned bytes
    if (order == 0) {
      found = true;
      return mid;
    }
    if (order < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return low;
}

tStringCnt& tConstStrCntList::getConstTabRef(const tString& name) {
  bool found;
  const int at = search(name.Str(), found);
  if (found) {
    ++entries[at]->refCount;
    return *entries[at];
  }
  auto* entry = new tStringCnt(name);
  if (at >= entries.Count())
    entries.Add(entry);
  else
    entries.Insert(entry, at);
  return *entry;
}

tStringCnt* tConstStrCntList::find(const char* name) const {
  bool found;
  const int at = search(name ? name : "", found);
  return found ? entries[at] : nullptr;
}

// ---- the parser object --------------------------------------------------------------

AYaccClass::AYaccClass() = default;

AYaccClass::~AYaccClass() {
  reset();
  clear();
  detached.Destroy();
}

void AYaccClass::clear() {
  for (tStatList* list : statLists) delete list;
  statLists.clear();
  statListDepths.clear();
  // The lexer reads the text source: it goes first.
  lexer.reset();
  source.reset();
}

void AYaccClass::Init(const char* text, tProgramAbs* program_, tPublicEnv* env_) {
  reset();
  clear();
  source = std::make_unique<SSLexStringConsumer>(text, 0);
  sourceText = text;
  lexer = std::make_unique<ALexClass>(source.get(), NorelLexTable());
  setTable(NorelYaccTable());
  setLexer(lexer.get());
  program = program_;
  env = env_;
  currentFunction = nullptr;
  sameLineNodes = 0;
  errorColumn_ = 0;
  currentLine_ = 0;
  lineOffset_ = 0;
  currentClass = nullptr;
  currentInterface = nullptr;
  clearReferences();
  localTable.Clear();
  privateTable.Clear();
  publicTable.Clear();
  stackVarTable.Clear();
  staticTable.Clear();
  functionNames.Clear();
  pendingCalls.Destroy();
  definedFunctions.Destroy();
  pendingCreations.Destroy();
  detached.Destroy();
  annotationDefs.Destroy();
  pendingAnnotations.Destroy();
  parameterAnnotations.Destroy();
  implicitAnnotations.Destroy();
  warnings.Destroy();
  codeBlockDepth = 0;
  codeBlockOpenings.clear();
  staticDefinition = false;
}

void AYaccClass::doIt() {
  sameLineNodes = 0;
  parse();
  for (int i = 0; i < staticTable.Count(); ++i) {
    tStringCnt* entry = staticTable[i];
    if (entry->refCount == 1) compilerWarning(9, entry->line, entry->Str());
  }
  // A source program counts the calls by name of its own functions.
  auto* source = dynamic_cast<tProgram*>(program);
  if (!source || source->typeCode != 1) return;
  tFunctionList& own = source->staticEnv()->FunctionList();
  for (int i = 0; i < source->calls.Count(); ++i) {
    const char* called = source->calls[i]->funcName;
    if (!called) continue;
    for (int k = 0; k < own.Count(); ++k)
      if (own[k]->name() && CompareMethodNames(own[k]->name(), called, glbMethodVarLen) == 0) {
        ++own[k]->callCount;
        break;
      }
  }
}

bool AYaccClass::Parse(tString& message) {
  try {
    doIt();
    return true;
  } catch (SSException& e) {
    message = tString(e.Text());
  }
  return false;
}

SSYaccStackElement* AYaccClass::stackElement() {
  if (liveElements >= kMaxParseDepth) stopAt(currentLine_, "C3033 Expression too complex");
  auto* element = new tStackElement;
  element->owner = this;
  ++liveElements;
  element->lineOffset = lineOffset_;
  element->firstReference = element->endReference = references.Count();
  element->referenceGeneration = referenceGeneration;
  return element;
}

void AYaccClass::discard(tStackElement* element) {
  if (element->referenceGeneration == referenceGeneration) {
    const int end = std::min(element->endReference, references.Count());
    for (int i = element->firstReference; i < end; ++i) references.Items()[i] = nullptr;
  }
  element->deleteInstr();
}

void AYaccClass::unlistReference(const tVarRefIdConst* ref) {
  const int i = vmlist::IndexOf(references, ref);
  if (i >= 0) references.Items()[i] = nullptr;
}

void AYaccClass::clearReferences() {
  references.Destroy();
  ++referenceGeneration;
}

tStackElement* AYaccClass::eleFromProd(long i) const {
  return static_cast<tStackElement*>(elementFromProduction(static_cast<int>(i)));
}

void AYaccClass::error(int, SSLexLexeme& lexeme) {
  currentLine_ = lexeme.line;
  errorColumn_ = lexeme.column;
  // The kit's own text: it starts with "SS" and names no line, so that the
  // compile operation reports the position recorded here.
  tString text;
  text.sprintf("SSYacc0101e: Syntax error, unexpected %s", TokenName(lexeme.token));
  throw SSException(101, text.Str());
}

SSYaccStackElement* AYaccClass::reduce(int production, int size) {
  int depth = 0;
  // The symbol's references start where its first part's did (in post-order,
  // every reference made since belongs to the parts); an emptied list starts over.
  int firstReference = references.Count();
  if (size > 0 && eleFromProd(0)->referenceGeneration == referenceGeneration)
    firstReference = eleFromProd(0)->firstReference;
  tInstrVar* rhsNodes[20] = {};
  for (int i = 0; i < size; ++i) {
    tStackElement* element = eleFromProd(i);
    depth = std::max(depth, element->depth);
    if (i < 20) rhsNodes[i] = element->node;
  }
  if (reductionTrace) {
    std::string entry = std::to_string(production);
    for (int i = 0; i < size; ++i) entry += std::string("|") + (eleFromProd(i)->lexeme() ? eleFromProd(i)->text() : "#");
    reductionTrace->push_back(entry);
  }
  forcedDepth_ = -1;
  tInstrVar* node = reduceProduction(production, size);
  if (forcedDepth_ >= 0) {
    depth = forcedDepth_;
  } else if (node && std::find(rhsNodes, rhsNodes + std::min(size, 20), node) == rhsNodes + std::min(size, 20)) {
    ++depth;
  }
  tStackElement* result;
  try {
    result = static_cast<tStackElement*>(stackElement());
  } catch (...) {
    delete node;  // built by the reduction, not yet any element's
    throw;
  }
  result->node = node;
  result->depth = node ? depth : 0;
  result->firstReference = std::min(firstReference, result->endReference);
  try {
    if (result->depth > kMaxNodeDepth) stopAt(node->line > 0 ? node->line : currentLine_, "C3033 Expression too complex");
    afterReduce(node);
  } catch (...) {
    delete result;
    throw;
  }
  return result;
}

void AYaccClass::afterReduce(tInstrVar* node) {
  const int at = node ? node->line : 0;
  if (at > 0 && program) markLine(at, 0);
  showProgress(node);
  if (ownSource && program && at > 0 && at < static_cast<int>(program->lineMap.size())) program->lineMap[at] = 0;
}

void AYaccClass::markLine(int at, unsigned char value) {
  std::vector<unsigned char>& map = program->lineMap;
  while (static_cast<int>(map.size()) < at) map.push_back(255);
  if (static_cast<int>(map.size()) == at) map.push_back(value);
}

tStatList* AYaccClass::popStatLst() {
  if (statLists.empty()) return nullptr;
  tStatList* list = statLists.back();
  statLists.pop_back();
  statListDepths.pop_back();
  return list;
}

void AYaccClass::pushStatLst(tStatList* list, int depth) {
  statLists.push_back(list);
  statListDepths.push_back(depth);
}

void AYaccClass::detach(tInstrVar* node) {
  if (node) detached.Add(node);
}

bool AYaccClass::yelk() const { return program && program->yelkSource; }

bool AYaccClass::isSourceProgram() const { return program && program->eType() == 1; }

tProgram* AYaccClass::sourceProgram() const {
  return isSourceProgram() ? dynamic_cast<tProgram*>(program) : nullptr;
}

void AYaccClass::defineLine(tStackElement* number, tStackElement* file) {
  tProgram* own = sourceProgram();
  if (!own || !file->lexeme() || own->srcName.Len() == 0) return;
  const char* digits = number->text();
  int n = 0;
  for (const char* p = digits; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
  const int lexLine = number->lexeme() ? number->lexeme()->line : 0;
  tString drive, dir, ownName, ownExt, name, ext;
  SplitPath(own->srcName.Str(), drive, dir, ownName, ownExt, false, false);
  SplitPath(file->text(), drive, dir, name, ext, false, false);
  tString nameExt(name);
  nameExt.Concat(ext);
  if (_stricmp(ownName.Str(), name.Str()) == 0 && _stricmp(ownExt.Str(), ext.Str()) == 0) {
    lineOffset_ = n - lexLine - 1;
    own->srcName = nameExt;
    curSourceName = tString();
  } else {
    lineOffset_ = 1 - lexLine;
    curSourceName = nameExt;
  }
}

// ---- compile messages -----------------------------------------------------------------

void AYaccClass::compilerWarning(int kind, int line, const char* text) {
  if (messagesSuppressed) return;
  const char* detail = text ? text : "";
  tString out;
  switch (kind) {
    case 1:
      out.sprintf("(%d)%s%s", line, vekTr(" warning W0001 Command has no effect ").Str(), detail);
      break;
    case 3:
      out.sprintf("(%d)%s%s%s", line, vekTr(" warning W0003 Local variable ").Str(), detail,
                  vekTr(" never used").Str());
      break;
    case 4:
      stopAt(line, vekTr("For variable is not Local").Str());
    case 7:
      out.sprintf("(%d)%s%s", line, vekTr(" warning W0007 Too many parameters calling ").Str(), detail);
      break;
    case 8:
      out.sprintf("(%d)%s%s", line, vekTr(" warning W0008 Too few parameters calling ").Str(), detail);
      break;
    case 9:
      out.sprintf("(%d)%s%s%s", line, vekTr(" warning W0009 Static variable ").Str(), detail,
                  vekTr(" never used").Str());
      break;
    case 11:
      out.sprintf("(%d)%s%s%s", line, vekTr(" warning W0011 Variable ").Str(), detail, vekTr(" redefined").Str());
      break;
    case 12:
      out.sprintf("(%d)%s%s%s", line, vekTr(" warning W0012 Function ").Str(), detail, " is deprecated.");
      break;
    case 14:
      out.sprintf("(%d)%s%s", line, vekTr(" warning W0014 Redefinition of language parent method ").Str(), detail);
      break;
    case 15:
      out.sprintf("(%d)%s %s", line, vekTr(" warning W0015 Incompatible types between").Str(), detail);
      break;
    case 16:
      out.sprintf("(%d)%s %s", line,
                  vekTr(" warning W0016 More parameters used in function call than expected").Str(), detail);
      break;
    case 17:
      out.sprintf("(%d)%s %s", line, vekTr(" warning W0017 Argument ").Str(), detail);
      break;
    case 18:
      out.sprintf("(%d) %s", line,
                  vekTr("warning W0018 Unsupported assign to function call. This warning may be an error in "
                        "future version.")
                      .Str());
      break;
    case 19:
      out.sprintf("(%d) %s %s. This warning will be an error in future version.", line,
                  vekTr("warning W0019 Statement unbalanced function in").Str(), detail);
      break;
    case 20:
      out.sprintf("(%d) %s %s. This warning will be an error in future version.", line, "warning W9910", detail);
      break;
    default:
      return;
  }
  if (kind == 11 || kind == 12) currentLine_ = line;
  warnings.Add(new tString(out));
}

void AYaccClass::compilerError(int, int line, const char* text) {
  if (messagesSuppressed || !env) return;
  tString out;
  out.sprintf("(%d) Error: %s\r\n", line, text ? text : "");
  env->compileErrorText.Concat(out);
}

void AYaccClass::removecompilerWarning(tString name) {
  name.Upper();
  if (!localTable.find(name.Str())) return;
  for (int i = 0; i < localTable.Count(); ++i) {
    tStringCnt* entry = localTable[i];
    if (entry->refCount == 1 && !entry->exempt) entry->exempt = true;
  }
}

void AYaccClass::stopAt(int line, const char* text) {
  lineOffset_ = 0;
  currentLine_ = line;
  throw SSException(1, text);
}

void AYaccClass::stopHere(const char* text) {
  lineOffset_ = 0;
  throw SSException(1, text);
}

}  // namespace norelparse
