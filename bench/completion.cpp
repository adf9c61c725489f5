// Completion as the editor sees it: a running language server with a
// 5,000-line Norel document open answers 200 "textDocument/completion"
// requests, one at a time; each is timed from the request's write to its
// reply's read. Reported as counters p50_ms and p99_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kLines = 5000;
constexpr int kRequests = 200;

// One statement per line; the requests complete a word of each kind of line.
std::string Document() {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    switch (i % 4) {
      case 0: text += "FUNCTION Calc" + std::to_string(i) + "(nValue, cName)\\n"; break;
      case 1: text += "   LOCAL nTotal := SubStr(cName, 1, 3) + Str(nValue)\\n"; break;
      case 2: text += "   IF Empty(cName) .AND. nTotal > " + std::to_string(i) + "\\n"; break;
      default: text += "   RETURN AllTrim(cName)\\n"; break;
    }
  }
  return text;
}

// The line, the character after the typed word, and the reply's id.
std::string Request(int id, int line, int character, const std::string& uri) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"textDocument/completion","params":{"textDocument":{"uri":")" + uri +
         R"("},"position":{"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}}}";
}

void BM_CompletionRoundTrip(benchmark::State& state) {
  testsupport::TempDir tree;
  const std::string uri = "file://" + tree.path() + "/calc.norel";
  testsupport::ChildProcess server(NORELS_BIN, std::vector<std::string>{"language-server"});
  server.WriteFrame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
                    R"(","languageId":"norel","version":1,"text":")" + Document() + R"("}}})");

  // Where each kind of line has a word being typed: "Calc", "SubS", "Em", "AllT".
  const int columns[4] = {13, 23, 8, 14};
  std::vector<double> millis;
  for (auto _ : state) {
    millis.clear();
    for (int i = 0; i < kRequests; ++i) {
      int line = (i * 97) % kLines;
      const std::string key = "\"id\":" + std::to_string(i + 1) + ",";
      auto start = std::chrono::steady_clock::now();
      server.WriteFrame(Request(i + 1, line, columns[line % 4], uri));
      for (;;) {
        std::optional<std::string> body = server.ReadFrame(std::chrono::seconds(30));
        if (!body) {
          state.SkipWithError("no reply from the server");
          return;
        }
        if (body->find(key) != std::string::npos) break;  // diagnostics and progress pass by
      }
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(millis.begin(), millis.end());
  state.counters["p50_ms"] = millis[millis.size() / 2];
  state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
}
BENCHMARK(BM_CompletionRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
