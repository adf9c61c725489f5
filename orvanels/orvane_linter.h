// Lints the editor's text of one open document.
#pragma once

#include <string>
#include <vector>

#include "orvanels/text_document.h"

// Placeholder until the compiler driver is embedded: a Norel document is
// preprocessed and compiled in an environment of its own, the way the
// repository build compiles one source; the first error becomes the only
// diagnostic. Other languages find nothing. Any thread may lint; each lint
// builds its own environment.
struct OrvaneLinter {
  void callNorelC(std::string languageId, std::string path, const std::string& text,
                  std::vector<lsDiagnostic>& diagnostics);
};

// The diagnostic of a compile error: its 1-based line and column (0: none)
// and its message.
lsDiagnostic CompileErrorDiagnostic(int line, int column, const std::string& message);
