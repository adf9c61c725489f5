#include <csignal>
#include <iostream>
#include <memory>

#include "bridge/dap/handlers.h"
#include "bridge/dap/input_loop.h"
#include "bridge/dap/output.h"
#include "bridge/debug/norel_debug_session.h"
#include "bridge/run_bridge.h"

namespace quorin {

void runAdapter() {
  // A closed output pipe makes writes fail (and be dropped) instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Reads must not flush standard output from the main thread while an event
  // is written from another: the output object alone writes, under its lock.
  std::cin.tie(nullptr);
  std::cerr.tie(nullptr);

  // The output is built first and destroyed last: the session keeps a pointer
  // to it and its threads write events until the session is destroyed.
  auto output = std::make_unique<vscode_debug::JSONOutput>(std::cout, std::cerr);
  auto table = std::make_unique<vscode_debug::HandlerTable>();
  auto session = std::make_unique<debug::NorelDebugSession>();
  vscode_debug::registerHandlers(*table, *output, *session);

  vscode_debug::inputLoop(std::cin, *output, *table, session->stopRequested);

  session.reset();
  table->defaultHandler.reset();
  table->handlers.clear();
  table.reset();
  output.reset();
}

}  // namespace quorin
