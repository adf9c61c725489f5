// A one-line text of a compiled tree, for comparing whole trees in tables:
// each node as its kind, optionally "@line", its value (name, text, number or
// logical) or operator byte, then its children in parentheses; a missing
// child is "-". Example: 34 =2(31 A, 16(31 B, 31 C)).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "vm/assign.h"
#include "vm/blocks.h"
#include "vm/identifier.h"
#include "vm/instrvar.h"
#include "vm/macroiv.h"
#include "vm/operators.h"
#include "vm/statlist.h"
#include "vm/vars.h"

namespace norel_dump {

inline std::string Value(tInstrVar* node) {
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
// operator, the increment position.
inline std::string Mark(tInstrVar* node) {
  if (auto* compare = dynamic_cast<tCompare*>(node)) return "=" + std::to_string(compare->kind);
  if (auto* unary = dynamic_cast<tUnary*>(node)) return "op" + std::to_string(unary->op);
  if (auto* incr = dynamic_cast<tIncr*>(node)) return incr->position ? "post" : "pre";
  return "";
}

inline std::vector<tInstrVar*> Children(tInstrVar* node) {
  if (auto* list = dynamic_cast<tStatList*>(node)) {
    std::vector<tInstrVar*> out;
    for (int i = 0; i < list->Count(); ++i) out.push_back((*list)[i]);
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
