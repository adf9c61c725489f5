// The inline string and number built-ins: each computes its call in its own
// run and keeps the result as its value.
#pragma once

#include "vm/nodes/parmiv.h"

// A concrete inline call: its node type code, its lower-case name and its
// argument signature; Fold says whether a constant call is stored as its result.
template <int Code, class Base, bool Fold>
class tInlineCall : public Base {
 public:
  using Base::Base;
  using tInstrVar::operator=;
  int eType() override { return Code; }
  bool canOptimizeCompile() override { return Fold && this->canOptimize(); }
  // " name(" and the arguments on the node's line, then ")".
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The arguments pushed, then the calculator's operation of the function.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // The function's SQL form in the dialect; false where it has none or an
  // argument fails, and then nothing is appended.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tSubStrTwoParms : public tInlineCall<80, tTwoParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "substr"; }
  const char* parmType() override { return "CRNR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tSubStrThreeParms : public tInlineCall<81, tThreeParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "substr"; }
  const char* parmType() override { return "CRNRNR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tTrim : public tInlineCall<82, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "alltrim"; }
  const char* parmType() override { return "*R"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tRTrim : public tInlineCall<83, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "rtrim"; }
  const char* parmType() override { return "CR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tLTrim : public tInlineCall<84, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "ltrim"; }
  const char* parmType() override { return "CR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tLower : public tInlineCall<85, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "lower"; }
  const char* parmType() override { return "CR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tUpper : public tInlineCall<86, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "upper"; }
  const char* parmType() override { return "CR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tLen : public tInlineCall<87, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "len"; }
  const char* parmType() override { return "*R"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tRound : public tInlineCall<88, tTwoParmInstr, false> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "round"; }
  const char* parmType() override { return "NRNR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tVal : public tInlineCall<89, tOneParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "val"; }
  const char* parmType() override { return "CR"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// Keeps its result text and its picture mask between runs.
class tStrZero : public tInlineCall<90, tThreeParmInstr, true> {
 public:
  using tInlineCall::tInlineCall;
  const char* name() override { return "strzero"; }
  const char* parmType() override { return "*RNONO"; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  tString outBuf;
  tString maskBuf;
};
