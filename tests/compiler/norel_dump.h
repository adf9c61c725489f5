// A one-line text of a compiled tree, for comparing whole trees in tables:
// each node as its kind, optionally "@line", its value (name, text, number or
// logical) or operator byte, then its children in parentheses; a missing
// child is "-". Example: 34 =2(31 A, 16(31 B, 31 C)).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "vm/nodes/alias.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/codeblockref.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/function.h"
#include "vm/nodes/identifier.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norel_dump {

// Node families that this header does not know (the SQL layer's, whose
// tests link it) give their children and marks here: `known` is set when
// the node is theirs.
inline std::vector<tInstrVar*> (*extraChildren)(tInstrVar* node, bool& known) = nullptr;
inline std::string (*extraMark)(tInstrVar* node) = nullptr;

inline std::string Value(tInstrVar* node) {
  if (auto* call = dynamic_cast<tFunctionCall*>(node)) return call->funcName ? call->funcName : "";
  if (auto* call = dynamic_cast<tDirectFunctionCall*>(node))
    return call->function && call->function->name() ? call->function->name() : "";
  if (auto* alias = dynamic_cast<tConstSelectAlias*>(node)) return alias->names[2] ? alias->names[2] : "";
  const std::string name = node->name();
  if (!name.empty()) return name;
  switch (node->currentLetter()) {
    case 'C':
      return "'" + std::string(node->get_tString().Str()) + "'";
    case 'N': {
      char text[32];
      std::snprintf(text, sizeof text, "%g", node->get_vekdouble());
      return text;
    }
    case 'L':
      return node->get_vekdouble() != 0 ? ".T." : ".F.";
    default:
      return "";
  }
}

// The node's own mark besides its value: the comparison kind, the unary
// operator, the increment position, a call's value type.
inline std::string Mark(tInstrVar* node) {
  // A call's value type, when one is known (Yelk sources).
  if (dynamic_cast<tFunctionCall*>(node) || dynamic_cast<tDirectFunctionCall*>(node))
    return node->currentLetter() != 'U' ? std::string(":") + node->currentLetter() : "";
  if (extraMark) {
    std::string mark = extraMark(node);
    if (!mark.empty()) return mark;
  }
  if (auto* compare = dynamic_cast<tCompare*>(node)) return "=" + std::to_string(compare->kind);
  if (auto* unary = dynamic_cast<tUnary*>(node)) return "op" + std::to_string(unary->op);
  if (auto* incr = dynamic_cast<tIncr*>(node)) return incr->position ? "post" : "pre";
  if (auto* typed = dynamic_cast<tCreateTypedVarIdConst*>(node))
    return std::string(1, typed->typeLetter) + "/" + std::to_string(typed->contentType);
  if (auto* variable = dynamic_cast<tCreateVarAbs*>(node); variable && variable->typeLetter != 'U')
    return std::string(1, variable->typeLetter);
  if (auto* literal = dynamic_cast<tCodeBlockInstr*>(node)) {
    std::string out;
    for (int i = 0; literal->block && i < literal->block->Count(); ++i)
      out += (i ? "," : "|") + std::string((*literal->block)[i]->name.Str());
    return out;
  }
  if (auto* recover = dynamic_cast<tRecover*>(node)) return recover->varName ? recover->varName : "";
  if (auto* http = dynamic_cast<tHttpVarRefIdConst*>(node)) return "src" + std::to_string(http->kind);
  if (auto* macro = dynamic_cast<tIdentMacroLeft*>(node); macro && macro->aliasMode)
    return "m" + std::to_string(macro->aliasMode);
  return "";
}

inline std::vector<tInstrVar*> Children(tInstrVar* node) {
  if (extraChildren) {
    bool known = false;
    std::vector<tInstrVar*> out = extraChildren(node, known);
    if (known) return out;
  }
  if (auto* literal = dynamic_cast<tCodeBlockInstr*>(node)) {
    if (literal->block) return {literal->block->body};
    return {};
  }
  if (auto* loop = dynamic_cast<tForStmt*>(node)) return {loop->init, loop->limit, loop->step, loop->body};
  if (auto* handler = dynamic_cast<tCatch*>(node)) return {handler->variable, handler->body};
  if (auto* recover = dynamic_cast<tRecover*>(node)) return {recover->statements};
  if (auto* list = dynamic_cast<tStatList*>(node)) {
    std::vector<tInstrVar*> out;
    // A loop's condition, a sequence's RECOVER, a TRY's CATCH and FINALLY around the statements.
    if (auto* loop = dynamic_cast<tWhileStmt*>(node)) out.push_back(loop->condition);
    for (int i = 0; i < list->Count(); ++i) out.push_back((*list)[i]);
    if (auto* sequence = dynamic_cast<tBeginSequence*>(node)) out.push_back(sequence->recover);
    if (auto* guarded = dynamic_cast<tTryCatch*>(node)) {
      out.push_back(guarded->catchPart);
      out.push_back(guarded->finalPart);
    }
    return out;
  }
  if (auto* binary = dynamic_cast<tSum*>(node)) return {binary->left, binary->right};
  if (auto* unary = dynamic_cast<tUnary*>(node)) return {unary->operand};
  if (auto* incr = dynamic_cast<tIncr*>(node)) return {incr->operand};
  if (auto* assignment = dynamic_cast<tAssignBase*>(node)) return {assignment->target, assignment->value};
  if (auto* ret = dynamic_cast<tReturn*>(node)) {
    if (ret->value) return {ret->value};
    return {};
  }
  if (auto* create = dynamic_cast<tCreateVar*>(node)) return {create->nameNode};
  if (auto* element = dynamic_cast<tArrayElement*>(node)) return {element->arrayNode, element->indexList};
  if (auto* array = dynamic_cast<tCreateArray*>(node)) {
    if (array->elements) return {array->elements};
    return {};
  }
  if (auto* memvar = dynamic_cast<tMemVar*>(node)) return {memvar->inner};
  if (auto* reference = dynamic_cast<tReference*>(node)) return {reference->inner};
  if (auto* branch = dynamic_cast<tBaseIf*>(node)) return {branch->condition, branch->thenPart, branch->elsePart};
  if (auto* inlined = dynamic_cast<tOneParmInstr*>(node)) {
    std::vector<tInstrVar*> out;
    for (int i = 0; i < inlined->slotCount(); ++i) out.push_back(inlined->parms[i]);
    return out;
  }
  if (auto* call = dynamic_cast<tMethodCall*>(node)) return {call->objectNode, call->nameNode, call->args};
  if (auto* call = dynamic_cast<tFunctionCall*>(node)) return {call->nameNode, call->args};
  if (auto* call = dynamic_cast<tDirectFunctionCall*>(node)) return {call->args};
  if (auto* macro = dynamic_cast<tMacroExpr*>(node)) return {macro->expr};
  if (auto* pair = dynamic_cast<tCompMacroLeft*>(node)) return {pair->first, pair->second};
  if (auto* call = dynamic_cast<tMacroFunctionCall*>(node)) return {call->nameExpr, call->args};
  return {};
}

inline std::string Dump(tInstrVar* node, bool lines = false) {
  if (!node) return "-";
  std::string out = std::to_string(node->eType());
  if (lines) out += "@" + std::to_string(node->line);
  const std::string value = Value(node);
  if (!value.empty()) out += " " + value;
  const std::string mark = Mark(node);
  if (!mark.empty()) out += " " + mark;
  const std::vector<tInstrVar*> children = Children(node);
  if (!children.empty()) {
    out += "(";
    for (size_t i = 0; i < children.size(); ++i) {
      if (i) out += ", ";
      out += Dump(children[i], lines);
    }
    out += ")";
  }
  return out;
}

}  // namespace norel_dump
