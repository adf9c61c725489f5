// Untrusted editor input: framing, parsing at any depth, masking, record
// reading, pattern lists and writing back must neither crash, recurse past
// the stack nor read out of bounds on any bytes, and everything written
// back must be valid UTF-8 JSON.
//
// Run with the dictionary, the seeds and the deepest seeds, which
// fuzz/seeds/make_deep_seeds.sh writes to build-fuzz/deep-seeds:
//   ./build.sh fuzz fuzz_jsonrpc -- fuzz/seeds/fuzz_jsonrpc build-fuzz/deep-seeds/fuzz_jsonrpc
//     -dict=fuzz/fuzz_jsonrpc.dict -max_len=1000000
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "orvanels/config.h"
#include "orvanels/json.h"
#include "orvanels/lsp.h"
#include "orvanels/match.h"
#include "orvanels/queue_manager.h"
#include "orvanels/secret_mask.h"

namespace {

// Aborts (a finding) unless `json` is one valid UTF-8 JSON value.
void CheckWritten(const std::string& json) {
  rapidjson::Document check;
  check.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
  if (check.HasParseError()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = (QueueManager::Init(), true);
  (void)initialised;
  std::string input(reinterpret_cast<const char*>(data), size);

  size_t pos = 0;
  std::optional<std::string> body = ReadJsonRpcContentFrom([&]() -> std::optional<char> {
    if (pos == input.size()) return std::nullopt;
    return input[pos++];
  });

  std::string text = body ? *body : input;
  MaskCredentials(text);
  std::optional<std::string> compact = CompactJson(text);

  rapidjson::Document document;
  if (ParseJson(document, text) != compact.has_value()) std::abort();
  if (!compact) return 0;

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

  // Pattern lists of the initialization options, matched against a path
  // of the same message.
  GroupMatch match(config.highlight.whitelist, config.highlight.blacklist);
  std::string reason;
  match.IsMatch(location.uri.uriText, &reason);

  // Whatever was read is written back as valid UTF-8 JSON.
  CheckWritten(ToJson(config));
  CheckWritten(ToJson(location));
  Out_Error error;
  error.id = id;
  error.error.message = location.uri.uriText + reason;
  CheckWritten(error.Framed().substr(error.Framed().find("\r\n\r\n") + 4));
  auto& shown = QueueManager::instance_->stdoutQueue;
  while (std::optional<Stdout_Request> message = shown.TryDequeue(true)) {
    size_t bodyStart = message->content.find("\r\n\r\n");
    if (bodyStart == std::string::npos) std::abort();
    CheckWritten(message->content.substr(bodyStart + 4));
  }
  return 0;
}
