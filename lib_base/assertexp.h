// Assertions and fatal stops. DoAssert is the engine's one way to abandon an
// operation on a broken invariant: it logs a fatal line (unless quiet) and
// throws a heap-allocated tAssertException*, which the catcher deletes. It
// never stops the process by itself.
#pragma once

class tString;

class tAssertException {
 public:
  // Copies both texts (when non-null); the arguments are DoAssert's.
  tAssertException(const char* file, unsigned line, const char* message, unsigned char quiet);
  virtual ~tAssertException();
  tAssertException(const tAssertException&) = delete;
  tAssertException& operator=(const tAssertException&) = delete;

  char* file;     // owned copy, or null
  char* message;  // owned copy, or null
  unsigned line;
  unsigned char quiet;
};

// When set, DoAssert adds the calling thread's stack trace to its log output.
extern bool lGlbHaltStack;

// Logs "<date time>[Thread <id>] [THROW] <message> at file <file> line <line>"
// as a fatal line (nothing when quiet) and throws tAssertException*.
[[noreturn]] void DoAssert(const char* file, unsigned line, const char* message, unsigned char quiet = 0);
// DoAssert with the translated "Memory Allocation Failure ( <size> bytes )".
[[noreturn]] void DoAssertAllocFailure(const char* file, unsigned line, unsigned long size);

// Reports misuse (a write to a constant string) with a stack trace, and returns.
void _strfatal(const char* message, const char* file, int line);

// Raises SIGSEGV in this process, after a fatal inconsistency has been logged.
[[noreturn]] void vekThrowException();

// The calling thread's stack trace, one "  [i] module : function+offset" line per frame.
tString GetStackTraceCpp();

// Process terminate handler: logs, prints the stack, aborts.
[[noreturn]] void TerminateHalvor();
