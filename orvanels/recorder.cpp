#include "orvanels/recorder.h"

#include <cstdio>

#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/secret_mask.h"

namespace {

FILE* g_input = nullptr;
FILE* g_output = nullptr;

void CloseRecords() {
  if (g_input) std::fclose(g_input);
  if (g_output) std::fclose(g_output);
  g_input = g_output = nullptr;
}

void Put(FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}

}  // namespace

void EnableRecording(std::string base) {
  CloseRecords();
  if (base.empty()) base = "norel";
  std::string ignored;
  g_input = OpenPrivateFile(base + "_in.log", true, &ignored);
  if (!g_input) LOG_ERROR("record: cannot write to %s_in.log", base.c_str());
  g_output = OpenPrivateFile(base + "_out.log", true, &ignored);
  if (!g_output) LOG_ERROR("record: cannot write to %s_out.log", base.c_str());
  if (!g_input || !g_output) CloseRecords();
}

void RecordInput(const std::string& content) {
  if (!g_input) return;
  std::string masked = MaskCredentials(content);
  Put(g_input, "Content-Length: " + std::to_string(masked.size()) + "\n" + masked + "\n");
}

void RecordOutput(const std::string& text) {
  if (!g_output) return;
  // A framed message: its length is recomputed when masking changed the body.
  std::string record = text;
  size_t headerEnd = text.find("\r\n\r\n");
  if (headerEnd != std::string::npos) {
    std::string body = text.substr(headerEnd + 4);
    std::string masked = MaskCredentials(body);
    if (masked != body) record = "Content-Length: " + std::to_string(masked.size()) + "\r\n\r\n" + masked;
  } else {
    record = MaskCredentials(text);
  }
  Put(g_output, record + "\n\n");
}
