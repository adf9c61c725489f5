// The node reader's table and its load-time services.
#pragma once

class tCompare;
class tInstrVar;
class tInstrVarStream;
class tPublicEnv;
class tStreamable;

// Reads the record of a node whose header has been read; null when the
// code's class cannot be built in this program.
using tNodeReader = tStreamable* (*)(tInstrVarStream* stream, int code);

// One type code of the stored format: the class it denotes and its reader.
struct tNodeCode {
  int code;
  const char* className;
  tNodeReader read;
};

// The entry of a code, or none for an unassigned code.
const tNodeCode* FindNodeCode(int code);
// Every assigned code, in ascending order.
const tNodeCode* NodeCodes(int& count);

// A specialised comparison that takes over the comparison's operands, or
// none when no specialisation applies.
tCompare* compareOptimized(tPublicEnv* env, tCompare* comparison);

// The built-ins whose calls with constant arguments are folded at load
// (26 names, then a null entry).
extern const char* const pFnCanOptimize[27];

// Runs a node once in the environment's base frame (none without an
// environment): true when it ran, false when it raised a run-time error.
bool _RunOP(tInstrVar* node, tPublicEnv* env);
