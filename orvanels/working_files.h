// The documents the editor has open, kept in memory, and the mapping of
// positions between the text the index was built from and the editor's
// current text.
//
// Threads: WorkingFiles' own operations take its mutex and may be called from
// any thread. A WorkingFile's conversions and buffer queries take no lock:
// they work on a file a caller obtained and must not run beside a change of
// that file (use DoActionOnFile to hold the lock around them).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/lsp.h"
#include "orvanels/text_document.h"

struct WorkingFile {
  int version = 0;
  AbsolutePath filename;
  std::string languageId;  // as first opened; never changed
  std::string bufferContent;
  std::vector<std::string> indexLines;   // the text the index was built from
  std::vector<std::string> bufferLines;  // bufferContent split into lines
  // Per line, the matching line on the other side or -1. Empty until a
  // position is converted; emptied by every change of either text.
  std::vector<int> indexToBuffer;
  std::vector<int> bufferToIndex;
  std::vector<lsDiagnostic> diagnostics;  // as last published

  WorkingFile(const AbsolutePath& filename, const std::string& bufferContent, const std::string& languageId = {});

  void SetIndexContent(const std::string& indexContent);
  // Replaces the editor's text and keeps the invariants.
  void SetBufferContent(std::string content);
  void ComputeLineMapping();

  // The buffer line of index line `line`; `column`, when given, is moved
  // from the index line to that buffer line. None for a line out of range.
  std::optional<int> GetBufferPosFromIndexPos(int line, int* column, bool isEnd);
  std::optional<int> GetIndexPosFromBufferPos(int line, int* column, bool isEnd);

  // For signature help: the name of the call that encloses `position`, and
  // the index of the argument the position is in.
  std::string FindClosestCallNameInBuffer(lsPosition position, int* activeParameter,
                                          lsPosition* completionPosition = nullptr) const;
  // For completion: where the word being completed at `position` begins.
  lsPosition FindStableCompletionSource(lsPosition position, bool* isGlobalCompletion,
                                        std::string* existingCompletion, lsPosition* replaceEndPos) const;
};

class WorkingFiles {
 public:
  WorkingFile* GetFileByFilename(const AbsolutePath& filename);
  // Runs `action` under the lock with the open file of `filename`, or null.
  // The action must not call back into WorkingFiles.
  void DoActionOnFile(const AbsolutePath& filename, const std::function<void(WorkingFile*)>& action);

  WorkingFile* OnOpen(const lsTextDocumentItem& open);
  void OnChange(const lsTextDocumentDidChangeParams& change);
  void OnClose(const lsTextDocumentIdentifier& close);

 private:
  WorkingFile* FindLocked(const AbsolutePath& filename);

  std::mutex mutex_;
  std::vector<std::unique_ptr<WorkingFile>> files_;  // in opening order, one per path
};

// Line and column matching; exposed for tests.
namespace working_files_detail {
// Distance of `a` and `b` in insertions and deletions, or bound + 1 when
// larger. Uses only its own scratch space, so any thread may call it.
int MyersDiff(const std::string& a, const std::string& b, int bound);
std::vector<int> EditDistanceVector(const std::string& a, const std::string& b);
}  // namespace working_files_detail
int AlignColumn(const std::string& a, int column, const std::string& b, bool isEnd);
