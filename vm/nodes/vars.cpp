// Variable references: resolution under the declaration mode, the binding
// to a variable, and the bindings saved around recursive activations.
#include "vm/nodes/vars.h"

#include <cstring>

#include "lib_base/datetime.h"
#include "lib_base/vektr.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/checktype.h"
#include "vm/values/contenttype.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/httpenv.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/env/replay.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"

namespace {

int NameLength(tLocalEnv* frame) { return frame && frame->app ? frame->app->getVarNameLen() : 10; }

bool SameName(const char* a, const char* b, int length) {
  if (!a || !b) return false;
  return length > 0 && length < 255 ? strncmp(a, b, static_cast<size_t>(length)) == 0 : strcmp(a, b) == 0;
}

tNamedVar* FindOrCreate(tLocalEnv* frame, int bucket, const char* name) {
  return frame->VarList()->getVar(bucket, name, NameLength(frame), frame, 1, nullptr);
}

tLocalEnv* PublicFrame(tLocalEnv* frame) { return frame && frame->app ? &frame->app->baseFrame : nullptr; }

}  // namespace

tNamedVar* FindVisibleVar(tLocalEnv* frame, int bucket, const char* name) {
  return frame && name ? frame->vars(bucket, name, 1, nullptr) : nullptr;
}

tLocalEnv* NearestFrame(tLocalEnv* frame, signed char kind) {
  for (tLocalEnv* scope = frame; scope; scope = scope->owner())
    if (scope->kind == kind) return scope;
  return nullptr;
}

// ---- tVarRefIdConst --------------------------------------------------------------------------

tVarRefIdConst::~tVarRefIdConst() {
  if (linkedFunction) vmlist::RemoveFirst(linkedFunction->localSlots, static_cast<tInstrVar*>(this));
  if (var) vmlist::RemoveFirst(var->boundNodes, static_cast<tInstrVar*>(this));
  for (int i = 0; i < saved.Count(); ++i)
    if (tNamedVar* outer = saved[i]) vmlist::RemoveFirst(outer->boundNodes, static_cast<tInstrVar*>(this));
}

void tVarRefIdConst::assignVar(tNamedVar* variable) {
  if (var || !variable) return;
  assignRef(*variable);
  variable->boundNodes.Add(this);
  var = variable;
}

void tVarRefIdConst::Unbind() {
  if (var) vmlist::RemoveFirst(var->boundNodes, static_cast<tInstrVar*>(this));
  var = nullptr;
  setNil();
}

void tVarRefIdConst::nvUnlink(tNamedVar* variable) {
  if (variable && variable != var) {
    for (int i = saved.Count() - 1; i >= 0; --i) {
      if (saved[i] != variable) continue;
      vmlist::RemoveFirst(variable->boundNodes, static_cast<tInstrVar*>(this));
      saved.Items()[i] = nullptr;
      return;
    }
  }
  reset();
}

void tVarRefIdConst::reset() { Unbind(); }

void tVarRefIdConst::link(tProgramAbs*, tInterFunctionAbs* function) {
  if (linkedFunction) vmlist::RemoveFirst(linkedFunction->localSlots, static_cast<tInstrVar*>(this));
  linkedFunction = function;
  if (function) function->localSlots.Add(this);
}

void tVarRefIdConst::newValue() {
  // The outer binding stays among the variable's bound nodes, so that the
  // variable can still reach the node while the inner activation runs.
  saved.Add(var);
  var = nullptr;
  setNil();
}

void tVarRefIdConst::deleteValue() {
  Unbind();
  if (saved.Count() == 0) return;
  tNamedVar* outer = saved.Remove(saved.Count() - 1);
  if (!outer) return;
  var = outer;
  assignRef(*outer);
}

bool tVarRefIdConst::isEquals(tInstrVar* other) { return other && other == var; }

int tVarRefIdConst::run(tLocalEnv* frame, tDebugger*) {
  if (var) return 0;
  if (!varName || !frame) return 0;
  const int bucket = static_cast<int>(hash);
  tNamedVar* found = nullptr;
  if (linkedRun) {
    switch (frame->declScope) {
      case 1:
        if (tLocalEnv* publics = PublicFrame(frame)) found = FindOrCreate(publics, bucket, varName);
        break;
      case 2:
      case 3:
      case 4: {
        static constexpr signed char kKinds[] = {0, 0, 2, 3, 4};
        if (tLocalEnv* scope = NearestFrame(frame, kKinds[frame->declScope]))
          found = FindOrCreate(scope, bucket, varName);
        break;
      }
      case 9: {
        tLocalEnv* scope = NearestFrame(frame, 2);
        found = FindVisibleVar(scope ? scope : PublicFrame(frame), bucket, varName);
        break;
      }
      default:
        found = FindVisibleVar(frame, bucket, varName);
        break;
    }
    if (!found) {
      // An assignment never fails: the name becomes a private variable.
      tLocalEnv* scope = NearestFrame(frame, 2);
      found = FindOrCreate(scope ? scope : frame, bucket, varName);
    }
  } else {
    if (frame->declScope == 9) {
      tLocalEnv* scope = NearestFrame(frame, 2);
      found = FindVisibleVar(scope ? scope : PublicFrame(frame), bucket, varName);
    } else {
      found = FindVisibleVar(frame, bucket, varName);
    }
    if (!found) {
      if (reportMissing) {
        tString text = vekTr("variable does not exist ");
        text += varName;
        if (tInstrVar* value = frame->RecoverableException(2, 14, text.Str(), line)) assign(*value);
      }
      return frame->app && frame->app->InsideTry() ? 4096 : 0;
    }
  }
  assignVar(found);
  return 0;
}

tInstrVar* tVarRefIdConst::clone() {
  auto* copy = new tVarRefIdConst(varName, line > 0 ? static_cast<unsigned>(line) : 0);
  copy->hash = hash;
  copy->key = key;
  copy->keyPtr = keyPtr ? &copy->key : nullptr;
  return copy;
}

tInstrVar* tVarRefIdConst::walkNode(eWalkOp op, void* data) {
  switch (static_cast<int>(op)) {
    case 1:
    case 2:
    case 5:
    case 6:
      return this;
    case 3: {
      // The screen-field form replaces the reference.
      auto* identifier = new tIdentifier(line > 0 ? static_cast<unsigned>(line) : 0, name());
      delete this;
      return identifier;
    }
    case 4:
      return new tIdentifier(line > 0 ? static_cast<unsigned>(line) : 0, name());
    case 7:
      walkFlag = walkFlag ? 0 : 1;
      return this;
    default:
      return tInstrVar::walkNode(op, data);
  }
}

tValueChangeListener* tVarRefIdConst::valueChangeListener() { return var ? var->valueChangeListener() : nullptr; }

void tVarRefIdConst::setValueChangeListener(tValueChangeListener* listener) {
  if (var) var->setValueChangeListener(listener);
}

int tVarRefIdConst::emitValueChanged() {
  tValueChangeListener* listener = valueChangeListener();
  return listener ? listener->valueChanged(var) : 0;
}

int tLocalVarRefIdConst::run(tLocalEnv* frame, tDebugger* debugger) {
  if (var) return 0;
  if (!frame || frame->kind != 4 || !varName) return tVarRefIdConst::run(frame, debugger);
  // A RECOVER USING or CATCH frame holds only its bound name: any other
  // local is the one of the frame it was made under.
  tLocalEnv* local = frame;
  tNamedVar* found = nullptr;
  while (auto* binding = dynamic_cast<tBindingFrame*>(local)) {
    found = binding->Find(static_cast<int>(hash), varName, NameLength(binding), keyPtr);
    if (found) break;
    local = binding->Under();
  }
  if (!found && local->kind != 4) return tVarRefIdConst::run(frame, debugger);
  if (!found) found = local->VarList()->getVar(static_cast<int>(hash), varName, NameLength(local), local, 0, keyPtr);
  assignVar(found);
  // The first local reference of an activation resolves its namesakes.
  if (linkedFunction) {
    const int length = NameLength(frame);
    for (int i = 0; i < linkedFunction->localSlots.Count(); ++i) {
      auto* ref = dynamic_cast<tVarRefIdConst*>(linkedFunction->localSlots[i]);
      if (ref && ref != this && !ref->var && SameName(ref->varName, varName, length)) ref->assignVar(found);
    }
  }
  return 0;
}

int tHttpVarRefIdConst::run(tLocalEnv* frame, tDebugger*) {
  if (var || !frame || !frame->app || !varName) return 0;
  tHttpEnv* web = frame->app->getPublicHttpEnv();
  tLocalEnv* list = web->Frame(kind);
  if (!list) return 0;
  if (kind == tHttpEnv::kSession && !web->sessionLoaded) {
    web->SetPBEnv(frame->app);
    web->LoadSession();
  }
  assignVar(list->VarList()->getVar(varName, 255, list, 1));
  return 0;
}

int tAssignVarRefIdConst::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  linkedRun = 1;
  const int code = tVarRefIdConst::run(frame, debugger);
  if (code != 0) return code;
  if (value) {
    value->run(frame, debugger);
    if (var) var->assign(*value);
  }
  return 0;
}

void tAssignVarRefIdConst::link(tProgramAbs*, tInterFunctionAbs* function) {
  tVarRefIdConst::link(nullptr, function);
  if (value) value->link(nullptr, function);
}

void tAssignVarRefIdConst::reset() {
  tVarRefIdConst::reset();
  if (value) value->reset();
}

void tAssignVarRefIdConst::newValue() {
  tVarRefIdConst::newValue();
  if (value) value->newValue();
}

void tAssignVarRefIdConst::deleteValue() {
  tVarRefIdConst::deleteValue();
  if (value) value->deleteValue();
}

// ---- Creation -------------------------------------------------------------------------------

namespace {

// The frame a declaration creates in: by the running frame's mode.
tLocalEnv* DeclarationTarget(tLocalEnv* frame) {
  switch (frame->declScope) {
    case 1:
      return PublicFrame(frame);
    case 2:
    case 8:
    case 9:
      return NearestFrame(frame, 2);
    case 3:
      return NearestFrame(frame, 3);
    case 4:
      return NearestFrame(frame, 4);
    default:
      return frame;
  }
}

void GiveInitialValue(tNamedVar& var, unsigned char contentType) {
  switch (contentType) {
    case 2:
    case 3:
    case 14:
      var = 0.0;
      break;
    case 6:
      var = static_cast<unsigned char>(0);
      break;
    case 7:
      var = EncodeDate(1899, 12, 31, 1900, dateZero());
      break;
    case 19:
      var.ValueType('Y');
      break;
    default:
      break;
  }
}

}  // namespace

int tCreateVarIdConst::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (!frame || !varName) return 0;
  tLocalEnv* target = DeclarationTarget(frame);
  if (!target) return 0;
  tNamedVar* var = target->VarList()->getVar(static_cast<int>(hash), varName, NameLength(target), target, 0, keyPtr);
  rContent* content = var->Content();
  if (content && content->contType == 0 && contentType != 0) {
    content->contType = contentType;
    delete content->pType;
    content->pType = descriptor ? descriptor->clone() : nullptr;
  }
  const bool initialised = content && content->pType && content->pType->init;
  if (var->Type() == 'U' && !initialised) {
    if (content && content->pType) content->pType->setInit(1);
    // Yelk code gives typed variables the checker's initial values (numbers
    // of every kind start at 0, texts empty); the types it leaves alone get
    // the general ones.
    if (!frame->extendedDialect || !TheCheckType.initialize(var, contentType)) GiveInitialValue(*var, contentType);
  }
  if (frame->declScope == 2 && linkedFunction) {
    for (int i = 0; i < linkedFunction->localSlots.Count(); ++i) {
      auto* ref = dynamic_cast<tVarRefIdConst*>(linkedFunction->localSlots[i]);
      if (ref && !ref->var && ref->varName && SameName(ref->varName, varName, NameLength(target))) ref->assignVar(var);
    }
  }
  ReplayVariable(frame, var, var, true);
  return 0;
}

tInstrVar* tCreateVarIdConst::walkNode(eWalkOp op, void*) {
  // A walk that rebuilds the tree drops declarations.
  return op == 2 || op == 7 ? this : nullptr;
}

bool tCreateVarIdConst::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const int at = line > 0 ? line : target.lastLine();
  const bool onLastLine = at == target.lastLine();
  tString* text = target.line(at);
  if (frame && frame->staticListFlag && !onLastLine) *text += "static ";
  *text += name();
  return true;
}

bool tCreateVarIdConst::transCpp(tLocalEnv*, tSrcFile& target) {
  target.expr = name();
  return true;
}

tInstrVar* tCreateTypedVarIdConst::clone() {
  auto* copy = new tCreateTypedVarIdConst(line > 0 ? static_cast<unsigned>(line) : 0);
  copy->varName = varName;
  copy->hash = hash;
  copy->contentType = contentType;
  copy->typeLetter = typeLetter;
  copy->descriptor = descriptor ? descriptor->clone() : nullptr;
  return copy;
}

void tCreateVar::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (nameNode) nameNode->link(program, function);
  linkedFunction = function;
}

tString tCreateVar::vName(tLocalEnv*) {
  return nameNode && nameNode->currentLetter() == 'C' ? nameNode->get_tString() : tString();
}

bool tCreateVar::transNorel(tLocalEnv* frame, tSrcFile& target) {
  *target.line(line > 0 ? line : target.lastLine()) += vName(frame);
  return true;
}

int tCreateVar::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (!frame || !nameNode || nameNode->currentLetter() != 'C') return 0;
  tLocalEnv* target = DeclarationTarget(frame);
  const tString name = nameNode->get_tString();
  if (!target || name.Len() == 0) return 0;
  target->VarList()->getVar(name.Str(), NameLength(target), target, 1);
  return 0;
}

// ---- tVarRef ----------------------------------------------------------------------------------

tVarRef::~tVarRef() {
  if (var) vmlist::RemoveFirst(var->boundNodes, static_cast<tInstrVar*>(this));
}

void tVarRef::reset() {
  if (var) vmlist::RemoveFirst(var->boundNodes, static_cast<tInstrVar*>(this));
  var = nullptr;
  setNil();
}

void tVarRef::nvUnlink(tNamedVar*) { reset(); }

int tVarRef::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (var || !frame || !nameNode) return 0;
  nameNode->run(frame, debugger);
  if (nameNode->currentLetter() != 'C') return 0;
  const tString name = nameNode->get_tString();
  if (name.Len() == 0) return 0;
  const int bucket = tVariableList::hashfunc(name.Str());
  const unsigned char mode = frame->declScope;
  tNamedVar* found = nullptr;
  tLocalEnv* privates = NearestFrame(frame, 2);
  if (linkedRun && mode >= 1 && mode <= 4) {
    if (tLocalEnv* target = DeclarationTarget(frame)) found = FindOrCreate(target, bucket, name.Str());
  } else {
    if (mode == 9)
      found = privates ? FindVisibleVar(privates, bucket, name.Str()) : nullptr;
    else
      found = FindVisibleVar(frame, bucket, name.Str());
    if (!found && linkedRun) found = FindOrCreate(privates ? privates : frame, bucket, name.Str());
    if (!found) {
      tString text = vekTr("variable does not exist ");
      text += name;
      if (tInstrVar* value = frame->RecoverableException(2, 14, text.Str(), line)) assign(*value);
      return 0;
    }
  }
  if (!found) return 0;
  assignRef(*found);
  found->boundNodes.Add(this);
  var = found;
  return 0;
}

// ---- M-> and @ -----------------------------------------------------------------------------------

namespace {

// Field lookup suspended and the declaration mode cleared (PUBLIC and
// STATIC kept) while M-> resolves, whichever way it leaves.
class tMemoryScope {
 public:
  explicit tMemoryScope(tLocalEnv* frame_) : frame(frame_), mode(frame_->declScope) {
    if (frame->app) frame->app->disableDbSearch();
    if (mode != 1 && mode != 3) frame->declScope = 0;
  }
  ~tMemoryScope() {
    frame->declScope = mode;
    if (frame->app) frame->app->enableDbSearch();
  }
  tMemoryScope(const tMemoryScope&) = delete;
  tMemoryScope& operator=(const tMemoryScope&) = delete;

 private:
  tLocalEnv* frame;
  unsigned char mode;
};

}  // namespace

int tMemVar::run(tLocalEnv* frame, tDebugger* debugger) {
  StatementHook(debugger, frame, this);
  if (!inner || !frame) return 0;
  int code;
  {
    tMemoryScope scope(frame);
    inner->linkedRun = 1;
    code = inner->run(frame, debugger);
  }
  assignRef(*inner);
  return code;
}

void tMemVar::reset() {
  if (inner) inner->reset();
}

void tMemVar::newValue() {
  if (inner) inner->newValue();
}

void tMemVar::deleteValue() {
  if (inner) inner->deleteValue();
}

tString tMemVar::vName(tLocalEnv* frame) { return tString("M->") + (inner ? inner->vName(frame) : tString()); }

int tReference::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  StatementHook(debugger, frame, this);
  if (!inner) return 0;
  // On a 4GL server the callee may create the variable it is handed.
  if (frame && frame->app && frame->app->serverType == 14) inner->linkedRun = 1;
  inner->run(frame, debugger);
  assignRef(*inner);
  return 0;
}

tString tReference::vName(tLocalEnv* frame) { return tString("@") + (inner ? inner->vName(frame) : tString()); }
