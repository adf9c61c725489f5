// Untrusted cache files: any text read back as an index must give null or an
// index, never a crash; an index that was read writes out and reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvanels/index_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const AbsolutePath path("/fuzz/a.gdw");
  for (std::optional<int> version : {std::optional<int>(IndexFile::kMajorVersion), std::optional<int>()}) {
    std::unique_ptr<IndexFile> file = Deserialize(SerializeFormat::Json, path, text, "contents", version);
    if (!file) continue;
    std::string written = Serialize(SerializeFormat::Json, *file);
    std::unique_ptr<IndexFile> again =
        Deserialize(SerializeFormat::Json, path, written, "contents", IndexFile::kMajorVersion);
    if (!again || Serialize(SerializeFormat::Json, *again) != written) __builtin_trap();
  }
  return 0;
}
