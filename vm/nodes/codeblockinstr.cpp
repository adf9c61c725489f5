// The code-block literal node: its value holds a block on the compiled
// block; each run binds that block to the frame whose locals it sees.
#include "vm/values/codeblock.h"
#include "vm/env/codeblockenv.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/env.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/nodes/saveload.h"
#include "vm/print/srcfile.h"

tCodeBlockInstr::tCodeBlockInstr(unsigned line_, tCodeBlockRef* compiled, tProgram* program) : tInstrVar(line_) {
  Hold(compiled, program);
}

tCodeBlockInstr::~tCodeBlockInstr() = default;

void tCodeBlockInstr::Hold(tCodeBlockRef* compiled, tProgram* program) {
  ValueType('B');
  block = compiled;
  if (tCodeBlock* value = get_tCodeBlock()) value->setBody(compiled);
  if (compiled && program) {
    compiled->program = program;
    program->codeBlocks.Add(compiled);
  }
}

void tCodeBlockRef::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInterFunctionAbs::save(stream);
  stream->WriteVEKString(tString(source ? source : ""));
}

void tCodeBlockInstr::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  if (!block) vmAssert(saveload::kFile, __LINE__, "Cannot store a node record: a required node is missing");
  tInstrVar::save(stream);
  block->save(stream);
}

void tCodeBlockInstr::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  tCodeBlockRef* compiled = stream->ReadNodeAs<tCodeBlockRef>();
  tInstrVar* current = stream->curProgram;
  Hold(compiled, current && current->eType() == 1 ? dynamic_cast<tProgram*>(current) : nullptr);
}

void tCodeBlockInstr::ForceSourceLine(unsigned l) {
  line = static_cast<int>(l);
  if (block) block->line = static_cast<int>(l);
}

void tCodeBlockInstr::reset() {
  if (tInstrVar* body = block ? block->Block(nullptr) : nullptr) body->reset();
}

void tCodeBlockInstr::newValue() {
  if (tInstrVar* body = block ? block->Block(nullptr) : nullptr) body->newValue();
}

void tCodeBlockInstr::deleteValue() {
  if (tInstrVar* body = block ? block->Block(nullptr) : nullptr) body->deleteValue();
}

int tCodeBlockInstr::run(tLocalEnv* frame, tDebugger*) {
  tCodeBlock* value = get_tCodeBlock();
  if (!value || !frame) return 0;
  // A literal written inside a block captures the frame the outer block
  // captured, not the outer block's own frame.
  tLocalEnv* target = frame->kind == 7 ? static_cast<tCodeBlockEnv*>(frame)->creation
                                       : (frame->app && frame->app->getCurrentEnv() ? frame->app->getCurrentEnv() : frame);
  value->setCrEnv(target);
  return 0;
}

bool tCodeBlockInstr::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!block) return true;
  if (block->line <= 0) block->line = line;
  return block->transNorel(frame, target);
}
