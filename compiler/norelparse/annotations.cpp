// Annotations in Yelk sources: their definitions
//
//   @annotation Name
//     property AS type [DEFAULT value]
//     ...
//   @end
//
// and their uses, @Name(...) before a function or method heading and before
// a parameter. Definitions build nothing in the tree: they become the
// parser's annotation definitions, against which every later use is
// checked; a use becomes a pending annotation, taken by the next heading.
#include <algorithm>
#include <vector>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "vm/objects/classintf.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/operators.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"

namespace norelparse {
namespace {

constexpr char kOutsideYelk[] = "C9907 Invalid use of Annotation in NOREL source file";

unsigned LineAt(int line) { return static_cast<unsigned>(std::max(line, 0)); }

// The value type a property declares by its type name; 0 for an unknown name.
char PropertyType(const tString& typeName) {
  static const struct {
    const char* name;
    char letter;
  } kTypes[] = {{"char", 'C'},      {"character", 'C'}, {"numeric", 'N'}, {"logical", 'L'},
                {"codeblock", 'B'}, {"date", 'D'},      {"variant", 'U'}};
  for (const auto& type : kTypes)
    if (_stricmp(typeName.Str(), type.name) == 0) return type.letter;
  return 0;
}

}  // namespace

void AYaccClass::blankLine(int line) {
  if (line < 0) return;
  markLine(line, 255);
  program->lineMap[static_cast<size_t>(line)] = 255;
}

bool AYaccClass::reduceAnnotation(int production, tInstrVar*& node) {
  switch (production) {
    case 543: {  // @word: the head of a definition
      const int at = eleFromProd(0)->line();
      if (!yelk()) stopAt(at, kOutsideYelk);
      node = new tConst(LineAt(at), eConstText, NodeText(eleFromProd(1)->node).Str());
      discard(eleFromProd(1));
      staticDefinition = true;
      return true;
    }
    case 535: {  // @annotation Name ... @end
      tStackElement* head = eleFromProd(0);
      const int at = head->node ? head->node->line : head->line();
      if (!yelk()) stopAt(at, kOutsideYelk);
      if (_stricmp(NodeText(head->node).Str(), "annotation") != 0) {
        tString text;
        text.sprintf("\nError on Annotation definition%d\n", at);
        stopAt(at, text.Str());
      }
      blankLine(at);
      if (auto* properties = dynamic_cast<tStatList*>(eleFromProd(3)->node))
        for (int i = 0; i < properties->Count(); ++i) blankLine((*properties)[i]->line);
      annotationDefs.Add(new tAnnotation(eleFromProd(1)->take(), eleFromProd(3)->take(), nullptr, nullptr, nullptr,
                                         &detached));
      head->deleteInstr();
      return true;
    }
    case 538: {
      auto* list = new tStatList(LineAt(eleFromProd(0)->line()));
      list->Add(eleFromProd(0)->take());
      node = list;
      return true;
    }
    case 539:
      node = eleFromProd(0)->take();
      static_cast<tStatList*>(node)->Add(eleFromProd(1)->take());
      return true;
    case 540: {  // name AS type [DEFAULT value]
      tStackElement* name = eleFromProd(0);
      const tString typeName = NodeText(eleFromProd(2)->node);
      const char letter = PropertyType(typeName);
      if (!letter) stopHere((tString("Invalid property type '") + typeName + "' in annotation").Str());
      tInstrVar* fallback = eleFromProd(3)->node;
      if (fallback && letter != 'U' && fallback->currentLetter() != letter)
        stopHere("Type mismatch between property definition and default value\n");
      fallback = eleFromProd(3)->take();
      if (!fallback) {
        fallback = new tConst(LineAt(name->line()));
        fallback->ValueType(letter);
      }
      discard(eleFromProd(2));
      auto* property = new tCompare(LineAt(name->line()), 0);
      property->left = new tIdentifier(LineAt(name->line()), name->text(), false);
      property->right = fallback;
      node = property;
      return true;
    }
    default:
      return false;
  }
}

void AYaccClass::annotationUse(tStackElement* at, tStackElement* callElement) {
  const int line = at->line();
  if (!yelk()) stopAt(line, kOutsideYelk);
  std::vector<unsigned char>& map = program->lineMap;
  if (ownSource && line >= 0 && static_cast<size_t>(line) < map.size()) map[static_cast<size_t>(line)] = 255;

  auto* call = static_cast<tInterFunctionCall*>(callElement->take());
  tStatList* arguments = call->args;
  call->args = nullptr;
  tString errors;
  auto* annotation = new tAnnotation(new tIdentifier(LineAt(call->line), call->funcName), arguments, &annotationDefs,
                                     &errors, currentFunction, &detached);
  staticDefinition = false;
  for (int i = pendingCalls.Count() - 1; i >= 0; --i) {
    if (pendingCalls[i] == call) {
      pendingCalls.Remove(i);
      break;
    }
  }
  const int callLine = call->line;
  delete call;
  if (errors.Len() > 0) {
    detach(annotation);
    stopAt(callLine, errors.Str());
  }
  pendingAnnotations.Add(annotation);
}

tAnnotation* AYaccClass::parameterAnnotation(tStackElement* name, tStackElement* arguments) {
  tString errors;
  auto* annotation = new tAnnotation(new tIdentifier(LineAt(name->line()), name->text(), true), arguments->take(), &annotationDefs, &errors,
                                     currentFunction, &detached);
  if (errors.Len() > 0) {
    detach(annotation);
    stopAt(name->line(), errors.Str());
  }
  return annotation;
}

}  // namespace norelparse
