// Untrusted editor input: edits with any positions, and position mapping
// between any two texts, must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvanels/working_files.h"

namespace {

int Take(const uint8_t*& data, size_t& size) {
  if (size == 0) return 0;
  --size;
  return static_cast<int8_t>(*data++);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lsPosition start{Take(data, size), Take(data, size)};
  lsPosition end{Take(data, size), Take(data, size)};
  int column = Take(data, size);
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\x01');
  std::string index = input.substr(0, split);
  std::string buffer = split == std::string::npos ? input : input.substr(split + 1);

  WorkingFiles files;
  lsTextDocumentItem open;
  open.uri.uriText = "file:///fuzz/a.gdw";
  open.text = buffer;
  WorkingFile* file = files.OnOpen(open);
  file->SetIndexContent(index);

  lsTextDocumentDidChangeParams change;
  change.textDocument.uri = open.uri;
  lsTextDocumentContentChangeEvent edit;
  edit.range = lsRange{start, end};
  edit.text = index.substr(0, 8);
  change.contentChanges.push_back(edit);
  files.OnChange(change);

  for (int line = -1; line <= static_cast<int>(file->indexLines.size()); ++line) {
    int c = column;
    file->GetBufferPosFromIndexPos(line, &c, line % 2 == 0);
  }
  for (int line = 0; line < static_cast<int>(file->bufferLines.size()); ++line) {
    int c = column < 0 ? 0 : column;
    file->GetIndexPosFromBufferPos(line, &c, false);
  }
  int active = 0;
  lsPosition completion;
  file->FindClosestCallNameInBuffer(start, &active, &completion);
  bool global = false;
  std::string existing;
  lsPosition replaceEnd;
  file->FindStableCompletionSource(end, &global, &existing, &replaceEnd);
  return 0;
}
