// The operand reductions: array elements and literals, "@" references,
// parenthesised lists, memory variables, work-area aliases, calls and the
// inline built-ins; and the call nodes that calls by name compile into.
#include <algorithm>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "compiler/norelparse/ayaccclass.h"
#include "vm/nodes/checktype.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/array.h"
#include "vm/nodes/blocks.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

unsigned LineOf(tStackElement* element) { return static_cast<unsigned>(std::max(element->line(), 0)); }
unsigned LineOf(tInstrVar* node) { return node ? static_cast<unsigned>(std::max(node->line, 0)) : 0u; }

// A macro written as a name (Prefix&x, &x.y): the prefixes M-> and FIELD->
// mark it instead of wrapping it.
tIdentMacroLeft* MacroName(tInstrVar* node) {
  if (!node || (node->eType() != 57 && node->eType() != 58)) return nullptr;
  return dynamic_cast<tIdentMacroLeft*>(node);
}

// The field name of "alias->name" lexed as one token: the text after "->".
tInstrVar* AliasEndField(tStackElement* token) {
  const char* text = token->text();
  return new tIdentifier(LineOf(token), strlen(text) >= 2 ? text + 2 : "");
}

template <class Inline>
tInstrVar* InlineCall(tStackElement* token, std::initializer_list<tStackElement*> arguments) {
  auto* node = new Inline(LineOf(token));
  int slot = 0;
  for (tStackElement* argument : arguments) node->parms[slot++] = argument->take();
  return node;
}

}  // namespace

bool AYaccClass::reduceCallOrOperand(int production, tInstrVar*& node) {
  switch (production) {
    case 236:
    case 212: {
      tStackElement* subscripts = eleFromProd(2);
      tInstrVar* value = eleFromProd(0)->take();
      if (production == 212 && value && value->eType() == 60) {
        // a[1][2]: one element with both subscripts.
        auto* element = static_cast<tArrayElement*>(value);
        auto* tail = static_cast<tStatList*>(subscripts->node);
        auto* list = static_cast<tStatList*>(element->indexList);
        while (tail && tail->Count() > 0) list->stats.Add(tail->stats.Remove(0));
        subscripts->deleteInstr();
        node = element;
      } else {
        auto* element = new tArrayElement(LineOf(value));
        element->arrayNode = value;
        element->indexList = subscripts->take();
        node = element;
      }
      if (yelk()) {
        // The subscripted value, then the subscripts, by what is subscripted.
        auto* element = static_cast<tArrayElement*>(node);
        const char letter = getDatatype(element->arrayNode);
        const int at = eleFromProd(1)->line();
        TheCheckType.checkTypeGroup(this, element->arrayNode, production == 212 ? "AJOU" : "AJU", at);
        const char owner = production == 212 ? 'O' : 'J';
        const char* subscriptsOf = letter == owner ? "UC" : letter == 'A' ? "UIN" : "UINC";
        if (auto* list = dynamic_cast<tStatList*>(element->indexList))
          for (int i = 0; i < list->Count(); ++i) TheCheckType.checkTypeGroup(this, (*list)[i], subscriptsOf, at);
      }
      return true;
    }
    case 237: {
      tStackElement* operand = eleFromProd(1);
      if (operand->node && operand->node->eType() == 50) {
        annotationUse(eleFromProd(0), operand);  // @Name(...)
        return true;
      }
      if (IsConstNode(operand->node)) {
        compilerWarning(20, operand->node->line, "Invalid constant argument as reference ( @<const> )");
        node = operand->take();
        return true;
      }
      auto* reference = new tReference(LineOf(operand->node));
      reference->inner = operand->take();
      node = reference;
      return true;
    }
    case 241: {
      auto* list = new tStatList(LineOf(eleFromProd(1)->node));
      if (auto* arguments = dynamic_cast<tStatList*>(eleFromProd(1)->node)) {
        if (yelk()) list->ValueType(getDatatype(arguments));
        while (arguments->Count() > 0) list->stats.Add(arguments->stats.Remove(0));
      }
      eleFromProd(1)->deleteInstr();
      node = list;
      return true;
    }
    case 270:
    case 271: {
      auto* array = new tCreateArray(LineOf(eleFromProd(0)));
      if (production == 270) array->elements = eleFromProd(1)->take();
      node = array;
      return true;
    }
    case 194: {
      tStackElement* name = eleFromProd(1);
      if (tIdentMacroLeft* macro = MacroName(name->node)) {
        macro->aliasMode = 2;
        node = name->take();
        return true;
      }
      auto* memvar = new tMemVar(LineOf(name->node));
      if (name->node && name->node->eType() == 27) {
        memvar->inner = newVarRefIdConst(name);
      } else {
        auto* ref = new tVarRef(LineOf(name->node));
        ref->nameNode = name->take();
        memvar->inner = ref;
      }
      node = memvar;
      return true;
    }
    case 195:
    case 196: {
      tStackElement* inner = eleFromProd(production == 195 ? 1 : 2);
      auto* memvar = new tMemVar(LineOf(inner->node));
      memvar->inner = inner->take();
      node = memvar;
      return true;
    }
    case 198:
    case 199:
    case 200: {
      tStackElement* alias = eleFromProd(0);
      const int kind = alias->node ? alias->node->eType() : 0;
      if (production == 198 && kind >= 52 && kind <= 58) {
        tString text;
        text.sprintf("\nunsupported macro of type &xx->&zz at line %d\n", alias->line());
        stopHere(text.Str());
      }
      tInstrVar* term = eleFromProd(production == 198 ? 2 : 3)->take();
      const unsigned line = alias->node ? LineOf(alias->node) : LineOf(alias);
      node = new tSelectAliasExpr(line, alias->take(), term);
      return true;
    }
    case 201: {
      tStackElement* alias = eleFromProd(0);
      const unsigned line = alias->node ? LineOf(alias->node) : LineOf(alias);
      node = new tSelectAlias(line, alias->take(), AliasEndField(eleFromProd(1)));
      return true;
    }
    case 202:
      eleFromProd(0)->deleteInstr();
      node = eleFromProd(1)->take();
      return true;
    case 203: {
      tStackElement* name = eleFromProd(1);
      if (tIdentMacroLeft* macro = MacroName(name->node)) {
        macro->aliasMode = 1;
        node = name->take();
      } else {
        node = new tSelectAlias(LineOf(eleFromProd(0)->node), nullptr, name->take());
      }
      eleFromProd(0)->deleteInstr();
      return true;
    }
    case 204:
      node = new tSelectAlias(LineOf(eleFromProd(0)), nullptr, AliasEndField(eleFromProd(1)));
      return true;
    case 205:
    case 206:
      node = new tSelectAlias(LineOf(eleFromProd(0)->node), nullptr, eleFromProd(production == 205 ? 1 : 2)->take());
      eleFromProd(0)->deleteInstr();
      return true;
    case 207:
    case 208:
      node = new tIdentifier(LineOf(eleFromProd(0)), "FIELD");
      return true;
    case 141:
      node = functionCall(eleFromProd(0), eleFromProd(2)->take());
      callValueType(node);
      return true;
    case 142: {
      auto* arguments = new tParmList(LineOf(eleFromProd(2)->node));
      arguments->stats.Add(eleFromProd(2)->take());
      node = functionCall(eleFromProd(0), arguments);
      return true;
    }
    case 143:
      node = functionCall(eleFromProd(0), nullptr);
      callValueType(node);
      return true;
    case 164:
      node = new tIdentifier(LineOf(eleFromProd(0)), "SELECT");
      return true;
    case 147:
      stopHere("\nEnumerated parameter not supported yet \n");
    case 148:
      node = InlineCall<tSubStrTwoParms>(eleFromProd(0), {eleFromProd(2), eleFromProd(4)});
      return true;
    case 149:
      node = InlineCall<tSubStrThreeParms>(eleFromProd(0), {eleFromProd(2), eleFromProd(4), eleFromProd(6)});
      return true;
    case 150:
      node = InlineCall<tTrim>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 151:
      node = InlineCall<tRTrim>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 152:
      node = InlineCall<tLTrim>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 153:
      node = InlineCall<tLower>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 154:
      node = InlineCall<tUpper>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 155:
      node = new tInstrVar(LineOf(eleFromProd(0)));
      return true;
    case 156:
      node = InlineCall<tLen>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 157:
      node = InlineCall<tRound>(eleFromProd(0), {eleFromProd(2), eleFromProd(4)});
      return true;
    case 158:
      node = InlineCall<tVal>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 159:
      node = InlineCall<tStrZero>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 160:
      node = InlineCall<tStrZero>(eleFromProd(0), {eleFromProd(2), eleFromProd(4)});
      return true;
    case 161:
      node = InlineCall<tStrZero>(eleFromProd(0), {eleFromProd(2), eleFromProd(4), eleFromProd(6)});
      return true;
    case 162:
      node = InlineCall<tDbSelectArea>(eleFromProd(0), {eleFromProd(2)});
      return true;
    case 260: {
      auto* iif = new tIIfStmt(LineOf(eleFromProd(1)->node));
      iif->condition = eleFromProd(1)->take();
      iif->thenPart = eleFromProd(3)->take();
      iif->elsePart = eleFromProd(5)->take();
      node = iif;
      if (yelk()) {
        TheCheckType.checkType(8, this, nullptr, iif->condition);
        TheCheckType.checkType(9, this, iif, iif->thenPart, iif->elsePart);
      }
      return true;
    }
    case 262:
      node = new tInstrVar(0);
      return true;
    default:
      return false;
  }
}

namespace {

// Built-ins kept for old sources; a call warns.
constexpr const char* kDeprecated[] = {"arc4", "exuserexception", "land", "lor", "ntol", "RemoteXCLSID",
                                       "SndPlaySound", "tcsetbuff", "tcsysexe", "varntoarr", "word", "__hashfunc",
                                       "GetProfileInt", "GetProfileString", "WriteProfString", "B_AND", "B_OR",
                                       "B_XOR", "dbrecordinfo"};

bool Deprecated(const char* name) {
  for (const char* entry : kDeprecated)
    if (_stricmp(entry, name) == 0) return true;
  return false;
}

bool IsVariableNamed(tInstrVar* node, const char* name) {
  return node && node->eType() == 31 && _stricmp(node->name(), name) == 0;
}

}  // namespace

tInstrVar* AYaccClass::functionCall(tStackElement* nameElement, tInstrVar* arguments) {
  if (!nameElement->node) {
    std::string text = nameElement->text();
    if (!text.empty() && text.back() == '(') text.pop_back();
    nameElement->node = new tIdentifier(LineOf(nameElement), text.c_str());
  }
  const tString text = NodeText(nameElement->node);
  const unsigned line = LineOf(nameElement->node);
  auto* list = dynamic_cast<tStatList*>(arguments);
  if (arguments && !list) {
    list = new tParmList(LineOf(arguments));
    list->stats.Add(arguments);
  }
  // Until the call node owns them, the arguments are detached nodes.
  if (list) detach(list);
  auto keepArguments = [&]() {
    if (list) vmlist::RemoveFromBack(detached, static_cast<tInstrVar*>(list));  // the most recent one
    return list;
  };

  if (strcmp(text.Str(), "FREEOBJ") == 0) {
    if (!arguments) stopAt(0, "C2001 Syntax error: missing parameter identifier");
    if (list && list->eType() == 93 && list->Count() > 0 && IsVariableNamed((*list)[0], "SELF")) {
      const int at = (*list)[0]->line;
      discard(nameElement);
      tString message("C9910 ");
      message.Concat(vekTr("Free SELF object is not allowed").Str());
      stopAt(at, message.Str());
    }
  }
  tProgram* source = sourceProgram();
  tFunction* found = env ? env->baseFrame.func(text.Str(), source && source->longNames ? 255 : 10, 0, 1) : nullptr;
  if (!found && glbIntFuncLst) found = glbIntFuncLst->Find(text.Str());

  if (_stricmp(text.Str(), "STATICCALL") == 0) {
    if (!list || list->eType() != 93) {
      currentLine_ = static_cast<int>(line);
      stopAt(0, "C2001 Syntax error: missing parameter identifier");
    }
    if (list->Count() >= 2 && (*list)[0]->eType() == 31 && (*list)[1]->eType() == 31) {
      tString names[2];
      for (int i = 0; i < 2; ++i) {
        tInstrVar* item = list->stats.Remove(0);
        names[i] = item->name();
        unlistReference(static_cast<tVarRefIdConst*>(item));
        delete item;
      }
      discard(nameElement);
      auto* call = new tStaticFunctionCall(line, new tIdentifier(line, names[1].Str()), keepArguments(),
                                           source ? &source->calls : nullptr);
      call->programName = names[0];
      return call;
    }
  }
  if (_stricmp(text.Str(), "__GOTO") == 0 || _stricmp(text.Str(), "__LABEL") == 0) {
    tLabelNorelStmt* label =
        _stricmp(text.Str(), "__GOTO") == 0 ? new tGotoNorelStmt(line) : new tLabelNorelStmt(line);
    tString target = list && list->Count() > 0 ? NodeText((*list)[0]) : tString();
    if (target.Len() == 0 && list && list->Count() > 0) target = (*list)[0]->name();
    target.Upper();
    *label = target;
    discard(nameElement);
    return label;
  }
  if (_stricmp(text.Str(), "GTINTERNAL") == 0) {
    discard(nameElement);
    if (found && found->eType() == 65) return new tDirectFunctionCall(line, found, keepArguments());
    return new tInstrVar(line);
  }
  if (_stricmp(text.Str(), "CTFLDFUNC") == 0) {
    vekLog(vlFatal, "\n%s", "[FATAL][SERVER] Unsupported function CTFLDFUNC() outside LIBCREEECB");
    return nullptr;
  }
  if (found && found->eType() == 65) {
    discard(nameElement);
    auto* call = new tDirectFunctionCall(line, found, keepArguments());
    const int count = found->checkParms(list);
    if (!yelk() && found->yelkOnly()) {
      tString message;
      message.sprintf("C9908 Function %s is available only at YELK source.", found->name());
      delete call;
      stopHere(message.Str());
    }
    if (count < 0) compilerWarning(8, call->line, found->name());
    if (count > 0) compilerWarning(7, call->line, found->name());
    if (Deprecated(found->name())) compilerWarning(12, call->line, found->name());
    return call;
  }
  auto* call = new tInterFunctionCall(line, nameElement->take(), keepArguments(), source ? &source->calls : nullptr);
  pendingCalls.Add(call);
  if (source && source->usingNamespaces.Count() > 0 && !strchr(text.Str(), '.')) call->namespaceLookup = 1;
  return call;
}

void AYaccClass::callValueType(tInstrVar* call) {
  if (!yelk() || !(dynamic_cast<tFunctionCall*>(call) || dynamic_cast<tDirectFunctionCall*>(call))) return;
  char letter = 'U';
  auto* byName = dynamic_cast<tFunctionCall*>(call);
  tProgram* source = sourceProgram();
  if (byName && byName->funcName && source) {
    tFunctionList& functions = source->staticEnv()->FunctionList();
    for (int i = 0; i < functions.Count(); ++i) {
      if (strcasecmp(functions[i]->name(), byName->funcName) != 0) continue;
      if (functions[i]->eType() == 67) letter = static_cast<tInterFunction*>(functions[i])->returnLetter;
      break;
    }
  }
  call->ValueType(letter);
}

void AYaccClass::checkFunctionCall() {
  tProgram* source = sourceProgram();
  const tString nameSpace = source ? source->namespaceName : tString();
  // The defined functions by folded name, the first definition of a name kept.
  std::unordered_map<std::string, tInterFunctionAbs*> defined;
  auto folded = [](const char* name) {
    std::string key(name ? name : "");
    for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
  };
  for (int f = 0; f < definedFunctions.Count(); ++f) defined.emplace(folded(definedFunctions[f]->name()), definedFunctions[f]);
  auto find = [&](const char* wanted) -> tInterFunctionAbs* {
    const auto found = defined.find(folded(wanted));
    return found == defined.end() ? nullptr : found->second;
  };
  for (int c = 0; c < pendingCalls.Count(); ++c) {
    tInterFunctionCall* call = pendingCalls[c];
    const char* name = call->funcName ? call->funcName : "";
    tInterFunctionAbs* function = find(name);
    if (function && nameSpace.Len() > 0) {
      tString qualified(nameSpace);
      qualified.Concat(".");
      qualified.Concat(name);
      call->SetFuncName(GlobalSymTab().getSymTabRef(qualified.Str(), 0));
    } else if (!function && nameSpace.Len() > 0 && strncasecmp(name, nameSpace.Str(), static_cast<size_t>(nameSpace.Len())) == 0 &&
               strlen(name) > static_cast<size_t>(nameSpace.Len())) {
      function = find(name + nameSpace.Len() + 1);
    }
    if (!function) continue;
    const int count = call->args ? call->args->Count() : 0;
    const int declared = function->Count();
    if (count <= declared) {
      for (int i = 0; i < count; ++i)
        checkFunctionCallType((*call->args)[i], (*function)[i], i, call->funcName ? call->funcName : "");
      continue;
    }
    if (declared > 0 && (*function)[declared - 1]->type == 'H') continue;
    if (yelk()) {
      tString message;
      message.sprintf("C9901 %s %d", vekTr("More parameters used in function call than expected at line").Str(),
                      call->line);
      stopAt(0, message.Str());
    }
    compilerWarning(16, call->line, "");
  }
}

void AYaccClass::checkCreateObject() {
  tProgram* source = sourceProgram();
  const tString nameSpace = source ? source->namespaceName : tString();
  for (int i = 0; i < pendingCreations.Count(); ++i) {
    tCreateDynObj* creation = pendingCreations[i];
    tString qualified(nameSpace);
    qualified.Concat(".");
    qualified.Concat(creation->ClassName());
    if (tClassInterface* found = knownClass(qualified))
      SetNodeText(creation->classNode, tString(found->ShortClassName()));
  }
}

void AYaccClass::checkFunctionCallType(tInstrVar* argument, tParmDefDet* parameter, int index, const char* name) {
  const char found = getDatatype(argument);
  const char expected = parameter->type;
  if (yelk()) {
    if (TheCheckType.checkType(argument && argument->eType() == 61 ? 14 : 13, this, argument, expected, found)) return;
  } else if (found == expected || found == 'U' || expected == 'H' || expected == 'U') {
    return;
  }
  tString text;
  text.sprintf("#%d %s %c %s %c,  %s %s", index, vekTr("error, expected").Str(), expected, vekTr("found").Str(), found,
               vekTr("function").Str(), name);
  const int at = argument ? argument->line : 0;
  if (yelk()) {
    tString message;
    message.sprintf("C9902 %s %s", vekTr("argument").Str(), text.Str());
    currentLine_ = at;
    stopAt(0, message.Str());
  }
  compilerWarning(17, at, text.Str());
}

}  // namespace norelparse
