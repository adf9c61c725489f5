// The command line: one one-shot command against a server, or adapter mode
// when no command option is given.
#pragma once

namespace quorin {

// Parses the options and runs the first command present; command-line errors
// go to the log file only. Failures of the password cipher propagate.
void runBridge(int argc, char** argv);

// Adapter mode: the Debug Adapter Protocol on standard input and output until
// the disconnect request or the end of input.
void runAdapter();

}  // namespace quorin
