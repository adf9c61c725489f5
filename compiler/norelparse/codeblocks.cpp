// Code-block literals: the block node with its parameters, body, owner
// program and the source text the run time shows for it.
#include <algorithm>
#include <cstring>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/symtab.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"

namespace norelparse {
namespace {

char ParameterType(tInstrVar* name) {
  auto* typed = dynamic_cast<tIdentifierTyped*>(name);
  return typed ? typed->typeLetter : 'U';
}

}  // namespace

bool AYaccClass::reduceCodeBlock(int production, tInstrVar*& node) {
  if (production == 310) {
    ++codeBlockDepth;
    const SSLexLexeme* open = eleFromProd(0)->lexeme();
    codeBlockOpenings.push_back({open ? open->line : 0, open ? open->offset : 0});
    return true;
  }
  if (production < 311 || production > 314) return false;
  const bool withParameters = production == 311 || production == 313;
  tStackElement* parameters = withParameters ? eleFromProd(1) : nullptr;
  tStackElement* bar = eleFromProd(withParameters ? 2 : 1);
  tStackElement* body = eleFromProd(withParameters ? 3 : 2);
  const SSLexLexeme* close = eleFromProd(withParameters ? 4 : 3)->lexeme();
  const CodeBlockOpening opening = codeBlockOpenings.empty() ? CodeBlockOpening{} : codeBlockOpenings.back();

  // The text, when the block is on one line: from "{|" (or "{|" and the
  // second bar on) through "}".
  std::string text;
  if (close && sourceText) {
    if (withParameters && close->line == opening.line) {
      text.assign(sourceText + opening.offset, static_cast<size_t>(close->offset - opening.offset + 1));
    } else if (!withParameters && bar->lexeme() && bar->lexeme()->line == close->line) {
      text = "{|";
      text.append(sourceText + bar->lexeme()->offset, static_cast<size_t>(close->offset - bar->lexeme()->offset + 1));
    }
  }

  auto* block = new tCodeBlockRef;
  if (parameters)
    if (auto* names = dynamic_cast<tStatList*>(parameters->node))
      for (int i = 0; i < names->Count(); ++i)
        block->Add(new tParmDefDet(NodeText((*names)[i]).Str(), ParameterType((*names)[i]), nullptr));
  if (parameters) discard(parameters);
  block->setBody(body->take());
  tProgram* source = sourceProgram();
  block->source = (env ? env->symTab : GlobalSymTab()).getSymTabRef(text.c_str(), 0);
  // Placeholder: a block compiled by the macro compiler belongs to the running program, which the environment does not name yet.
  node = new tCodeBlockInstr(static_cast<unsigned>(std::max(eleFromProd(0)->line(), 0)), block,
                             source && source->eType() == 1 ? source : nullptr);

  --codeBlockDepth;
  if (!codeBlockOpenings.empty()) codeBlockOpenings.pop_back();
  return true;
}

}  // namespace norelparse
