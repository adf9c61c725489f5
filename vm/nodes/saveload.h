// Shared items of the node records (the record conventions).
//
// Every record starts with the node header (written by the first record of
// its class chain) and then writes its fields in one fixed order; the load
// reads them in the same order. Items:
//   byte     1    signed 8-bit (a count in a byte is at most 127)
//   flag     1    "T" or "F"
//   u16      2    unsigned 16-bit
//   i32/u32  4
//   double   8    IEEE 754 binary64
//   date     8    day number rounded to binary64
//   text     n+1  zero-terminated
//   symbol   n+1  a text, interned on reading
//   node          the child's complete record
//   optional node a flag, then the node when "T"
// Each save opens one save scope and each load one load scope.
#pragma once

#include <initializer_list>

#include "vm/values/instrvar.h"
#include "vm/nodes/ivstream.h"

namespace saveload {

inline constexpr char kFile[] = "saveload";

// The record of a child that must be there; a missing one is refused.
void SaveNode(tInstrVar* node, tInstrVarStream* stream);
void SaveOptional(tInstrVar* node, tInstrVarStream* stream);
tInstrVar* LoadOptional(tInstrVarStream* stream);
// Parts written as all their presence flags first, then the present nodes.
void SaveFlagged(std::initializer_list<tInstrVar*> parts, tInstrVarStream* stream);
void LoadFlagged(std::initializer_list<tInstrVar**> parts, tInstrVarStream* stream);
// Refuses to write a count the format cannot read back: "Cannot store <n>
// <what>: at most <max> fit in a compiled object".
void CheckCount(long long count, long long max, const char* what);
// A count read from the data that the bytes left cannot hold (each item
// takes at least `itemBytes`) is refused with the reader's shortage message.
void CheckReadCount(tInstrVarStream* stream, long long count, unsigned itemBytes, const char* message);

}  // namespace saveload
