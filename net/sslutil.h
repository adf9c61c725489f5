// Small helpers the cryptography units share: the TLS library's error text,
// byte strings to the engine's strings and back, and the pass-phrase rule of
// every PEM reader.
#pragma once

#include <cstddef>
#include <string>

#include "lib_base/stringz.h"

// The text of the oldest error in the TLS library's queue of this thread,
// the queue then cleared. Empty when the queue holds none.
std::string SSLErrorText();

// A string holding exactly these bytes (NULs included); empty for 0 bytes.
tString BytesToString(const void* bytes, size_t length);

// The PEM pass-phrase callback that never prompts: it offers the text given
// as its user argument (at most `size` bytes) and 0 when there is none, so
// that an encrypted key read without a pass phrase fails instead of asking
// on the console.
int NoPromptPassword(char* buffer, int size, int rwflag, void* text);
