// Untrusted editor input: framing, masking and record reading must neither
// crash nor read out of bounds on any bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "orvanels/config.h"
#include "orvanels/json.h"
#include "orvanels/lsp.h"
#include "orvanels/secret_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);

  size_t pos = 0;
  std::optional<std::string> body = ReadJsonRpcContentFrom([&]() -> std::optional<char> {
    if (pos == input.size()) return std::nullopt;
    return input[pos++];
  });

  std::string text = body ? *body : input;
  MaskCredentials(text);

  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  if (!document.HasParseError()) {
    JsonReader reader(&document);
    Config config;
    lsRequestId id;
    lsLocation location;
    try {
      Reflect(reader, config);
    } catch (const std::invalid_argument&) {
    }
    JsonReader idReader(&document);
    Reflect(idReader, id);
    try {
      JsonReader locationReader(&document);
      Reflect(locationReader, location);
      location.uri.GetAbsolutePath();
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
