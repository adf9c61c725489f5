// Code-block values: a handle on a compiled block shared with its copies,
// bound to the frame whose locals the block sees (its creation frame). A
// counted binding keeps that frame alive after its function returned; a weak
// one (a block stored in its own creation frame) does not.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/env/localenv.h"

class tCodeBlockRef;
class tPublicEnv;

class tCodeBlock : public tInstrVar {
 public:
  // An empty block value made in `creating` (weak there when it is a
  // local frame).
  explicit tCodeBlock(tLocalEnv* creating);
  // Releases the compiled block and the binding; a block still listed in a
  // frame is logged.
  ~tCodeBlock() override;
  tCodeBlock(const tCodeBlock&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  int eType() override { return 71; }
  void ForceSourceLine(unsigned l) override;
  int run(tLocalEnv*, tDebugger*) override { return 0; }
  void link(tProgramAbs*, tInterFunctionAbs*) override {}
  // The compiled block's source text on its line.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  // Shares the other's compiled block, creation frame and application; null
  // empties this block.
  tCodeBlock& operator=(tCodeBlock* other);
  // Takes over one count of a compiled block (a fresh block's own count).
  void setBody(tCodeBlockRef* compiled);
  // Runs the block (args: the block at 0, arguments from 1); the block
  // itself is returned and its own value is the result.
  tCodeBlock* eval(tLocalEnv* caller, tArray<tInstrVar>* args, tDebugger* debugger);
  // Binds to a local frame (counted unless weak there), or unbinds with
  // null; the released frame is parked with its application while other
  // holders keep it, else deleted. Another kind of frame is the assertion
  // "tCodeBlock::setCrEnv failed".
  void setCrEnv(tLocalEnv* frame);
  // Turns a counted binding into a weak one, keeping the frame.
  void derrefCrEnv();
  // Releases the compiled block (deleted with its last holder, breaking the
  // cycle of a block held only by weak copies in its frame's variables) and
  // the binding.
  void cbUnlink();
  bool Bound() const { return boundNode.object != nullptr; }

  // Runs the block with zero to five arguments (copied or shared by type into
  // a fresh argument list; element 0 holds the block); the result value
  // belongs to the block.
  tInstrVar* _eval();
  tInstrVar* _eval(tInstrVar* a1);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4);
  tInstrVar* _eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4, tInstrVar* a5);

  tCodeBlockRef* compiled = nullptr;  // one count of its reference count
  tLocalEnv* crEnv = nullptr;         // the creation frame
  tLocalEnv* creating;                // where this value was made
  tPublicEnv* app = nullptr;          // remembered for a block without frame
  unsigned char weak = 0;
  tRefNode<tCodeBlock> holderNode;  // in the creation frame's list of blocks holding it
  tRefNode<tCodeBlock> boundNode;   // in the creation frame's list of bound blocks

 private:
  void ReleaseFrame();
  void BreakSelfReferences();
  tInstrVar* evalWith(tInstrVar* const* args, int n);
};
