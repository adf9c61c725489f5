// The diagnostics publisher, as far as the language-server core holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvanels/match.h"
#include "orvanels/text_document.h"

class WorkingFiles;

// "textDocument/publishDiagnostics": the diagnostics of one document.
struct Out_TextDocumentPublishDiagnostics : public lsOutMessage<Out_TextDocumentPublishDiagnostics> {
  struct Params {
    lsDocumentUri uri;
    std::vector<lsDiagnostic> diagnostics;
  };
  Params params;
};
REFLECT_STRUCT(Out_TextDocumentPublishDiagnostics::Params, uri, diagnostics)
void Reflect(Writer& visitor, Out_TextDocumentPublishDiagnostics& value);

// Stand-in until the project indexer brings the diagnostics engine; it
// already records and publishes what it is given.
struct DiagnosticsEngine {
  // Takes the publishing interval and the file filter from the configuration.
  void Init();
  // Records `diagnostics` on the open file of `path` and sends them to the
  // editor unless filtered out or too soon (an empty list always goes).
  void Publish(WorkingFiles* workingFiles, const std::string& path, std::vector<lsDiagnostic> diagnostics);

  std::unique_ptr<GroupMatch> match;
  int64_t nextPublish = 0;
  int frequencyMs = 0;  // negative: publishing is off
};
