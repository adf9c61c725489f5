// The records a compiler-driver run fills and hands on: the build report the
// linter reads back, and the repository-signing settings the build session
// receives whole.
#pragma once

#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "lib_base/tbinarybuffer.h"

// The outcome of one run. Every name is a source's upper-case name with its
// extension; every message line is that name, ':' and the text.
struct BuildReport {
  tString environment;
  // Only shown in the console report; always "linter.rpo".
  tString rpoName;
  tStringList sources;
  tStringList succeeded;
  tStringList failed;
  // One line per failed source, or a session error text.
  tStringList errorMessages;
  // The lines of "patch_errors.log"; nothing in the driver fills it.
  tStringList patchErrors;
  // One line per source that compiled with a message.
  tStringList warningMessages;
  // The pre-compile step's diagnostics; when not empty the compile lists
  // say nothing about the editor's text.
  tString qbpreMessage;
};

// Repository signing: an empty type means no signing.
struct SignConfig {
  // "CERT", "HSM" or "KEY".
  tString type;
  // "CERT": the certificate's path text; "KEY": the key file's bytes.
  tBinaryBuffer data;
  tString digest;
  tString module;
  tString slot;
  tString passphrase;
};
