// Code blocks: a value's handle on a compiled block, sharing the compiled
// body with its copies.
#pragma once

#include "vm/instrvar.h"
#include "vm/localenv.h"

class tPublicEnv;

// Placeholder: the statement-node subsystem's compiled code block replaces tCodeBlockBody and the body side of tCodeBlock.

// The compiled body that copies of a block share; counted by its users.
class tCodeBlockBody {
 public:
  virtual ~tCodeBlockBody() = default;
  // Runs with the argument array (element 0 the block itself) in the frame
  // and leaves the block's result in `result`.
  virtual void run(tLocalEnv* frame, tArray<tInstrVar>* args, tInstrVar& result) = 0;
  // The source text of a block compiled from text, else none.
  virtual const char* sourceText() { return nullptr; }

  int useCount = 0;
};

class tCodeBlock {
 public:
  // An empty block for a frame.
  explicit tCodeBlock(tLocalEnv* frame);
  ~tCodeBlock();
  tCodeBlock(const tCodeBlock&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Releases the current body and shares the other's body, creation frame
  // and application; null detaches.
  tCodeBlock& operator=(tCodeBlock* other);
  // Takes a use of a body (the block's own, e.g. a freshly compiled one).
  void setBody(tCodeBlockBody* body);
  // Runs the block with the arguments in the given frame (its own when
  // none); the result value belongs to the block.
  tInstrVar* eval(tLocalEnv* frame, tArray<tInstrVar>* args, tDebugger* debugger);
  // Detaches from the creation frame when it closes, keeping the
  // application; a bound block also leaves the frame's lists and drops its
  // reference (the frame is still in use: it is neither parked nor deleted).
  void derrefCrEnv();
  // Binds the block to the local frame that created it (kind 4, else the
  // assertion "tCodeBlock::setCrEnv failed"): one reference more and a place
  // in both code-block lists of the frame. Null unbinds: the block leaves
  // both lists and drops its reference; a frame with references left is
  // parked in its application's frame list, one with none is deleted.
  void setCrEnv(tLocalEnv* frame);
  bool Bound() const { return boundNode.object != nullptr; }
  // Drops the body (deleted with its last user).
  void cbUnlink();

  // Runs the block with zero to five arguments (copied or shared by type into
  // a fresh argument list; element 0 holds the block); the result value
  // belongs to the block.
  tInstrVar* _eval();
  tInstrVar* _eval(tInstrVar* a1);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4, tInstrVar* a5);

  tCodeBlockBody* body = nullptr;
  tLocalEnv* crEnv = nullptr;
  tPublicEnv* app = nullptr;
  tInstrVar result;
  tRefNode<tCodeBlock> holderNode;  // in the creation frame's list of blocks holding it
  tRefNode<tCodeBlock> boundNode;   // in the creation frame's list of bound blocks

 private:
  // Leaves the creation frame's lists and drops the reference.
  void Unbind();
  tInstrVar* evalWith(tInstrVar* const* args, int n);
};
