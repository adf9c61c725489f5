// File-name normalisation and the engine's absolute-path test.
#pragma once

class tString;

// Every '\' becomes '/'. With lower set: the ASCII letters are lowered when
// the host says file names are not case-sensitive, and the 24 accented
// Windows-1252 capitals are lowered always.
void adjFileName(tString& name, unsigned char lower);
// Upper-cases (ASCII) when asked, then every '/' becomes '\'.
void adjFileName2Win(tString& name, unsigned char upper);
// True for a drive path ("x:...") or a device name LPT1-4 / COM1-4; a
// path beginning with '/' is not recognised by this test.
bool IsFullPath(const char* path);
// Appends the running executable's directory (no trailing '/'); on failure
// out becomes empty and a warning is logged.
void getBinPath(tString* out);
