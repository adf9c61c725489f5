// Reading framed requests and handing each to the handler of its command.
//
// Wire form: header lines, each ended by a line feed, until the first line
// that is blank after trimming ASCII white space; a line that begins with
// exactly "Content-Length: " gives the body length (the last one counts), any
// other line is skipped; then exactly that many body bytes.
//
// Thread use: main thread only; handlers run synchronously inside dispatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace vscode_debug {

class Logger;
struct HandlerTable;

// Bodies above this are refused without allocating them: the bytes are
// skipped, reported on the log stream, and the loop goes on.
inline constexpr uint64_t kMaxContentLength = 64ull << 20;

// Runs until the input ends, a body is cut short, the framing cannot be
// trusted (a length value that is not a number ends the loop, as the body
// cannot be found), or a dispatch set stopRequested.
void inputLoop(std::istream& in, Logger& logger, const HandlerTable& table, const bool& stopRequested);

// True when the body was handed to its handler or ignored (no handler for its
// command); false when it is not JSON, has no string "command", or its
// handler failed.
bool dispatch(const HandlerTable& table, const char* body, size_t size);

// The value after "Content-Length: ": trimmed, an optional "+", then decimal
// digits fitting 32 bits unsigned; nullopt otherwise.
std::optional<uint32_t> parseContentLength(std::string_view value);

}  // namespace vscode_debug
