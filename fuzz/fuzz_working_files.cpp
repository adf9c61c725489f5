// Untrusted editor input: edits with any positions and texts (long lines,
// deep nesting, invalid UTF-8), and position mapping between any two texts,
// must neither crash nor read out of bounds.
//
// Run with the dictionary, the seeds and the deepest seeds, which
// fuzz/seeds/make_deep_seeds.sh writes to build-fuzz/deep-seeds:
//   ./build.sh fuzz fuzz_working_files -- fuzz/seeds/fuzz_working_files build-fuzz/deep-seeds/fuzz_working_files
//     -dict=fuzz/fuzz_working_files.dict -max_len=1000000
#include <algorithm>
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
  // Short edits mostly, as typed; the whole index text when it is marked.
  edit.text = column == 127 ? index : index.substr(0, 8);
  change.contentChanges.push_back(edit);
  files.OnChange(change);

  // One lookup may scan every line of the other side, so documents of many
  // lines get a sample of lookups rather than one per line.
  auto step = [](size_t lines) { return std::max(1, static_cast<int>(lines / 16)); };
  for (int line = -1; line <= static_cast<int>(file->indexLines.size()); line += step(file->indexLines.size())) {
    int c = column;
    file->GetBufferPosFromIndexPos(line, &c, line % 2 == 0);
  }
  for (int line = 0; line < static_cast<int>(file->bufferLines.size()); line += step(file->bufferLines.size())) {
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
