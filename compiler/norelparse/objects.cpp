// Reductions of the object forms: object:member, object:method(...),
// _Super:method(...), Class():method(...), JsonObject():New() and the JSON
// literal { "key": value, ... }.
#include <algorithm>
#include <cstring>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "vm/nodes/checktype.h"
#include "vm/objects/classinst.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

unsigned LineAt(tStackElement* element) { return static_cast<unsigned>(std::max(element->line(), 0)); }

// The name of a ":name" token, upper-cased as an identifier read back from
// a stream is.
tIdentifier* MemberName(tStackElement* token) { return new tIdentifier(LineAt(token), token->text(), true); }

// The arguments of a call: the list the parser built, or a new one holding
// what the element built.
tStatList* Arguments(tStackElement* element, unsigned line) {
  tInstrVar* taken = element ? element->take() : nullptr;
  if (auto* list = dynamic_cast<tStatList*>(taken)) return list;
  auto* list = new tParmList(line);
  if (taken) list->Add(taken);
  return list;
}

// A reference to SELF, the object a method runs for.
bool IsSelf(tInstrVar* node) {
  return node && (node->eType() == 31 || node->eType() == 96) && _stricmp(node->name(), "SELF") == 0;
}

}  // namespace

bool AYaccClass::inStaticMethod() const {
  auto* method = currentFunction && currentFunction->eType() == 68 ? static_cast<tInterMethod*>(currentFunction) : nullptr;
  return method && (method->scope() == tInterMethod::kStatic || method->kind == eFuncT);
}

bool AYaccClass::reduceObject(int production, tInstrVar*& node) {
  switch (production) {
    case 243:  // , "key": value
      node = new tCreateJsonElement(LineAt(eleFromProd(0)), nullptr, eleFromProd(1)->text(), eleFromProd(2)->take(),
                                    nullptr);
      return true;
    case 244: {
      auto* list = new tStatList(LineAt(eleFromProd(0)));
      list->Add(eleFromProd(0)->take());
      node = list;
      return true;
    }
    case 245:
      node = eleFromProd(0)->take();
      static_cast<tStatList*>(node)->Add(eleFromProd(1)->take());
      return true;
    case 246:
      node = nullptr;
      return true;
    case 248: {  // { "key": value [, ...] }
      if (!yelk()) stopHere("C9905 Invalid use of Json Syntax in NOREL source file");
      const unsigned line = LineAt(eleFromProd(0));
      auto* siblings = dynamic_cast<tStatList*>(eleFromProd(2)->node) ? static_cast<tStatList*>(eleFromProd(2)->take())
                                                                       : nullptr;
      node = new tCreateJsonElement(line, new tCreateJsonObj(line), eleFromProd(0)->text(), eleFromProd(1)->take(),
                                    siblings);
      return true;
    }
    case 249: {  // object:member
      tStackElement* member = eleFromProd(1);
      if (IsSelf(eleFromProd(0)->node) && inStaticMethod())
        stopAt(0, (tString("C9904 ") + vekTr("Cannot access data nor methods of class from a static method")).Str());
      tInstrVar* object = eleFromProd(0)->take();
      auto* find = new tFindObject(LineAt(member), object, MemberName(member));
      node = find;
      // SELF:member in a method of a Yelk class reads as the member's declared type.
      if (yelk() && methodClass && IsSelf(object))
        if (tClassData* data = methodClass->members.Find(NodeText(find->memberNode).Str()))
          find->ValueType(TheCheckType.getValType(data->typeName.Str()));
      return true;
    }
    case 250:
    case 251: {  // object:method(arguments)
      tInstrVar* member = eleFromProd(0)->take();
      auto* found = dynamic_cast<tFindObject*>(member);
      if (!found) {
        // A call of something that is no member access: the value stays.
        if (production == 250) detach(eleFromProd(2)->take());
        node = member;
        return true;
      }
      const unsigned line = static_cast<unsigned>(std::max(found->line, 0));
      auto* call = new tMethodCall(line, found->objectNode, found->memberNode,
                                   production == 250 ? Arguments(eleFromProd(2), line) : new tParmList(line));
      found->objectNode = nullptr;
      found->memberNode = nullptr;
      delete found;
      node = call;
      // SELF:method() in a method of a Yelk class gives the declared return type.
      if (yelk() && methodClass && IsSelf(call->objectNode)) {
        const tString name = NodeText(call->nameNode);
        if (tFunction* method = FindSortedMethod(methodClass, name.Str())) {
          auto* declared = dynamic_cast<tInterFunction*>(method);
          call->ValueType(declared ? declared->returnLetter : 'U');
        }
      }
      return true;
    }
    case 252: {  // _Super:method(arguments): the parent's method, run on SELF
      const unsigned line = LineAt(eleFromProd(0));
      auto* call = new tMethodCall(line, nullptr, MemberName(eleFromProd(1)), Arguments(eleFromProd(3), line));
      call->objectNode = new tVarRefIdConst(GlobalSymTab().getSymTabRef("SELF", 1), line);
      call->isSuper = 1;
      node = call;
      return true;
    }
    case 253:
    case 254: {  // Class():method(arguments)
      const unsigned line = LineAt(eleFromProd(1));
      auto* creation = new tCreateDynObj(line, nullptr, MemberName(eleFromProd(1)),
                                         production == 253 ? Arguments(eleFromProd(3), line) : new tParmList(line));
      creation->classNode = eleFromProd(0)->take();
      node = creation;
      const tString name = NodeText(creation->classNode);
      if (!strchr(name.Str(), '.')) {
        // Unqualified: the class may live in a namespace the source uses, or in its own.
        if (program->usingNamespaces.Count() > 0) creation->resolveNamespace = 1;
        if (program->namespaceName.Len() > 0) {
          const tString candidate = inNamespace(name);
          if (knownClass(candidate)) SetNodeText(creation->classNode, candidate);
        }
      }
      pendingCreations.Add(creation);
      return true;
    }
    case 255:  // JsonObject():New(...): a new JSON object; the member and the arguments are not used
      detach(eleFromProd(5)->take());
      node = new tCreateJsonObj(LineAt(eleFromProd(0)));
      return true;
    case 256:
    case 257: {  // Class():tGetMethods(), Class():tGetData()
      const int line = eleFromProd(1)->line();
      auto* arguments = new tParmList(static_cast<unsigned>(std::max(line, 0)));
      arguments->Add(eleFromProd(0)->take());
      node = builtinCall(line, production == 256 ? "_TGETMETHODS" : "_TGETDATA", arguments);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace norelparse
