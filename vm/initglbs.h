// Process-wide engine initialisation.
#pragma once

class tSymTab;
// The process-wide symbol table; null until InitGlbs makes it.
extern tSymTab* symTab;

// Placeholder: the server initialisation that registers the built-in families, globals and named locks replaces it.
// Creates the thread registry (glbThreadList) and the rendezvous list
// (glbIPCList), which engine threads rely on while they run; destruction
// stops every registered thread, then deletes both.
class InitGlbs {
 public:
  InitGlbs();
  ~InitGlbs();
  InitGlbs(const InitGlbs&) = delete;
  InitGlbs& operator=(const InitGlbs&) = delete;
};
