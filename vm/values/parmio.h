// One value record of a saved variable, as the jobs and RPC layer transfers it.
#pragma once

class TMemoryStream;
class tInstrVar;
class tLocalEnv;
class tNamedVar;

// Placeholder: the jobs, RPC and IPC layer's value records (writeParm/readParm) replace this file.
// Record: the type letter, then 'C' a zero-terminated text, 'N' a double,
// 'D' a date, 'L' one byte, 'F' the decimal's text, 'A' a 4-byte count and
// that many records; other letters (and objects) carry nothing and read
// back as nil. Arrays nest at most 128 deep; an array met again inside
// itself is written as nil.
void writeParm(tInstrVar& value, TMemoryStream& stream, unsigned char objects);
void readParm(TMemoryStream& stream, tNamedVar* var, unsigned char objects, tLocalEnv* frame);
