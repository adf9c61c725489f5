// Where the node reader crosses into the 4GL engine: calls between the two
// languages are wrapped in a node that switches environments. The 4GL engine
// registers the bridge; without one such calls stay as they were read.
#pragma once

class tInstrVar;
class tInterFunctionCall;

// Placeholder: the 4GL runtime kernel implements this bridge (tSwapEnv, t4GLInterFunctionCall) and registers it.
class tLanguageBridge {
 public:
  virtual ~tLanguageBridge() = default;
  // A node that runs `target` (taken over) in the other language's
  // environment; `switchFlag` as the call's name asks.
  virtual tInstrVar* MakeSwapEnv(int line, tInstrVar* target, unsigned char switchFlag) = 0;
  // A 4GL call made from a call of this language, taking over its argument
  // list and name reference.
  virtual tInstrVar* Make4GLCall(tInterFunctionCall& call) = 0;
};

extern tLanguageBridge* glbLanguageBridge;
