// The adapter's input as the editor (or anything on its pipe) sends it:
// framing, JSON and every request reader, through the real handlers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bridge/dap/handlers.h"
#include "bridge/dap/input_loop.h"
#include "bridge/dap/output.h"
#include "bridge/debug/norel_debug_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  vscode_debug::JSONOutput output(out, err);
  vscode_debug::HandlerTable table;
  quorin::debug::NorelDebugSession session;
  vscode_debug::registerHandlers(table, output, session);
  vscode_debug::inputLoop(in, output, table, session.stopRequested);
  return 0;
}
