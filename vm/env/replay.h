// Execution replay: the recording points the running nodes call. Each asks
// the environment's filter first and builds no text when the point is not
// recorded; the recorder itself (start, stop, record file) is the
// environment's (the replay block of vm/env/publicenv.h).
#pragma once

class tInstrVar;
class tLocalEnv;
class tPublicEnv;
class tString;

// True when the frame's application records the current point.
bool ReplayActive(tLocalEnv* frame);
// The value line of the target after it received the value (both the same
// node: the target alone). `evenEmpty` writes an empty line too, as the FOR
// step, the declarations and the array built-ins do.
void ReplayVariable(tLocalEnv* frame, tInstrVar* target, tInstrVar* value, bool evenEmpty = false);
// "<AADD>%s (%C) (%d) = %s\r\n": the array's name, type letter and frame
// kind, and the notation of the element added to it.
void ReplayArrayAdd(tLocalEnv* frame, tInstrVar* array, tInstrVar* element);
// "<RETURN> %s\r\n" with the value's notation.
void ReplayReturn(tLocalEnv* frame, tInstrVar* value);
// A step line for a statement about to run at `line` (the current source
// line when 0), stamped with the current source's repository date.
void ReplayTimeStamp(tLocalEnv* frame, int line);
// The statement list's step line: only inside a user function with a source
// and a line.
void ReplayStatement(tLocalEnv* frame, int line);
// Operators and increments: the value line of their left operand.
void ReplayTerm(tLocalEnv* frame, tInstrVar* term);
// A complete text (lines ending in CR LF) written as it is.
void ReplayWrite(tPublicEnv* app, const tString& text);
// "<OutScope>%s (%C) (%d)\r\n" for each variable of the frame, with `kind`.
void ReplayOutScope(tPublicEnv* app, tLocalEnv* frame, int kind);
// A call's entry (its "<Push>" line and the argument lines): written when
// the point is recorded, else the entry line alone waits in the pending
// text.
void ReplayCallEntry(tPublicEnv* app, const tString& entry, const tString& arguments);
// A call's exit: the "<Pop>" line, unless the entry `name` still waits
// (then that entry goes and nothing is written).
void ReplayCallExit(tPublicEnv* app, const char* name, const tString& exitLine);
