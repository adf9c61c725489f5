#include "vm/env/program.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/yaccintf.h"
#include "lib_base/veklog.h"
#include "vm/env/debugger.h"
#include "vm/values/namedvar.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm/values/contenttype.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/privateenv.h"
#include "vm/env/staticenv.h"

namespace {
// A lexer error names its line as "LINE <digits>," (in upper case): those
// digits, or -1 when the text has none. Nothing else moves the line, so a
// word that merely ends in "LINE" does not.
int LineNamedIn(const tString& message) {
  std::string upper(message.Str());
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (size_t at = upper.find("LINE "); at != std::string::npos; at = upper.find("LINE ", at + 1)) {
    size_t end = at + 5;
    while (end < upper.size() && isdigit(static_cast<unsigned char>(upper[end]))) ++end;
    if (end > at + 5 && end < upper.size() && upper[end] == ',') return atoi(upper.c_str() + at + 5);
  }
  return -1;
}

// Whether `name` holds `part` after its first character.
bool HoldsAfterFirst(const std::string& name, const char* part) {
  const size_t at = name.find(part);
  return at != std::string::npos && at > 0;
}

// Whether the first occurrence of `ending` is the name's last characters.
bool EndsWithFirst(const std::string& name, const char* ending) {
  const size_t at = name.find(ending);
  return at != std::string::npos && at + strlen(ending) == name.size();
}
}  // namespace

void tProgramAbs::BuildLineTable(const char* text) {
  lineStarts.clear();
  if (!text) return;
  const char* start = text;
  const char* c = text;
  while (*c) {
    if (*c == '\r' || *c == '\n') {
      lineStarts.push_back(start);
      if (c[0] == '\r' && c[1] == '\n') ++c;
      start = ++c;
    } else {
      ++c;
    }
  }
  // A last line without its end counts only with two characters or more.
  if (c - start >= 2) lineStarts.push_back(start);
}

void tProgramAbs::SetDialectFlags(tPublicEnv* app) {
  auto* program = dynamic_cast<tProgram*>(this);
  if (!program) return;
  std::string name(program->srcName.Str());
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (HoldsAfterFirst(name, ".YELK") || HoldsAfterFirst(name, ".4GL") || HoldsAfterFirst(name, ".PER") ||
      HoldsAfterFirst(name, ".PY") || EndsWithFirst(name, ".P") || EndsWithFirst(name, ".W")) {
    yelkSource = 1;
    longNames = 1;
  }
  if (app->serverType == 14 && (HoldsAfterFirst(name, ".GD") || HoldsAfterFirst(name, ".QB")))
    longNames = 1;
}

bool tProgramAbs::compile(const char* text, tPublicEnv* app, int& line, int& column, tString& message,
                          int lineOffset, unsigned char, unsigned char noComplexityGuard) {
  if (!app) {
    message = "No application to compile in";
    line = column = 0;
    return false;
  }
  // The line table lives only as long as the compile.
  struct LineTableScope {
    std::vector<const char*>& starts;
    ~LineTableScope() { starts.clear(); }
  } lineTableScope{lineStarts};
  try {
    app->compileErrorText = tString();
    app->errorsCollected = 0;
    BuildLineTable(text);
    if (eType() == 1) SetDialectFlags(app);
    tYaccClassAbs* parser = app->getYaccClass();
    if (!parser) {
      message = "No parser available";
      line = column = 0;
      return false;
    }
    // The parser reads the text while it runs; it ends with a line end.
    tString copy(text ? text : "");
    copy.Concat('\n');
    parser->Init(copy.Str(), this, app);
    parser->setLineOffset(lineOffset);
    if (noComplexityGuard) parser->disableComplexityGuard();
    tString error;
    bool ok = parser->Parse(error);
    if (ok && app->errorsCollected && app->compileErrorText.Len() > 0) {
      ok = false;
      error = app->compileErrorText;
    }
    if (!ok) {
      const int named = LineNamedIn(error);
      if (named >= 0) parser->setCurrentLine(named);
      const int sum = parser->lineOffset() + parser->currentLine();
      line = sum < 0 ? parser->currentLine() : sum;
      column = parser->errorColumn();
      message = error;
      return false;
    }
    if (parser->annotationDefinitionCount() > 0) hasAnnotations = 1;
    if (auto* program = dynamic_cast<tProgram*>(this); program && eType() == 1) {
      lastCompiledLine = parser->currentLine();
      vekprintf("%s:%lu\r\n", program->srcName.Str(), static_cast<unsigned long>(lastCompiledLine));
    }
    return true;
  } catch (tAssertException* e) {
    message.sprintf("%s %s %s %s %u\n", e->message ? e->message : "assert failed", vekTr("in file").Str(),
                    e->file ? e->file : "", vekTr("at line").Str(), e->line);
    delete e;
    return false;
  } catch (tRtException* e) {
    delete e;
    return false;
  } catch (...) {
    return false;
  }
}

namespace {
// The assertion of a public declaration that does not fit the public
// variable already there.
[[noreturn]] void AlreadyDefined(const char* name) {
  tString text;
  text.sprintf("%s '%s' %s", vekTr("The global variable").Str(), name, vekTr("is already defined").Str());
  DoAssert("program", __LINE__, text.Str(), 0);
  throw;  // not reached: DoAssert throws
}

// Compares one public declaration with the public variable of its name.
void CheckDeclaration(tProgramAbs* unit, tCreateVarIdConst* declared, tNamedVar* existing) {
  rContent* content = existing->content;
  const unsigned char type = declared->contentType;
  if (type != content->contType) AlreadyDefined(declared->name());
  rContentTypeAbs* mine = declared->descriptor;
  rContentTypeAbs* theirs = content->pType;
  if (type == 13 || type == 8) {
    const int myLength = mine ? mine->getLen() : 0, myPrecision = mine ? mine->getPrec() : 0;
    const int theirLength = theirs ? theirs->getLen() : 0, theirPrecision = theirs ? theirs->getPrec() : 0;
    if (myLength != theirLength || myPrecision != theirPrecision) AlreadyDefined(declared->name());
  } else if ((type == 1 || type == 5 || type == 11) && mine && theirs &&
             (mine->getLen() != theirs->getLen() || mine->getPrec() != theirs->getPrec())) {
    auto* program = dynamic_cast<tProgram*>(unit);
    if (!program || program->eOriginalType() != 2026) AlreadyDefined(declared->name());
    tString text;
    text.sprintf("%s '%s' %s %s", vekTr("The global variable ").Str(), program->srcName.Str(),
                 vekTr(" found in ").Str(), declared->name());
    vekLog(vlWarn, "\n[WARN ][SERVER] %s \r\n", text.Str());
  }
}
}  // namespace

void tProgramAbs::CheckPublicDeclarations(tPublicEnv* app) {
  tVariableList* publics = app->baseFrame.getVarListPointer();
  if (!publics || !staticDefs) return;
  for (int s = 0; s < staticDefs->Count(); ++s) {
    auto* list = dynamic_cast<tStatList*>((*staticDefs)[s]);
    if (!list || list->eType() != 5) continue;
    // Nested definition lists are walked in place.
    std::vector<std::pair<tStatList*, int>> pending{{list, 0}};
    while (!pending.empty()) {
      auto& [current, at] = pending.back();
      if (at >= current->Count()) {
        pending.pop_back();
        continue;
      }
      tInstrVar* definition = (*current)[at++];
      if (!definition || definition->eType() == 36) continue;
      if (definition->eType() == 3) {
        if (auto* nested = dynamic_cast<tStatList*>(definition)) pending.push_back({nested, 0});
        continue;
      }
      auto* declared = dynamic_cast<tCreateVarIdConst*>(definition);
      if (!declared || !declared->varName) continue;
      for (int v = 0; v < publics->Count(); ++v) {
        tNamedVar* existing = (*publics)[v];
        if (existing && existing->varName && strcmp(existing->varName, declared->varName) == 0)
          CheckDeclaration(this, declared, existing);
      }
    }
  }
}

void tProgramAbs::DoStaticDefs(tLocalEnv* caller, tDebugger* debugger) {
  if (staticDefsDone) return;
  staticDefsDone = 1;
  tStaticEnv* frame = staticEnv();
  if (!staticDefs) staticDefs = new tStatList();
  if (frame->app) CheckPublicDeclarations(frame->app);
  if (caller) {
    frame->app = caller->app;
    frame->dbEnv = caller->dbEnv;
  }
  staticDefs->link(this, nullptr);
  if (eType() != 1) return;
  auto* program = dynamic_cast<tProgram*>(this);
  if (program && program->eOriginalType() == 2026) {
    staticDefs->run(frame, debugger);
    return;
  }
  if (!caller) return;
  // The definitions declare into the caller's static scope while they run.
  const unsigned char scope = caller->declScope;
  caller->declScope = 3;
  try {
    staticDefs->run(caller, debugger);
  } catch (...) {
    caller->declScope = scope;
    throw;
  }
  caller->declScope = scope;
}

int tProgramAbs::run(tLocalEnv* caller, tDebugger* debugger) {
  tPublicEnv* app = caller ? caller->app : env;
  if (!runFrame) runFrame = new tPrivateEnv(nullptr, app, nullptr);
  runFrame->owner(caller);
  runFrame->app = app;
  runFrame->dbEnv = caller ? caller->dbEnv : nullptr;
  struct OwnerScope {
    tLocalEnv* frame;
    ~OwnerScope() { frame->owner(nullptr); }
  } ownerScope{runFrame};
  DebuggerStep(debugger, caller, this);
  DoStaticDefs(caller, debugger);
  if (eType() == 1 && app && !app->getMainProgram()) app->setMainProgram(this);
  return tStatList::run(runFrame, debugger);
}

void tProgram::clearBlocks() {
  tFunctionList* functions = statEnv ? statEnv->functions : nullptr;
  for (int i = 0; functions && i < functions->Count(); ++i) {
    auto* function = dynamic_cast<tInterFunctionAbs*>((*functions)[i]);
    if (!function || !function->body || function->bodyLength == 0 || function->depth > 0) continue;
    delete function->body;
    function->body = nullptr;
  }
}
