// The one place where a document's diagnostics become a
// "textDocument/publishDiagnostics" notification: the list is stored on the
// open working file, filtered by the settings' white and black lists and
// throttled to one notification per interval (an empty list, which clears
// the editor's markers, is never held back by the interval).
//
// Threads: `Init` runs once on the query-database thread (initialize) before
// any lint; `Publish` runs on the completion manager's lint threads
// ("comp-preload" and "diag-query"), which may call it at the same moment.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

struct DiagnosticsEngine {
  // Takes the interval and the file filter from the settings' "diagnostics";
  // `nextPublishMs` is left as it is.
  void Init();
  // Stores `diagnostics` on the open file of `path` (whatever follows), then
  // sends them unless publishing is off, the list is not empty and the
  // interval has not passed, or the filter rejects the path. What is not sent
  // is dropped, not kept for later. The interval is shared by every file.
  void Publish(WorkingFiles* workingFiles, std::string path, std::vector<lsDiagnostic> diagnostics);

  std::unique_ptr<GroupMatch> match;  // none until Init: every path passes
  int64_t nextPublishMs = 0;  // steady clock; earliest time for a non-empty list
  int frequencyMs = 0;        // negative: publishing is off

 private:
  // Two lint threads publish: the test of the interval and its new start are one step.
  std::mutex publishMutex_;
};
