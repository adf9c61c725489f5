// Lints the editor's text of one open document with the compiler driver
// that runs inside the process, and reads the driver's error and warning
// texts back as diagnostics.
//
// Threads: "comp-preload" and "diag-query" may lint at the same moment; a
// caller makes one OrvaneLinter per call.
#pragma once

#include <string>
#include <vector>

#include "orvanels/text_document.h"

class tNorelc;

struct OrvaneLinter {
  // Appends the diagnostics of `text`, the editor's current text of the
  // document at the absolute `path` opened as `languageId` ("norel" or
  // "4gl"). Nothing is linted while the linter setting is off or no include
  // folders are set (the user is told at every call), and include headers
  // (".CH") get nothing.
  void callNorelC(std::string languageId, std::string path, const std::string& text,
                  std::vector<lsDiagnostic>& diagnostics);

  tNorelc* norelc = nullptr;  // the driver of the call in progress
};

// Appends one diagnostic of `source` per line of `message` it recognises,
// up to the first empty line: a line number in parentheses names the whole
// line (none, or below 1, names the first), the first word after it is the
// severity ("warning" or else an error) and the rest the message.
void linterParseDiagnostic(const char* message, std::string source, std::vector<lsDiagnostic>& diagnostics);

// Removes the leading and trailing blanks of the C locale (space, tab, line
// feed, vertical tab, form feed, carriage return).
void trim(std::string& text);
