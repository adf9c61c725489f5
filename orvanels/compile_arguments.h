// Turning one compile command into a project entry: placeholders expanded,
// the compiler kept, output-only options dropped, path options resolved
// against the command's folder, include folders collected, and the
// arguments the index always wants added. Also the source-file classifier.
//
// Threads: a ProjectConfig belongs to one Project::Load, on the thread that
// runs it; the functions keep no other state.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/language_id.h"
#include "orvanels/lsp.h"
#include "orvanels/project.h"

template <>
struct std::hash<Directory> {
  size_t operator()(const Directory& directory) const { return std::hash<std::string>()(directory.path); }
};

// One command as a compilation database lists it.
struct CompileCommandsEntry {
  std::string directory;  // relative paths in the arguments are taken against it
  std::string file;
  std::string command;  // not read by the conversion
  std::vector<std::string> arguments;
};

// The normalised form of each path text met during one load. A text that
// cannot be normalised (a part is missing) is logged once and kept as it is.
class NormalizationCache {
 public:
  AbsolutePath Get(const std::string& path);

 private:
  std::unordered_map<std::string, AbsolutePath> paths_;
};

// Where a load's entries come from.
enum class ProjectMode : int {
  None = 1,                 // no arguments file in the root, no database command
  DirectoryListing = 2,     // the root's ".dodavi": every source below the root
  CompilationDatabase = 3,  // a database command is set (nothing is read from it)
};

// The context of one Project::Load, shared by all its conversions.
struct ProjectConfig {
  std::unordered_set<Directory> quoteDirectories;  // named by "-iquote"
  std::unordered_set<Directory> angleDirectories;  // named by "-I", "/I", "-isystem"
  std::vector<std::string> extraArguments;
  std::string projectDirectory;  // ends in "/"
  std::string resourceDirectory;
  ProjectMode mode = ProjectMode::None;
  NormalizationCache normalizationCache;
};

// By the path's suffix, case-sensitively: ".c", ".cpp", ".cc", ".mm", ".m"
// and ".gdw"; anything else is not a source (Unknown).
LanguageId SourceFileLanguage(const std::string& path);

// Never fails; adds to the configuration's folder sets and cache.
Project::Entry GetCompilationEntryFromCompileCommandEntry(ProjectConfig* config, const CompileCommandsEntry& entry);
