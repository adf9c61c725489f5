// The reductions: one fixed number per production of norel.y. Each builds
// the left-hand node from the right-hand elements, taking the nodes it uses
// out of them; the runtime frees whatever a reduction leaves behind.
//
// Productions whose nodes belong to parts of the language not built yet park
// their right-hand nodes among the detached nodes and yield none.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/norelparse/ayaccclass.h"
#include "vm/nodes/checktype.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "vm/builtins/ablfuncs.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/array.h"
#include "vm/nodes/blocks.h"
#include "vm/values/contenttype.h"
#include "vm/server/builtinreg.h"
#include "vm/nodes/funcall.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/operators.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

// Productions that yield the node of one of their right-hand symbols.
constexpr int kPassFirst[] = {123, 127, 134, 136, 138, 139, 163, 167, 178, 185, 209, 210, 214, 215, 216, 217, 218,
                              219, 220, 221, 222, 230, 247, 261, 269, 276, 292, 293, 303, 315, 332, 343, 362, 363,
                              427, 429, 451, 454, 473, 474, 488, 502, 503, 536};
constexpr int kPassSecond[] = {124, 125, 211, 242, 258, 259, 287, 373, 403, 541};
constexpr int kPassThird[] = {297, 305};

template <size_t N>
bool Listed(const int (&list)[N], int production) {
  return std::find(list, list + N, production) != list + N;
}

// Node kinds of expressions that have no effect as statements.
bool ValueOnly(int kind) {
  return (kind >= 16 && kind <= 27) || kind == 31 || kind == 33 || kind == 34 || kind == 60 || kind == 61 ||
         kind == 77 || (kind >= 80 && kind <= 90) || (kind >= 95 && kind <= 98) || kind == 121;
}

// An identifier of a token: the lexeme in upper case, one leading ":" removed.
tInstrVar* IdentifierOf(tStackElement* token) {
  return new tIdentifier(static_cast<unsigned>(std::max(token->line(), 0)), token->text(), true);
}

// An item of a list: an element that built nothing stands as an empty value.
tInstrVar* OrEmpty(tInstrVar* node) { return node ? node : new tInstrVar(0); }

tInstrVar* Constant(int line, int kind, const char* text) {
  return new tConst(static_cast<unsigned>(std::max(line, 0)), kind, text);
}

}  // namespace

tInstrVar* AYaccClass::reduceProduction(int production, int size) {
  tInstrVar* node = nullptr;
  if (Listed(kPassFirst, production)) return eleFromProd(0)->take();
  if (Listed(kPassSecond, production)) return eleFromProd(1)->take();
  if (Listed(kPassThird, production)) return eleFromProd(2)->take();
  try {
    if (reduceProgram(production, node) || reduceName(production, node) || reduceHeading(production, node) ||
        reduceDeclaration(production, node) || reduceOperand(production, node) ||
        reduceExpression(production, node) || reduceCallOrOperand(production, node) ||
        reduceObject(production, node) || reduceClass(production, node) ||
        reduceAnnotation(production, node) ||
        reduceControl(production, node) || reduceCodeBlock(production, node) || reduceSql(production, size, node))
      return node;
  } catch (...) {
    // A check that stops the compile after the node was built: the node is nobody's yet.
    delete node;
    throw;
  }
  for (int i = 0; i < size; ++i) detach(eleFromProd(i)->take());
  return nullptr;
}

bool AYaccClass::reduceProgram(int production, tInstrVar*& node) {
  switch (production) {
    case 1:
      return true;
    case 2:
      endOfProgram();
      return true;
    case 3: {
      tStackElement* statement = eleFromProd(0);
      auto* list = new tStatList(static_cast<unsigned>(std::max(statement->line(), 0)));
      const int depth = statement->depth;
      list->Add(statement->take());
      pushStatLst(list, depth);
      return true;
    }
    case 4: {
      tStackElement* statement = eleFromProd(1);
      if (statLists.empty()) pushStatLst(new tStatList(), 0);
      tStatList* list = statLists.back();
      if (statement->node) {
        if (list->line == 0) list->line = statement->node->line;
        statListDepths.back() = std::max(statListDepths.back(), statement->depth);
      }
      list->Add(statement->take());
      return true;
    }
    case 5:
      node = new tNoErrorStmt(eleFromProd(0)->line());
      return true;
    case 6:
    case 90:
      return true;
    case 7: {
      if (yelk()) {
        tString file(eleFromProd(2)->text()), own;
        if (tProgram* p = sourceProgram()) own = p->srcName;
        file.Upper();
        own.Upper();
        ownSource = own.Len() > 0 && strstr(file.Str(), own.Str()) != nullptr;
      }
      defineLine(eleFromProd(1), eleFromProd(2));
      sameLineNodes = 0;
      return true;
    }
    case 88: {
      const int depth = statListDepths.empty() ? 0 : statListDepths.back();
      tStatList* list = popStatLst();
      if (list && list->Count() == 1) {
        node = list->stats.Remove(0);
        delete list;
        forcedDepth_ = depth;
      } else {
        node = list;
        forcedDepth_ = depth + 1;
      }
      return true;
    }
    case 89:
      node = new tNil(0u, 0, "NULL");
      return true;
    case 137:
      node = expressionStatement(eleFromProd(0)->take(), eleFromProd(1));
      return true;
    case 140: {
      auto* assignment = new tAssign(eleFromProd(0)->take());
      assignment->line = assignment->target ? assignment->target->line : eleFromProd(1)->line();
      assignment->value = eleFromProd(2)->take();
      assignment->hasValue = 1;
      // Held as the result first: a check that stops the compile frees it.
      node = assignment;
      checkAssignment(assignment);
      node = expressionStatement(assignment, eleFromProd(3));
      return true;
    }
    case 267:
    case 268: {
      auto* ret = new tReturn(eleFromProd(0)->line());
      node = ret;
      if (production == 268) ret->value = eleFromProd(1)->take();
      program->missingReturn = 0;
      if (production == 268 && yelk() && currentFunction) {
        auto* function = dynamic_cast<tInterFunction*>(currentFunction);
        {
          // The declared type travels as a value of that letter.
          tInstrVar declared(0);
          declared.ValueType(function ? function->returnLetter : 'U');
          TheCheckType.checkType(12, this, nullptr, &declared, ret->value);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

tInstrVar* AYaccClass::expressionStatement(tInstrVar* statement, tStackElement* noError) {
  if (statement && ValueOnly(statement->eType())) {
    compilerWarning(1, statement->line, "");
    if (currentFunction) {
      detach(statement);
      return nullptr;
    }
    return statement;
  }
  if (!noError->node) return statement;
  if (strcmp(program->namespaceName.Str(), "ABL") == 0) {
    auto* guard = static_cast<tNoErrorStmt*>(noError->take());
    guard->setBlock(statement);
    return guard;
  }
  compilerWarning(1, noError->node->line, "NOERROR");
  noError->deleteInstr();
  return statement;
}

void AYaccClass::endOfProgram() {
  clearLastFunct();
  checkFunctionCall();
  checkCreateObject();
  renameFunctionDefWithNamespace();
}

bool AYaccClass::reduceName(int production, tInstrVar*& node) {
  const bool keyword = (production >= 10 && production <= 35 && production != 29) ||
                       (production >= 38 && production <= 41) || (production >= 44 && production <= 87) ||
                       production == 380;
  if (production == 8 || keyword) {
    node = IdentifierOf(eleFromProd(0));
    return true;
  }
  switch (production) {
    case 9:
      if (yelk()) stopAt(eleFromProd(0)->line(), "C9907 Invalid use of reserved word LOCAL");
      node = IdentifierOf(eleFromProd(0));
      compilerWarning(19, node->line, "LOCAL");
      return true;
    case 29:
      node = new tIdentifier(static_cast<unsigned>(eleFromProd(0)->line()), "replicate");
      return true;
    case 42: {
      node = eleFromProd(0)->take();
      const tString tail = NodeText(eleFromProd(2)->node);
      if (tail.Len() > 0) {
        tString text = NodeText(node);
        text.Concat(".");
        text.Concat(tail);
        SetNodeText(node, text);
      }
      discard(eleFromProd(2));
      return true;
    }
    case 43: {
      node = eleFromProd(0)->take();
      tString text = NodeText(node);
      text.Concat(eleFromProd(1)->text());
      SetNodeText(node, text);
      return true;
    }
    case 36: {
      // Prefix&x: a fixed prefix, then the macro.
      // The macro runs with the identifier's text as its prefix.
      auto* name = new tIdentMacroLeft(eleFromProd(1)->line());
      name->first = eleFromProd(1)->take();
      name->second = IdentifierOf(eleFromProd(0));
      node = name;
      return true;
    }
    case 37: {
      // &x.y: the macro of x, then the fixed suffix y.
      tStackElement* token = eleFromProd(0);
      const std::string text(token->text() + 1);
      const size_t dot = text.find('.');
      auto* name = new tIdentMacroRight(token->line());
      name->first = MacroOf(token->line(), text.substr(0, dot));
      name->second = new tIdentifier(static_cast<unsigned>(token->line()), text.substr(dot + 1, 255).c_str());
      node = name;
      return true;
    }
    case 223: {
      // &x: the variable named after "&" is used at run time.
      tStackElement* token = eleFromProd(0);
      node = MacroOf(token->line(), token->text() + 1);
      removecompilerWarning(tString(token->text() + 1));
      return true;
    }
    case 224: {
      auto* macro = new tMacroExpr(eleFromProd(0)->line());
      macro->expr = eleFromProd(1)->take();
      node = macro;
      return true;
    }
    case 225:
      node = MacroOfVariable(eleFromProd(0), ".");
      return true;
    case 226: {
      tInstrVar* macro = MacroOfVariable(eleFromProd(0), ".(");
      node = MacroCall(macro->line, macro, eleFromProd(1)->take());
      return true;
    }
    case 227: {
      auto* name = new tCompMacroLeft(std::max(eleFromProd(0)->line(), 0));
      name->first = eleFromProd(0)->take();
      name->second = eleFromProd(1)->take();
      node = name;
      return true;
    }
    case 228:
    case 229: {
      tInstrVar* macro;
      if (production == 228) {
        auto* expr = new tMacroExpr(eleFromProd(0)->line());
        expr->expr = eleFromProd(1)->take();
        macro = expr;
      } else {
        macro = MacroOfVariable(eleFromProd(0), ".");
      }
      tStackElement* operand = eleFromProd(production == 228 ? 3 : 1);
      const int kind = operand->node ? operand->node->eType() : 0;
      if (kind == 2 || kind == 93) {
        node = MacroCall(operand->line(), macro, operand->take());
      } else {
        auto* name = new tCompMacroRight(std::max(operand->line(), 0));
        name->first = macro;
        name->second = operand->take();
        node = name;
      }
      return true;
    }
    default:
      return false;
  }
}

tInstrVar* AYaccClass::MacroOf(int line, const std::string& variable) {
  auto* macro = new tMacro(line);
  macro->varName = GlobalSymTab().getSymTabRef(variable.c_str(), 1);
  macro->hash = static_cast<unsigned>(tVariableList::hashfunc(macro->varName));
  return macro;
}

tInstrVar* AYaccClass::MacroOfVariable(tStackElement* token, const char* end) {
  // &x. and &x.( : the variable between "&" and the end mark, read at run time.
  std::string variable(token->text() + 1);
  variable.resize(variable.size() - strlen(end));
  auto* ref = new tVarRefIdConst(GlobalSymTab().getSymTabRef(variable.c_str(), 1),
                                 static_cast<unsigned>(std::max(token->line(), 0)));
  auto* macro = new tMacroExpr(ref->line);
  macro->expr = ref;
  return macro;
}

tInstrVar* AYaccClass::MacroCall(int line, tInstrVar* macro, tInstrVar* arguments) {
  // A plain statement list as the only argument is the argument list itself.
  if (auto* list = dynamic_cast<tStatList*>(arguments); list && list->eType() == 93 && list->Count() > 0 &&
                                                         (*list)[0]->eType() == 2)
  {
    arguments = list->stats.Remove(0);
    delete list;
  }
  auto* call = new tMacroFunctionCall(std::max(line, 0));
  call->nameExpr = macro;
  call->args = arguments;
  return call;
}

bool AYaccClass::reduceHeading(int production, tInstrVar*& node) {
  switch (production) {
    case 91:
    case 92:
    case 93:
      staticDefinition = false;
      newFunction(eleFromProd(0), eleFromProd(2), eleFromProd(3), eleFromProd(production == 92 ? 7 : 6));
      if (production == 91 && yelk() && eleFromProd(4)->node && currentFunction) {
        const char letter = getDatatypeName(getVarType(NodeText(eleFromProd(4)->node).Str()));
        if (currentFunction->eType() == 68)
          TheCheckType.checkMethodImpl(this, currentFunction, letter);
        else if (auto* function = dynamic_cast<tInterFunction*>(currentFunction))
          function->returnLetter = letter;
      }
      return true;
    case 94: {
      staticDefinition = false;
      tStackElement* name = eleFromProd(1);
      tString coded("___");
      coded.Concat(NodeText(eleFromProd(5)->node));
      coded.Concat("____");
      coded.Concat(NodeText(name->node));
      SetNodeText(name->node, coded);
      discard(eleFromProd(5));
      newFunction(nullptr, name, eleFromProd(2), eleFromProd(7));
      if (yelk()) {
        const tString type = NodeText(eleFromProd(3)->node);
        TheCheckType.preChecking(this, type.Str(), false);
        const char letter = type.Len() > 0 ? TheCheckType.getValType(type.Str()) : 'U';
        if (currentFunction && currentFunction->eType() == 68) TheCheckType.checkMethodImpl(this, currentFunction, letter);
      }
      return true;
    }
    case 95:
    case 96: {
      tInstrVar* arguments = production == 95 ? eleFromProd(2)->take() : nullptr;
      node = new tInheritedCallDef(IdentifierOf(eleFromProd(0)), arguments);
      node->line = eleFromProd(0)->line();
      return true;
    }
    case 97:
      return true;
    case 98:
    case 99:
    case 100:
    case 101:
      staticDefinition = true;
      node = IdentifierOf(eleFromProd(0));
      return true;
    case 102:
      staticDefinition = true;
      return true;
    case 103:
    case 104:
    case 106: {
      const bool withList = production != 104;
      tStackElement* list = eleFromProd(withList ? 1 : 0);
      auto* parms = new tParmDef(static_cast<unsigned>(std::max(list->line(), 0)));
      if (auto* idents = dynamic_cast<tStatList*>(list->node))
        while (idents->Count() > 0) parms->stats.Add(idents->stats.Remove(0));
      if (production != 106 && parms->line > 0 && parms->line < static_cast<int>(program->lineMap.size()))
        program->lineMap[parms->line] = 255;
      // PARAMETERS belongs to the function being compiled, or to the implicit one made later.
      if (production == 106 && currentFunction) {
        adoptParameterAnnotations(currentFunction);
      } else if (production == 106) {
        while (parameterAnnotations.Count() > 0) implicitAnnotations.Add(parameterAnnotations.Remove(0));
      }
      node = parms;
      if (production == 103 && yelk()) TheCheckType.checkType(10, this, nullptr, parms);
      return true;
    }
    case 105:
      node = new tParmDef(0u);
      return true;
    case 107: {
      auto* list = new tIdentList(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)));
      list->stats.Add(OrEmpty(eleFromProd(0)->take()));
      node = list;
      return true;
    }
    case 108: {
      node = eleFromProd(0)->take();
      static_cast<tStatList*>(node)->stats.Add(OrEmpty(eleFromProd(2)->take()));
      return true;
    }
    case 109: {
      node = eleFromProd(0)->take();
      if (tInstrVar* type = eleFromProd(1)->node) {
        auto* typed = new tIdentifierTyped(static_cast<unsigned>(node->line), NodeText(node).Str(),
                                           DataTypeOf(NodeText(type)));
        delete node;
        node = typed;
      }
      return true;
    }
    case 110: {
      // @Name(args) parameter AS type: an annotation the definitions refuse stops the compile.
      tStackElement* name = eleFromProd(5);
      tAnnotation* annotation = parameterAnnotation(eleFromProd(1), eleFromProd(3));
      parameterAnnotations.Add(annotation);
      tInstrVar* type = eleFromProd(6)->node;
      node = new tIdentifierTyped(static_cast<unsigned>(std::max(name->line(), 0)), NodeText(name->node).Str(),
                                  type ? DataTypeOf(NodeText(type)) : 'U', annotation);
      discard(name);
      return true;
    }
    case 111:
      node = new tInstrVar(0);
      return true;
    default:
      return false;
  }
}

bool AYaccClass::reduceDeclaration(int production, tInstrVar*& node) {
  switch (production) {
    case 112: {
      const int L = eleFromProd(0)->line();
      auto* defs = new tPrivateDefs(static_cast<unsigned>(L));
      if (auto* list = dynamic_cast<tStatList*>(eleFromProd(1)->node))
        while (list->Count() > 0) defs->stats.Add(list->stats.Remove(0));
      node = defs;
      return true;
    }
    case 113:
      node = localDefs();
      return true;
    case 114:
      node = privateDefs();
      return true;
    case 115:
      node = publicDefs();
      return true;
    case 116:
      addStaticDef(eleFromProd(1));
      staticDefinition = false;
      return true;
    case 117:
      staticDefinition = true;
      return true;
    case 118: {
      auto* list = new tVarDefList(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)));
      list->stats.Add(OrEmpty(eleFromProd(0)->take()));
      node = list;
      return true;
    }
    case 119:
      node = eleFromProd(0)->take();
      static_cast<tStatList*>(node)->Add(eleFromProd(2)->take());
      return true;
    case 120:
      node = eleFromProd(0)->take();
      if (yelk() && eleFromProd(1)->node) node = typedInitialisation(node, NodeText(eleFromProd(1)->node));
      discard(eleFromProd(1));
      return true;
    case 121:
      node = arrayDeclaration(eleFromProd(0)->take());
      return true;
    case 122: {
      tStackElement* name = eleFromProd(0);
      if (tInstrVar* type = eleFromProd(1)->node) {
        const auto contentType = static_cast<unsigned char>(getVarType(NodeText(type).Str()));
        auto* create = new tCreateTypedVarIdConst(name->line());
        create->varName = GlobalSymTab().getSymTabRef(NodeText(name->node).Str(), 1);
        create->hash = static_cast<unsigned>(tVariableList::hashfunc(create->varName));
        create->contentType = contentType;
        // The stored form carries the descriptor's record whenever the type is
        // set, and reading it back always makes one: a node without one would
        // be read back out of step.
        create->descriptor = rContentTypeFactory::CreateContentFor(contentType);
        create->typeLetter = getDatatypeName(create->contentType);
        node = create;
        if (yelk()) TheCheckType.checkType(11, this, nullptr, create, type);
      } else if (name->node && name->node->eType() == 27) {
        auto* create = new tCreateVarIdConst(name->line());
        create->varName = GlobalSymTab().getSymTabRef(NodeText(name->node).Str(), 1);
        // The bucket the variable is filed under, as a loaded declaration computes it.
        create->hash = static_cast<unsigned>(tVariableList::hashfunc(create->varName));
        node = create;
      } else {
        auto* create = new tCreateVar(name->line());
        create->nameNode = name->take();
        node = create;
      }
      return true;
    }
    case 126:
      return true;
    case 128: {
      node = eleFromProd(0)->take();
      tInstrVar* value = eleFromProd(1)->take();
      if (node && node->eType() == 37) {
        auto* chain = static_cast<tAssignList*>(node);
        chain->value = value;
        if (yelk() && chain->Count() >= 2)
          if (auto* before = dynamic_cast<tAssign*>((*chain)[chain->Count() - 2]))
            TheCheckType.checkType(0, this, before, before->target, value);
      } else if (auto* assignment = dynamic_cast<tAssignBase*>(node)) {
        assignment->value = value;
        assignment->hasValue = 1;
        checkAssignment(assignment);
      } else {
        detach(value);
      }
      return true;
    }
    case 129:
    case 130:
    case 131:
    case 132:
    case 133: {
      tInstrVar* target = eleFromProd(0)->take();
      if (target && target->eType() == 25) {
        static const char* const kMessages[] = {"unsupported assign to constant at line ",
                                                "unsupported constant increment at line ",
                                                "unsupported constant decrement at line ",
                                                "unsupported constant assign at line ",
                                                "unsupported constant assign at line "};
        tString text;
        text.sprintf("\n%s%d\n", kMessages[production - 129], target->line);
        detach(target);
        stopHere(text.Str());
      }
      if (production == 129 && target && target->eType() == 50) compilerWarning(18, target->line, nullptr);
      tAssignBase* assignment;
      switch (production) {
        case 129: assignment = new tAssign(target); break;
        case 130: assignment = new tAssignSum(target); break;
        case 131: assignment = new tAssignSub(target); break;
        case 132: assignment = new tAssignMul(target); break;
        default: assignment = new tAssignDiv(target); break;
      }
      assignment->line = target ? target->line : eleFromProd(1)->line();
      node = assignment;
      return true;
    }
    case 135: {
      node = eleFromProd(0)->take();
      if (!node || node->eType() != 37) {
        auto* chain = new tAssignList(static_cast<unsigned>(node ? std::max(node->line, 0) : 0));
        chain->Add(node);
        node = chain;
      }
      auto* chain = static_cast<tStatList*>(node);
      chain->Add(eleFromProd(1)->take());
      if (yelk() && chain->Count() >= 2) {
        auto* before = dynamic_cast<tAssign*>((*chain)[chain->Count() - 2]);
        auto* last = dynamic_cast<tAssign*>((*chain)[chain->Count() - 1]);
        if (before && before->target && last && last->target)
          TheCheckType.checkType(0, this, last, before->target, last->target);
      }
      return true;
    }
    case 374:
      stackVarDefs();
      return true;
    case 375:
      stopHere("invalid stack var declaration. use STACKVAR <identifier>.");
    case 534:
      return true;
    default:
      return false;
  }
}

void AYaccClass::checkAssignment(tAssignBase* assignment) {
  if (yelk())
    TheCheckType.checkType(0, this, assignment, assignment->target, assignment->value);
  else
    checkDataType(assignment->target, assignment->value);
}

tInstrVar* AYaccClass::typedInitialisation(tInstrVar* node, const tString& typeName) {
  const char letter = DataTypeOf(typeName);
  auto* assignment = node && node->eType() == 36 ? static_cast<tAssign*>(node) : nullptr;
  auto* target = assignment ? dynamic_cast<tCreateVarAbs*>(assignment->target) : nullptr;
  if (target && (target->eType() == 31 || target->eType() == 96)) target->typeLetter = letter;
  // The assignment is checked before the decimal's creation joins it, so that
  // a check that stops the compile leaves the caller's node whole. (The
  // creation's own check reports nothing: it is of type F.)
  if (assignment) TheCheckType.checkType(0, this, assignment, assignment->target, assignment->value);
  if (letter == 'F' && target) {
    // A decimal needs its typed variable made before the value is assigned.
    auto* create = new tCreateTypedVarIdConst(static_cast<unsigned>(std::max(target->line, 0)));
    create->varName = GlobalSymTab().getSymTabRef(target->name(), 1);
    create->typeLetter = 'F';
    create->contentType = 5;
    TheCheckType.checkType(11, this, nullptr, create, nullptr);
    auto* list = new tVarDefList(static_cast<unsigned>(create->line));
    list->stats.Add(create);
    list->stats.Add(node);
    node = list;
  }
  return node;
}

tInstrVar* AYaccClass::arrayDeclaration(tInstrVar* element) {
  // LOCAL a[2, 3] is LOCAL a := ARRAY(2, 3).
  auto* array = dynamic_cast<tArrayElement*>(element);
  if (!array) return element;
  auto* assignment = new tAssign(array->arrayNode);
  assignment->line = element->line;
  assignment->value = builtinCall(element->line, "ARRAY", static_cast<tStatList*>(array->indexList));
  assignment->hasValue = 1;
  array->arrayNode = nullptr;
  array->indexList = nullptr;
  delete element;
  return assignment;
}

tInstrVar* AYaccClass::builtinCall(int line, const char* name, tStatList* args) {
  const auto at = static_cast<unsigned>(std::max(line, 0));
  tFunction* builtin = env ? env->baseFrame.func(name, 10, 0, 1) : nullptr;
  if (!builtin && glbIntFuncLst) builtin = glbIntFuncLst->Find(name);
  if (builtin) return new tDirectFunctionCall(at, builtin, args);
  return new tFunctionCall(at, new tIdentifier(at, name), args, nullptr);
}

bool AYaccClass::reduceOperand(int production, tInstrVar*& node) {
  switch (production) {
    case 213: {
      tStackElement* name = eleFromProd(0);
      const int kind = name->node ? name->node->eType() : 0;
      if (kind == 27) {
        node = newVarRefIdConst(name);
      } else if (kind >= 52 && kind <= 58) {
        node = name->take();
      } else if (name->node) {
        auto* ref = new tVarRef(name->line());
        ref->nameNode = name->take();
        node = ref;
      }
      return true;
    }
    case 197:
      node = selAlias();
      return true;
    case 231:
      node = new tConst(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)), eConstNumber,
                        eleFromProd(0)->text(), eleFromProd(1)->text());
      return true;
    case 232:
    case 233:
      node = Constant(eleFromProd(0)->line(), eConstNumber, eleFromProd(0)->text());
      return true;
    case 234:
      node = Constant(eleFromProd(0)->line(), eConstText, eleFromProd(0)->text());
      return true;
    case 235:
      node = Constant(eleFromProd(0)->line(), eConstText, "");
      return true;
    case 238:
    case 239:
      node = Constant(eleFromProd(0)->line(), eConstLogical, production == 238 ? "T" : "F");
      return true;
    case 240:
      node = new tNil(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)), 0, "NULL");
      return true;
    case 274: {
      auto* list = new tParmList(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)));
      list->stats.Add(OrEmpty(eleFromProd(0)->take()));
      if (yelk()) list->ValueType(getDatatype(list->stats[0]));
      node = list;
      return true;
    }
    case 275: {
      node = eleFromProd(0)->take();
      tInstrVar* last = OrEmpty(eleFromProd(2)->take());
      static_cast<tStatList*>(node)->stats.Add(last);
      // A list's value is its last item's.
      if (yelk()) node->ValueType(getDatatype(last));
      return true;
    }
    case 277:
      node = new tInstrVar(0);
      return true;
    default:
      return false;
  }
}

namespace {

unsigned LineOf(tStackElement* element) { return static_cast<unsigned>(std::max(element->line(), 0)); }

tInstrVar* Unary(tStackElement* token, char op) {
  auto* unary = new tUnary(LineOf(token));
  unary->op = op;
  return unary;
}

}  // namespace

bool AYaccClass::reduceExpression(int production, tInstrVar*& node) {
  switch (production) {
    case 165:
    case 166: {
      tInstrVar* left = eleFromProd(0)->take();
      tInstrVar* right = eleFromProd(2)->take();
      const unsigned line = LineOf(eleFromProd(1));
      if (production == 165)
        node = new tOr(line, left, right);
      else
        node = new tAnd(line, left, right);
      if (yelk()) TheCheckType.checkType(4, this, node, left, right);
      return true;
    }
    case 168:
    case 180:
    case 186: {
      // The operator node of s2 takes s1 and s3 as its terms.
      node = eleFromProd(1)->take();
      auto* binary = static_cast<tSum*>(node);
      binary->left = eleFromProd(0)->take();
      binary->right = eleFromProd(2)->take();
      const int operation = production == 168 ? 6 : production == 180 ? 1 : 2;
      if (yelk())
        operation == 6 ? TheCheckType.checkType(6, this, node, getDatatype(binary->left), getDatatype(binary->right))
                     : TheCheckType.checkType(operation, this, node, binary->left, binary->right);
      else
        checkDataType(binary->left, binary->right, production == 168 ? nullptr : &node);
      return true;
    }
    case 169:
    case 179: {
      node = eleFromProd(0)->take();
      static_cast<tUnary*>(node)->operand = eleFromProd(1)->take();
      if (yelk()) TheCheckType.checkType(5, this, node, static_cast<tUnary*>(node)->operand);
      return true;
    }
    case 187: {
      // a * -b: the sign takes only the next operand.
      auto* sign = static_cast<tUnary*>(eleFromProd(2)->take());
      sign->operand = eleFromProd(3)->take();
      node = eleFromProd(1)->take();
      auto* binary = static_cast<tSum*>(node);
      binary->left = eleFromProd(0)->take();
      binary->right = sign;
      if (yelk()) {
        TheCheckType.checkType(5, this, sign, sign->operand);
        TheCheckType.checkType(2, this, node, binary->left, binary->right);
      } else {
        checkDataType(binary->left, binary->right, &node);
      }
      return true;
    }
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176: {
      static const char kKinds[] = {0, 1, 6, 2, 3, 4, 5};
      node = new tCompare(LineOf(eleFromProd(0)), kKinds[production - 170]);
      return true;
    }
    case 177:
      node = new tInStr(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 181:
      node = new tSum(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 182:
      node = new tSub(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 183:
    case 184:
      node = Unary(eleFromProd(0), production == 183 ? 0 : 1);
      return true;
    case 188:
      node = new tMult(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 189:
      node = new tDiv(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 190:
      node = new tMod(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 191:
      node = new tLeftShift(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 192:
      node = new tRightShift(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 193:
      node = new tPow(LineOf(eleFromProd(0)), nullptr, nullptr);
      return true;
    case 263:
    case 264:
    case 265:
    case 266: {
      const bool prefix = production == 263 || production == 265;
      tInstrVar* operand = eleFromProd(prefix ? 1 : 0)->take();
      if (IsConstNode(operand)) {
        tString text;
        text.sprintf("\n%s%d\n",
                     production <= 264 ? "unsupported increment constant at line "
                                       : " unsupported decrement constant at line ",
                     operand->line);
        detach(operand);
        stopHere(text.Str());
      }
      tIncr* step = production <= 264 ? new tIncr(operand ? operand->line : 0) : new tDecr(operand ? operand->line : 0);
      step->operand = operand;
      step->position = prefix ? 0 : 1;
      node = step;
      if (yelk()) TheCheckType.checkType(7, this, step, operand);
      return true;
    }
    case 272:
    case 273:
      node = Unary(eleFromProd(0), 2);
      return true;
    default:
      return false;
  }
}

char AYaccClass::getDatatype(tInstrVar* node) {
  if (node && node->eType() == 16 && !yelk()) {
    // Outside Yelk a sum has the type of its leftmost term. Walk the chain
    // once and remember the answer on every sum passed, so that a long
    // "a + b + c ..." costs one step per new term instead of the whole chain.
    std::vector<tSum*> passed;
    char letter = 0;
    while (node && node->eType() == 16) {
      auto* sum = static_cast<tSum*>(node);
      if (sum->leftmostLetter) {
        letter = sum->leftmostLetter;
        break;
      }
      passed.push_back(sum);
      node = sum->left;
    }
    if (!letter) letter = getDatatype(node);
    for (tSum* sum : passed) sum->leftmostLetter = letter;
    return letter;
  }
  while (node) {
    if (auto* ref = dynamic_cast<tVarRefIdConst*>(node)) return ref->typeLetter;
    if (auto* reference = dynamic_cast<tReference*>(node); reference && yelk() && reference->inner) {
      node = reference->inner;
      continue;
    }
    if (auto* typed = dynamic_cast<tCreateTypedVarIdConst*>(node); typed && yelk()) return typed->typeLetter;
    const char letter = node->currentLetter();
    return letter ? letter : 'U';
  }
  return 'U';
}

void AYaccClass::checkDataType(tInstrVar* left, tInstrVar* right, tInstrVar** result) {
  const char l = getDatatype(left), r = getDatatype(right);
  if (r == 'N' && right && right->eType() == 121 && (l == 'E' || l == 'I')) return;
  const bool compatible =
      l == r || l == 'U' || r == 'U' || (l == 'D' && r == 'N') || (l == 'N' && r == 'D');
  const int line = left ? left->line : 0;
  if (!compatible) {
    tString text;
    text.sprintf("%c and %c", l, r);
    compilerWarning(15, line, text.Str());
    return;
  }
  if (!result || !*result) return;
  const int kind = (*result)->eType();
  if (kind < 16 || kind > 19) return;
  if (!static_cast<tSum*>(*result)->setDatatype(l, r)) {
    tString text;
    text.sprintf("C9909 %s %c and %c at line %d", vekTr("Operation not supported between types").Str(), l, r, line);
    stopHere(text.Str());
  }
}

}  // namespace norelparse
