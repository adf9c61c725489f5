// Untrusted editor input: the command, code-lens and code-action records read
// their members by place and by name; no input may crash them or make them
// write something unparseable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "orvanels/code_lens.h"
#include "orvanels/json.h"
#include "orvanels/orvane_format.h"
#include "orvanels/text_document.h"

namespace {

template <typename T>
void ReadAndWrite(const rapidjson::Document& document) {
  JsonReader reader(&document);
  T value{};
  try {
    Reflect(reader, value);
  } catch (const std::invalid_argument&) {
    return;
  }
  std::string written = ToJson(value);
  rapidjson::Document again;
  again.Parse(written.data(), written.size());
  if (again.HasParseError()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rapidjson::Document document;
  // Iterative, so that deep nesting reaches the readers instead of the parser's stack.
  document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
  if (document.HasParseError()) return 0;
  ReadAndWrite<lsCommand<lsCodeLensCommandArguments>>(document);
  ReadAndWrite<lsCodeLensCommandArguments>(document);
  ReadAndWrite<lsDiagnostic>(document);
  ReadAndWrite<lsTextDocumentPositionParams>(document);
  ReadAndWrite<lsFormattingOptions>(document);
  return 0;
}
