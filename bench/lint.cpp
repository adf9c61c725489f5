// Diagnostics as the editor sees them: a running language server with its
// include folder set lints generated Norel sources of 500 and 5,000 lines.
// Each "textDocument/didOpen" of a new document and each full-text
// "textDocument/didChange" of it is timed from the write of the notification
// to the read of that document's "textDocument/publishDiagnostics".
// Reported as counters p50_ms and p99_ms per operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kDocuments = 40;

// About `lines` lines of functions with locals, branches and calls, one of
// them an unused local (a warning per function), as a JSON string body.
std::string Source(int lines, int variant) {
  std::string text;
  for (int i = 0, written = 0; written < lines; ++i, written += 10) {
    const std::string n = std::to_string(i);
    text += "FUNCTION Fn" + n + "(a, b)\\n";
    text += "LOCAL nTotal := " + std::to_string(variant) + ", cName := 'fn" + n + "', nSpare\\n";
    text += "IF a > b .and. !Empty(cName)\\n";
    text += "nTotal := a * 2 + Len(cName)\\n";
    text += "ELSE\\n";
    text += "nTotal := Fn" + std::to_string(i > 0 ? i - 1 : 0) + "(b, a)\\n";
    text += "ENDIF\\n";
    text += "RETURN nTotal\\n";
    text += "\\n\\n";
  }
  return text;
}

struct Server {
  Server()
      : process(NORELS_BIN, std::vector<std::string>{"language-server", "--includes=" + tree.path() + "/include"}) {
    tree.Write("include/KVPIRSKDEF.CH", "#define PIRSK\n");
    process.WriteFrame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":"file://)" + tree.path() +
                       R"("}})");
    Await(R"("id":1,)");
  }

  // Reads until a message holding `key`; false on time-out.
  bool Await(const std::string& key) {
    for (;;) {
      std::optional<std::string> body = process.ReadFrame(std::chrono::seconds(60));
      if (!body) return false;
      if (body->find(key) != std::string::npos) return true;
    }
  }

  double Timed(const std::string& message, const std::string& uri) {
    const auto start = std::chrono::steady_clock::now();
    process.WriteFrame(message);
    if (!Await(R"("method":"textDocument/publishDiagnostics","params":{"uri":")" + uri + "\"")) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  testsupport::TempDir tree;
  testsupport::ChildProcess process;
};

void Report(benchmark::State& state, const char* name, std::vector<double> millis) {
  std::sort(millis.begin(), millis.end());
  state.counters[std::string(name) + "_p50_ms"] = millis[millis.size() / 2];
  state.counters[std::string(name) + "_p99_ms"] = millis[millis.size() * 99 / 100];
}

void BM_LintRoundTrip(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  Server server;
  std::vector<double> opens, changes;
  for (auto _ : state) {
    for (int i = 0; i < kDocuments; ++i) {
      const std::string uri = "file://" + server.tree.path() + "/doc" + std::to_string(i) + ".gdw";
      double open = server.Timed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
                                     uri + R"(","languageId":"norel","version":1,"text":")" + Source(lines, i) +
                                     R"("}}})",
                                 uri);
      double change = server.Timed(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                                       uri + R"(","version":2},"contentChanges":[{"text":")" +
                                       Source(lines, i + 1) + R"("}]}})",
                                   uri);
      if (open < 0 || change < 0) {
        state.SkipWithError("no diagnostics from the server");
        return;
      }
      opens.push_back(open);
      changes.push_back(change);
    }
  }
  Report(state, "didOpen", opens);
  Report(state, "didChange", changes);
}
BENCHMARK(BM_LintRoundTrip)->Arg(500)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
