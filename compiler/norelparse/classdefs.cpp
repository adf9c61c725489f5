// Class and interface definitions while a source is parsed: the declaration
// statements (the pseudo-calls that the CLASS, DATA, METHOD and INTERFACE
// commands become, the METHOD lines with a scope word, NAMESPACE and USING),
// the operations that build the class definitions from them, the namespace
// renaming of the compile's functions and the per-line complexity guard.
//
// Declarations build no code: their lines are marked 255 in the program's
// executable-line map. A class goes to the application's and the program's
// class lists as soon as it opens; an interface exists only for this parser
// object, which keeps it across compiles.
#include <algorithm>
#include <cstring>
#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "vm/nodes/checktype.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

// The operator methods a Yelk class may define; outside Yelk sources they are refused.
constexpr const char* kOperatorMethods[] = {"OPERATORADD",      "OPERATORDIV",     "OPERATORMULT",
                                            "OPERATORSUB",      "OPERATORTOSTRING", "OPERATORCOMPARE"};

// Scope words and their codes: data members know no STATIC, methods no HIDDEN.
struct ScopeWord {
  const char* word;
  char code;
};
constexpr ScopeWord kDataScopes[] = {{"PROTECTED", 4}, {"PRIVATE", 8}, {"PUBLIC", 0}, {"HIDDEN", 8}};
constexpr ScopeWord kMethodScopes[] = {{"PROTECTED", 4}, {"PRIVATE", 8}, {"STATIC", 22}, {"PUBLIC", 0}};

template <size_t N>
const ScopeWord* FindScope(const ScopeWord (&table)[N], const tString& word) {
  for (const ScopeWord& entry : table)
    if (strcmp(entry.word, word.Str()) == 0) return &entry;
  return nullptr;
}

int LineOf(tStackElement* element) { return element ? element->line() : 0; }

// An error text: its code, a blank, then the translated message.
tString Coded(const char* code, const char* message) {
  tString text(code);
  text += " ";
  text += vekTr(message);
  return text;
}

// A constant on the element's line.
tInstrVar* ConstantAt(tStackElement* element, int kind, const char* text) {
  return new tConst(static_cast<unsigned>(std::max(LineOf(element), 0)), kind, text);
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

void AYaccClass::markDeclarationLine(int line) {
  if (!program || line <= 0) return;
  markLine(line, 255);
  program->lineMap[line] = 255;
}

tClassInterface* AYaccClass::knownClass(const tString& name) {
  if (!env || name.Len() == 0) return nullptr;
  tString upper(name);
  upper.Upper();
  return env->baseFrame.cls(upper.Str(), 1);
}

tString AYaccClass::inNamespace(const tString& name) const {
  if (!program || program->namespaceName.Len() == 0) return name;
  tString qualified(program->namespaceName);
  qualified.Concat(".");
  qualified.Concat(name);
  return qualified;
}

// ---- reductions -------------------------------------------------------------------------------

bool AYaccClass::reduceClass(int production, tInstrVar*& node) {
  switch (production) {
    case 328: {  // _ObjNewClass(name, parent, i1, ..., i5)
      tStackElement* open = eleFromProd(1);
      auto interfaces = std::make_unique<tStatList>(static_cast<unsigned>(std::max(open->line(), 0)));
      for (int at = 6; at <= 14; at += 2)
        if (eleFromProd(at)->node) interfaces->Add(eleFromProd(at)->take());
      markDeclarationLine(open->line());
      ObjNewClass(eleFromProd(2), eleFromProd(4), interfaces.release());
      return true;
    }
    case 329:  // _ObjNewClass(name, parent)
      markDeclarationLine(LineOf(eleFromProd(2)));
      ObjNewClass(eleFromProd(2), eleFromProd(4), nullptr);
      return true;
    case 330:  // _ObjNewInterface(name)
      markDeclarationLine(LineOf(eleFromProd(2)));
      ObjNewInterface(eleFromProd(2));
      return true;
    case 331:
    case 342:
    case 344:
    case 352:
    case 361:
    case 364:
    case 372:
      return true;
    case 333: {  // _ObjClassData(name, type, scope, initial)
      markDeclarationLine(LineOf(eleFromProd(2)));
      tInstrVar* type = eleFromProd(4)->node;
      tInstrVar* initial = eleFromProd(8)->node;
      if (yelk() && type) {
        const tString typeName = NodeText(type);
        TheCheckType.preCheckingProperty(this, typeName.Str(), true);
        if (initial)
          TheCheckType.checkType(0, this, initial, TheCheckType.getValType(typeName.Str()), getDatatype(initial));
      }
      ObjClassData(eleFromProd(2), eleFromProd(4), eleFromProd(6), eleFromProd(8));
      return true;
    }
    case 334:  // _ObjClassMethod(name, parameters, scope [, class])
      markDeclarationLine(LineOf(eleFromProd(2)));
      ObjClassMethod(eleFromProd(2), eleFromProd(4), eleFromProd(6), 'U');
      return true;
    case 335:
    case 336:
    case 337:
    case 338:
    case 339: {  // [scope] METHOD name parameters [AS type]
      const int first = production == 339 ? 1 : 2;
      tStackElement* type = eleFromProd(first + 2);
      char letter = 'U';
      if (yelk() && type->node) {
        const tString typeName = NodeText(type->node);
        TheCheckType.preChecking(this, typeName.Str(), false);
        letter = TheCheckType.getValType(typeName.Str());
      }
      markDeclarationLine(LineOf(eleFromProd(first)));
      ObjClassMethod(eleFromProd(first), eleFromProd(first + 1), production == 339 ? nullptr : eleFromProd(0), letter);
      return true;
    }
    case 340:  // _ObjEndClass()
      ObjEndClass(LineOf(eleFromProd(0)));
      return true;
    case 341:  // _ObjEndInterface()
      ObjEndInterface(LineOf(eleFromProd(0)));
      return true;
    case 345:
    case 346:
    case 347:
    case 348:
    case 349:
    case 350:
    case 351:
    case 353:
    case 365:
    case 366:
    case 367:
    case 368:
    case 369:
    case 370:
    case 371:  // a scope word as written, or a string
      node = ConstantAt(eleFromProd(0), eConstText, eleFromProd(0)->text());
      return true;
    case 354:  // a call as initial value: no value; its node stays with the parser
      detach(eleFromProd(0)->take());
      return true;
    case 355:  // ( string )
      node = ConstantAt(eleFromProd(1), eConstText, eleFromProd(1)->text());
      return true;
    case 356: {  // ( string + string ), joined here
      tString text(eleFromProd(1)->text());
      text.Concat(eleFromProd(3)->text());
      node = ConstantAt(eleFromProd(0), eConstText, text.Str());
      return true;
    }
    case 357:
      node = ConstantAt(eleFromProd(0), eConstText, "");
      return true;
    case 358:
      node = ConstantAt(eleFromProd(0), eConstNumber, eleFromProd(0)->text());
      return true;
    case 359:
    case 360:
      node = new tConst(0u, eConstLogical, production == 359 ? "T" : "F");
      return true;
    case 376:    // NAMESPACE name
    case 377: {  // USING NAMESPACE name
      if (!yelk()) stopAt(0, Coded("C9905", "Invalid use of NAMESPACE command").Str());
      tStackElement* name = eleFromProd(production == 376 ? 1 : 2);
      const tString text = NodeText(name->node);
      const int at = name->line();
      const bool covered = at > 0 && at < static_cast<int>(program->lineMap.size());
      if (production == 376) {
        if (program->namespaceName.Len() > 0) stopAt(0, Coded("C9906", "Only one NAMESPACE is permitted").Str());
        // The source's own namespace is also the first it uses.
        program->namespaceName = text;
        if (covered) program->lineMap[at] = 255;
      } else if (ownSource && covered) {
        program->lineMap[at] = 255;
      }
      program->usingNamespaces.Add(new tString(text));
      return true;
    }
    default:
      return false;
  }
}

// ---- the definition operations ---------------------------------------------------------------------

void AYaccClass::ObjNewInterface(tStackElement* nameElement) {
  const tString name = inNamespace(NodeText(nameElement->node));
  const int line = nameElement->line();
  discard(nameElement);
  if (currentInterface) stopAt(line, vekTr("C2021 Invalid definition inside INTERFACE...ENDINTERFACE definition.").Str());
  auto* intf = new tClassInterface(name.Str(), "", 0, sourceProgram(), 0, nullptr, nullptr);
  // The interface outlives the program it was read from (it stays known to
  // later compiles): it keeps the name length the program gave it, not the program.
  intf->program = nullptr;
  currentInterface = intf;
  interfaces.Add(intf);
}

void AYaccClass::ObjNewClass(tStackElement* nameElement, tStackElement* parentElement, tStatList* interfaceNames) {
  std::unique_ptr<tStatList> names(interfaceNames);
  tString written = NodeText(nameElement->node);
  if (strncmp(written.Str(), "N_", 2) == 0) written.Remove(0, 2);
  const tString name = inNamespace(written);
  const int line = nameElement->line();
  discard(nameElement);

  tString parent;
  if (parentElement && parentElement->node) {
    parent = NodeText(parentElement->node);
    discard(parentElement);
  }
  if (program->namespaceName.Len() > 0 && !strchr(parent.Str(), '.')) {
    const tString qualified = inNamespace(parent);
    if (knownClass(qualified)) parent = qualified;
  }

  if (tClassInterface* existing = knownClass(name)) {
    tString text("C2022 Redefinition of ");
    text.Concat(existing->native ? "language " : "APO ");
    text.Concat("class ");
    text.Concat(name);
    stopAt(line, text.Str());
  }
  if (currentClass) stopAt(line, vekTr("C2021 Invalid definition inside CLASS...ENDCLASS definition.").Str());

  auto* cls = new tClassInterface(name.Str(), parent.Str(), 0, sourceProgram(), 0, names.release(), &pendingAnnotations);
  // The program's static frame owns the class; the application lists it
  // while the program lives. A name the lookup cannot see (a macro's, or any
  // without an application) may still be the program's already.
  if (program->staticEnv()->ClassList().Add(cls) != cls) {
    delete cls;
    stopAt(line, (tString("C2022 Redefinition of APO class ") + name).Str());
  }
  currentClass = cls;
  if (env) env->ClassList().Add(cls);
}

void AYaccClass::ObjClassData(tStackElement* nameElement, tStackElement* typeElement, tStackElement* scopeElement,
                              tStackElement* initialElement) {
  const int nameLine = nameElement->line();
  if (currentInterface) stopAt(nameLine, vekTr("C2021 ERROR: Data inside INTERFACE definition.").Str());
  if (!currentClass) stopAt(nameLine, vekTr("C2021 Missing CLASS definition.").Str());

  const tString name = NodeText(nameElement->node);
  discard(nameElement);
  tString typeName;
  if (typeElement->node) {
    typeName = NodeText(typeElement->node);
    discard(typeElement);
  }
  const char letter = yelk() ? getDatatypeName(getNorelVarType(typeName.Str(), true)) : 'U';

  // The node is kept among the parser's until the next compile when the
  // member does not take it: it may hold calls that the end-of-parse checks still visit.
  tInstrVar* initial = initialElement->take();
  std::unique_ptr<tInstrVar> defaultValue;
  tInstrVar* initializer = nullptr;
  if (!yelk() && initial && initial->eType() == 25 && initial->currentLetter() == 'C' &&
      strstr(name.Str(), "DESCRIPTION_")) {
    defaultValue.reset(initial);
  } else if (yelk()) {
    initializer = initial;
  } else {
    detach(initial);
  }
  std::unique_ptr<tInstrVar> ownedInitializer(initializer);

  char scope = yelk() ? 8 : 0;
  if (scopeElement->node) {
    tString word = NodeText(scopeElement->node);
    word.Upper();
    discard(scopeElement);
    const ScopeWord* found = FindScope(kDataScopes, word);
    if (!found) stopAt(nameLine, vekTr("Not supported data scope").Str());
    scope = found->code;
    if (strcmp(word.Str(), "HIDDEN") == 0) compilerWarning(17, nameLine, vekTr("HIDDEN data scope is deprecated").Str());
  }

  if (currentClass->members.Find(name.Str())) {
    tString text;
    text.sprintf("Data %s is redefined on class %s", name.Str(), currentClass->className.Str());
    stopAt(nameLine, text.Str());
  }
  auto* member = new tClassData(0, name.Str(), typeName.Len() > 0 ? typeName.Str() : nullptr, letter, scope,
                                defaultValue.get(), ownedInitializer.release(), 0, 0, 0, &pendingAnnotations);
  if (initializer) member->OwnInitializer();
  currentClass->members.Add(member);
}

void AYaccClass::ObjClassMethod(tStackElement* nameElement, tStackElement* parameters, tStackElement* scopeElement,
                                char returnLetter) {
  const int nameLine = nameElement->line();
  tClassInterface* target = currentInterface ? currentInterface : currentClass;
  if (!target) stopAt(nameLine, vekTr("C2021 Missing CLASS definition.").Str());

  const tString name = NodeText(nameElement->node);
  if (strncasecmp(name.Str(), "OPERATOR", 8) == 0) {
    bool known = false;
    for (const char* method : kOperatorMethods) known = known || _stricmp(method, name.Str()) == 0;
    if (known && !yelk()) stopHere(Coded("C9907", "Invalid use of operator in NOREL source file").Str());
    if (!known && yelk()) stopHere(Coded("C9907", "Invalid use of operator.").Str());
  }
  discard(nameElement);

  tString word;
  if (scopeElement && scopeElement->node) {
    word = NodeText(scopeElement->node);
    discard(scopeElement);
  } else if (scopeElement && scopeElement->lexeme()) {
    word = scopeElement->text();
  }
  word.Upper();
  char scope = yelk() ? 8 : 0;
  if (word.Len() > 0) {
    const ScopeWord* found = FindScope(kMethodScopes, word);
    if (!found) stopAt(nameLine, vekTr("Not supported method scope").Str());
    scope = found->code;
  }

  if (FindSortedMethod(target, name.Str())) {
    tString text;
    text.sprintf(currentInterface ? "Method %s is redefined on interface %s" : "Method %s is redefined on class %s",
                 name.Str(), target->className.Str());
    stopAt(nameLine, text.Str());
  }

  auto* declared = dynamic_cast<tParmDef*>(parameters ? parameters->node : nullptr);
  for (int i = 0; declared && i < declared->Count(); ++i)
    if (!(*declared)[i] || (*declared)[i]->currentLetter() != 'C')
      stopAt(nameLine, "C2001 Syntax error: missing parameter identifier");

  auto* method = new tInterMethod();
  method->option = scope;
  while (pendingAnnotations.Count() > 0) method->annotations.Add(pendingAnnotations.Remove(0));
  method->fname = name;
  method->setFName(GlobalSymTab().getSymTabRef(name.Str(), 0));
  method->line = nameLine;
  if (declared) method->cpydelParmDef(static_cast<tParmDef*>(parameters->take()));
  method->returnLetter = returnLetter;
  // A prototype of an interface outlives the program: it belongs to none.
  method->program = currentInterface ? nullptr : program;
  method->cls = target;
  target->AddMethod(method);
  target->methodList.Add(method);
  if (currentInterface) currentClass = nullptr;
}

void AYaccClass::ObjEndClass(int line) {
  if (!currentClass) stopAt(line, vekTr("C2021 Invalid ENDCLASS without CLASS definition.").Str());
  checkClassInterface(currentClass, line);
  currentClass = nullptr;
}

void AYaccClass::ObjEndInterface(int line) {
  if (!currentInterface) stopAt(line, vekTr("C2021 Invalid ENDINTERFACE without CLASS definition.").Str());
  currentInterface = nullptr;
}

void AYaccClass::checkClassInterface(tClassInterface* cls, int line) {
  for (int i = 0; cls->interfaces && i < cls->interfaces->Count(); ++i) {
    const tString name = NodeText((*cls->interfaces)[i]);
    tClassInterface* intf = getClassInterface(name);
    if (!intf) {
      tString text("C9908 ");
      text += vekTr("Definition of interface");
      text += " ";
      text += name;
      text += " ";
      text += vekTr("not found");
      stopAt(line, text.Str());
    }
    for (int m = 0; m < intf->methods.Count(); ++m) {
      const char* method = intf->methods[m]->name();
      if (FindSortedMethod(cls, method)) continue;
      tString text("C9907 ");
      text += vekTr("Method");
      text += " ";
      text += method;
      text += " ";
      text += vekTr("defined in interface and not defined in class");
      if (cls->className.Len() > 0) {
        text += " ";
        text += cls->className;
      }
      stopAt(line, text.Str());
    }
  }
}

tClassInterface* AYaccClass::getClassInterface(const tString& name) {
  const tString qualified = inNamespace(name);
  for (int i = 0; i < interfaces.Count(); ++i) {
    const char* known = interfaces[i]->className.Str();
    if (_stricmp(known, name.Str()) == 0 || _stricmp(known, qualified.Str()) == 0) return interfaces[i];
  }
  return nullptr;
}

void AYaccClass::renameFunctionDefWithNamespace() {
  if (!program || program->namespaceName.Len() == 0) return;
  for (int i = 0; i < definedFunctions.Count(); ++i) {
    auto* function = dynamic_cast<tInterFunction*>(definedFunctions[i]);
    if (!function) continue;
    // The application's frame keeps its functions sorted by name: the
    // function leaves it under its old name and comes back under the new one.
    const bool registered = env && function->kind != eFuncT;
    if (registered) env->baseFrame.unregister(function);
    function->fname = inNamespace(function->fname);
    function->setFName(GlobalSymTab().getSymTabRef(function->fname.Str(), 0));
    if (registered) env->baseFrame.func(function, program->longNames ? 255 : 10);
  }
}

void AYaccClass::showProgress(tInstrVar* node) {
  if (!node) return;
  const int line = node->line;
  const int count = sameLineNodes++;
  if (count >= 7000 && complexityGuard && line == currentLine_) stopAt(line, "C3033 Expression too complex");
  if (line != currentLine_) {
    sameLineNodes = 0;
    currentLine_ = line;
  }
}

}  // namespace norelparse
