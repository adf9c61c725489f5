// Execution replay lines written by the running statements.
#pragma once

class tInstrVar;
class tLocalEnv;
class tString;

// Placeholder: the environment's replay recorder replaces these functions; here lines are collected in memory.

// True when the frame's application records replay lines.
bool ReplayActive(tLocalEnv* frame);
// "%s\r\n" with the variable record of the name node and the value.
void ReplayVariable(tLocalEnv* frame, tInstrVar* name, tInstrVar* value);
// "<RETURN> %s\r\n" with the value in the recorder's notation.
void ReplayReturn(tLocalEnv* frame, tInstrVar* value);
// The time stamp of a line about to run.
void ReplayTimeStamp(tLocalEnv* frame, int line);
// The lines written so far, and forgetting them.
const tString& ReplayLines();
void ClearReplayLines();

// Operators and increments: the record of a term that names a variable, as
// an assignment of its own value; a constant or an expression writes nothing.
void ReplayTerm(tLocalEnv* frame, tInstrVar* term);
