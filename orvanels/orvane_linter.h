// Lints the editor's text of one open document.
#pragma once

#include <string>
#include <vector>

#include "orvanels/text_document.h"

// Placeholder until the compiler driver is embedded: a lint is logged and
// finds nothing; the driver-backed lint replaces it.
struct OrvaneLinter {
  void callNorelC(std::string languageId, std::string path, const std::string& text,
                  std::vector<lsDiagnostic>& diagnostics);
};
