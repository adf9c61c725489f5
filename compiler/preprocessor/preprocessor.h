// The preprocessor's entry: a command line naming Norel sources, each run
// through the page and content-block translators, copied with normalised line
// ends and preprocessed by the directive engine, with the output files on
// request. Callers run it in-process: the language server's preprocess step
// (one source a call) and the compiler driver through executeQbpreDll.
//
// Arguments (the first element of argv is not read):
//   @E<text> @D<text> @I<id>   required values (an empty @I fails)
//   @F<file> / @F"<file>"      a source; @L<list> a file of ";"-separated sources
//   @O<folder>                 the output folder (default: the source's folder)
//   -I<folders>                include folders, ";"-separated (quotes removed)
//   -T                         trace mode: trace lines, and the copy of each
//                              source kept in the system temporary folder
//   /DHTTPSEND /QBH_DEBUGINFO  options of the page translator
//   @@DEBUG @@NOCAPTFATAL      accepted
//   anything else              engine arguments (/D, /I, /U ...), split at blanks
//
// Files a call leaves for a source <folder>/<name>.<ext> when asked to write
// them: <name>.ppx_<ext> on success, <name>.ppo (empty) and <name>.err<ext>
// (the error text) on failure. Nothing is written next to a source otherwise.
//
// Messages go to the console print hook; the caller sees the result and the
// two texts. One call runs on one thread; calls on several threads need
// distinct output folders when they write files.
#pragma once

#include <string>
#include <vector>

#include "lib_base/stringz.h"

namespace qbpre {

enum : int {
  kPreOk = 0,            // every file handled
  kPreUsage = 14,        // a required value is missing, or there is nothing to do
  kPreFailed = 15,       // a file failed (copy or engine); processing stopped there
  kPreCannotWrite = -1,  // the ".ppo" file could not be written; processing stopped there
};

// The command line, parsed.
struct tPreOptions {
  std::vector<std::string> sources;
  std::vector<std::string> engineArgs;
  std::string environment;
  std::string folder;
  std::string processId = "0";
  std::string includeFolders;
  std::string outputFolder;
  bool debug = false;
  bool captureFatal = true;
  bool trace = false;
  bool pageSend = false;
  bool pageDebugInfo = false;
};

// Reads argv[1] to argv[argc - 1]; true when the environment text, the
// folder text and the process id are all present. False, and nothing read,
// when argc is below 1.
bool ParseCommandLine(int argc, const char* const* argv, tPreOptions& options);

// Runs the preprocessor. errorText and outputText receive the texts of the
// last file handled. includeFolders, when not empty, replaces -I. sourceText,
// when given, is the text of the first listed source (read instead of it);
// only that source is then handled.
int Preprocessor(int argc, const char* const* argv, tString& errorText, tString& outputText, bool writeFiles,
                 const tString* includeFolders, const char* sourceText);

// The compiler driver's form: the arguments as one text, separated by blanks,
// a value with blanks in double quotes. No output files are written. argc is
// the driver's own count of the arguments; every piece of the text is used.
int executeQbpreDll(int argc, const char* argumentText, tString& errorText, tString& outputText,
                    const tString& includeFolders, const char* sourceText);
// Appends the pieces of text between delimiters (runs of them give no empty
// piece); a double quote switches quoting, in which delimiters are kept, and
// stays in its piece.
void splitNorelc(const std::string& text, const std::string& delimiters, std::vector<std::string>& pieces);

}  // namespace qbpre
