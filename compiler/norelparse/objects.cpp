// Reductions of the object forms: object:member, object:method(...),
// _Super:method(...), Class():method(...), JsonObject():New() and the JSON
// literal { "key": value, ... }.
#include <algorithm>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "vm/identifier.h"
#include "vm/objs.h"
#include "vm/statlist.h"
#include "vm/vars.h"

namespace norelparse {
namespace {

unsigned LineAt(tStackElement* element) { return static_cast<unsigned>(std::max(element->line(), 0)); }

// The name of a ":name" token, upper-cased as an identifier read back from
// a stream is.
tIdentifier* MemberName(tStackElement* token) { return new tIdentifier(LineAt(token), token->text(), true); }

// The arguments of a call: the list the parser built, or a new empty one.
tStatList* Arguments(tStackElement* element, unsigned line) {
  tInstrVar* taken = element ? element->take() : nullptr;
  if (auto* list = dynamic_cast<tStatList*>(taken)) return list;
  auto* list = new tStatList(line);
  if (taken) list->Add(taken);
  return list;
}

}  // namespace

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
      tInstrVar* object = eleFromProd(0)->take();
      node = new tFindObject(LineAt(eleFromProd(1)), object, MemberName(eleFromProd(1)));
      return true;
    }
    case 250:
    case 251: {  // object:method(arguments)
      tInstrVar* member = eleFromProd(0)->take();
      auto* found = dynamic_cast<tFindObject*>(member);
      if (!found) {
        // A call of something that is no member access: the value stays.
        node = member;
        return true;
      }
      const unsigned line = static_cast<unsigned>(std::max(found->line, 0));
      node = new tMethodCall(line, found->objectNode, found->memberNode,
                             production == 250 ? Arguments(eleFromProd(2), line) : new tStatList(line));
      found->objectNode = nullptr;
      found->memberNode = nullptr;
      delete found;
      return true;
    }
    case 252: {  // _Super:method(arguments)
      const unsigned line = LineAt(eleFromProd(1));
      auto* call = new tMethodCall(line, new tVarRefIdConst("SELF", line), MemberName(eleFromProd(1)),
                                   Arguments(eleFromProd(3), line));
      call->isSuper = 1;
      node = call;
      return true;
    }
    case 253:
    case 254: {  // Class():method(arguments)
      const unsigned line = LineAt(eleFromProd(1));
      auto* creation = new tCreateDynObj(line, nullptr, MemberName(eleFromProd(1)),
                                         production == 253 ? Arguments(eleFromProd(3), line) : new tStatList(line));
      creation->classNode = new tIdentifier(line, NodeText(eleFromProd(0)->node).Str());
      pendingCreations.Add(creation);
      node = creation;
      return true;
    }
    case 255:  // JsonObject():New(...): the arguments go, and with them their references.
      node = new tCreateJsonObj(LineAt(eleFromProd(0)));
      discard(eleFromProd(5));
      return true;
    default:
      return false;
  }
}

}  // namespace norelparse
