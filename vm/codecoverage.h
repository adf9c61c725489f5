// The code-coverage collector: a debugger that never stops a program.
#pragma once

#include "vm/debugger.h"

// Placeholder: the collector that counts the visits of each source line per program replaces this class.
class tCodeCoverage : public tDebugger {};
