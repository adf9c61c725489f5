// The control-flow reductions: loops, conditionals and CASE chains, BEGIN
// SEQUENCE, TRY, THROW and BREAK.
#include <algorithm>

#include "compiler/norelparse/ayaccclass.h"
#include "vm/nodes/checktype.h"
#include "compiler/norelparse/nodetext.h"
#include "lib_base/vektr.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"

namespace norelparse {
namespace {

unsigned LineOf(tStackElement* element) { return static_cast<unsigned>(std::max(element->line(), 0)); }

}  // namespace

void TakeBlock(tStatList* list, tInstrVar* block) {
  auto* plain = dynamic_cast<tStatList*>(block);
  if (plain && plain->eType() == 2) {
    while (plain->Count() > 0) list->stats.Add(plain->stats.Remove(0));
    delete plain;
  } else if (block) {
    list->stats.Add(block);
  }
}

// Links `next` as the false branch of the last clause of the chain that
// starts at `first`; the chain's first clause is answered.
tInstrVar* AddFalseBlock(tInstrVar* first, tInstrVar* next) {
  auto* clause = dynamic_cast<tBaseIf*>(first);
  if (!clause) return first;
  while (auto* following = dynamic_cast<tBaseIf*>(clause->elsePart)) clause = following;
  clause->elsePart = next;
  return first;
}

bool AYaccClass::reduceControl(int production, tInstrVar*& node) {
  switch (production) {
    case 278: {
      auto* loop = new tWhileStmt(LineOf(eleFromProd(0)));
      loop->condition = eleFromProd(1)->take();
      TakeBlock(loop, eleFromProd(3)->take());
      loop->doStackLink();
      node = loop;
      if (yelk()) TheCheckType.checkType(8, this, nullptr, loop->condition);
      return true;
    }
    case 279:
    case 280:
    case 288:
    case 289:
    case 291:
    case 296:
    case 298:
    case 299:
    case 302:
    case 306:
    case 307:
    case 308:
    case 309:
    case 317:
    case 320:
    case 321:
    case 325:
      return true;
    case 281:
      node = new tExit(LineOf(eleFromProd(0)));
      return true;
    case 282:
      node = new tLoop(LineOf(eleFromProd(0)));
      return true;
    case 283: {
      auto* loop = new tForStmt(LineOf(eleFromProd(0)));
      loop->init = eleFromProd(1)->take();
      loop->limit = eleFromProd(3)->take();
      loop->step = eleFromProd(4)->take();
      loop->body = eleFromProd(6)->take();
      node = loop;
      if (auto* start = dynamic_cast<tAssign*>(loop->init)) {
        const int kind = start->target ? start->target->eType() : 0;
        if (kind != 96 && (kind != 77 || yelk())) compilerWarning(4, start->line, nullptr);
        if (yelk()) {
          TheCheckType.checkTypeGroup(this, start->target, "INU", start->line);
          TheCheckType.checkTypeGroup(this, start->value, "INU", start->line);
          TheCheckType.checkTypeGroup(this, loop->limit, "INU", start->line);
          if (eleFromProd(4)->line() > 0) TheCheckType.checkTypeGroup(this, loop->step, "INU", start->line);
        }
      }
      return true;
    }
    case 284:
    case 285: {
      auto* start = new tAssign(eleFromProd(0)->take());
      start->line = start->target ? start->target->line : eleFromProd(1)->line();
      start->value = eleFromProd(2)->take();
      start->hasValue = 1;
      node = start;
      checkAssignment(start);
      return true;
    }
    case 286:
      node = new tConst(0u, eConstNumber, "1.0");
      return true;
    case 290: {
      auto* branch = new tIfStmt(LineOf(eleFromProd(0)));
      branch->condition = eleFromProd(1)->take();
      branch->thenPart = eleFromProd(3)->take();
      tInstrVar* chain = eleFromProd(4)->take();
      tInstrVar* otherwise = eleFromProd(5)->take();
      if (chain) {
        branch->elsePart = otherwise ? AddFalseBlock(chain, otherwise) : chain;
      } else {
        branch->elsePart = otherwise;
      }
      node = branch;
      if (yelk()) TheCheckType.checkType(8, this, nullptr, branch->condition);
      return true;
    }
    case 294:
      node = AddFalseBlock(eleFromProd(0)->take(), eleFromProd(1)->take());
      return true;
    case 295:
    case 301: {
      tBaseIf* clause = production == 295 ? static_cast<tBaseIf*>(new tElseIfStmt(LineOf(eleFromProd(0))))
                                          : new tCaseStmt(LineOf(eleFromProd(0)));
      clause->condition = eleFromProd(1)->take();
      clause->thenPart = eleFromProd(3)->take();
      node = clause;
      return true;
    }
    case 300: {
      node = eleFromProd(3)->take();
      tInstrVar* otherwise = eleFromProd(4)->take();
      if (node)
        AddFalseBlock(node, otherwise);
      else
        node = otherwise;
      return true;
    }
    case 304: {
      node = eleFromProd(0)->take();
      tInstrVar* next = eleFromProd(1)->take();
      if (node)
        AddFalseBlock(node, next);
      else
        node = next;
      return true;
    }
    case 316: {
      auto* sequence = new tBeginSequence(LineOf(eleFromProd(0)));
      TakeBlock(sequence, eleFromProd(3)->take());
      sequence->recover = static_cast<tRecover*>(eleFromProd(4)->take());
      node = sequence;
      return true;
    }
    case 318:
    case 319: {
      auto* recover = new tRecover(LineOf(eleFromProd(0)));
      if (production == 318) {
        recover->varName = GlobalSymTab().getSymTabRef(NodeText(eleFromProd(2)->node).Str(), 1);
        discard(eleFromProd(2));
        recover->statements = eleFromProd(4)->take();
      } else {
        recover->statements = eleFromProd(2)->take();
      }
      node = recover;
      return true;
    }
    case 322: {
      if (!yelk()) stopTryOutsideYelk(eleFromProd(0)->line());
      auto* handler = new tCatch(LineOf(eleFromProd(3)));
      handler->varName = GlobalSymTab().getSymTabRef(NodeText(eleFromProd(4)->node).Str(), 1);
      handler->variable = eleFromProd(4)->take();
      handler->body = eleFromProd(6)->take();
      auto* guarded = new tTryCatch(LineOf(eleFromProd(0)));
      TakeBlock(guarded, eleFromProd(2)->take());
      guarded->catchPart = handler;
      guarded->finalPart = eleFromProd(7)->take();
      node = guarded;
      return true;
    }
    case 324:
      if (!yelk()) stopTryOutsideYelk(eleFromProd(0)->line());
      node = eleFromProd(1)->take();
      return true;
    case 323: {
      auto* thrown = new tNorelThrow(LineOf(eleFromProd(0)));
      thrown->value = eleFromProd(1)->take();
      node = thrown;
      return true;
    }
    case 326:
    case 327: {
      auto* leave = new tBreak(LineOf(eleFromProd(0)));
      if (production == 327) leave->value = eleFromProd(2)->take();
      node = leave;
      return true;
    }
    default:
      return false;
  }
}

void AYaccClass::stopTryOutsideYelk(int line) {
  tString text("C9907 ");
  text.Concat(vekTr("Invalid use of Try..Catch section in NOREL source file. Used YELK instead.").Str());
  stopAt(line, text.Str());
}

}  // namespace norelparse
