// The language-server mode: the "stdin" thread reads and parses each message
// and queues it, the "stdout" thread is the only writer of standard output,
// and the calling thread becomes "querydb", which hands every queued message
// to its handler, one at a time, and runs the query-database side of the
// index import.
#pragma once

#include <string>

// Starts the two stream threads and runs the query-database loop on the
// calling thread. Never returns: the process ends through "exit", the end
// of standard input or a message that is not JSON-RPC 2.0.
[[noreturn]] void LanguageServerMain(const std::string& programPath);
