// Records the conversation with the editor to two files for later study:
// "<base>_in.log" gets every body received, "<base>_out.log" every framed
// message sent. Credentials in either are masked.
//
// Threads: EnableRecording runs before the stream threads start; then only
// the standard-input thread calls RecordInput and only the standard-output
// thread calls RecordOutput.
#pragma once

#include <string>

// Opens (truncating) both files, owner-only (see OpenPrivateFile); an empty
// base is "norel". When either file cannot be opened (also: a symbolic link
// or another owner's file), logs an error line for each that failed and
// leaves recording off. A second call replaces the earlier files.
void EnableRecording(std::string base);
// "Content-Length: <n>\n<content>\n", flushed.
void RecordInput(const std::string& content);
// "<text>\n\n", flushed.
void RecordOutput(const std::string& text);
