#include "orvanels/project.h"

#include <cstdint>
#include <limits>

#include "orvanels/compile_arguments.h"
#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/timer.h"
#include "orvanels/utils.h"

namespace {

constexpr char kArgumentsFileName[] = ".dodavi";

// What the directory listing of one load gathers.
struct DirectoryListing {
  std::vector<std::string> sourceFiles;  // in listing order
  // The ".dodavi" argument lists by folder (ending in "/"). They are read and
  // logged only: no entry takes its arguments from them.
  std::unordered_map<std::string, std::vector<std::string>> folderArguments;
};

// One ".dodavi" file's arguments: one per line, trimmed, without empty and
// "#" comment lines. An unreadable file gives none.
std::vector<std::string> ReadArgumentsFile(const std::string& path) {
  std::vector<std::string> arguments;
  for (std::string line : ReadLinesWithEnding(AbsolutePath(path))) {
    TrimInPlace(line);
    if (line.empty() || line[0] == '#') continue;
    arguments.push_back(line);
  }
  return arguments;
}

void LoadFromDirectoryListing(DirectoryListing* listing, const std::string& path) {
  if (SourceFileLanguage(path) != LanguageId::Unknown) {
    listing->sourceFiles.push_back(path);
    return;
  }
  if (GetBaseName(path) != kArgumentsFileName) return;
  std::string folder = GetDirName(path);
  if (IsDirectory(folder + kArgumentsFileName)) return;
  LOG_INFO("Using .dodavi arguments from %s", path.c_str());
  listing->folderArguments.emplace(folder, ReadArgumentsFile(path));  // the first list of a folder stays
}

// How much path a resembles known path b: 100 per byte of common prefix,
// less 100 per folder level either lies below it, plus 1 per byte of common
// suffix. 64 bits, so that no path length overflows it.
int64_t GuessScore(const std::string& a, const std::string& b) {
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  int64_t score = 100 * static_cast<int64_t>(prefix);
  for (size_t i = prefix; i < a.size(); ++i)
    if (a[i] == '/') score -= 100;
  for (size_t i = prefix; i < b.size(); ++i)
    if (b[i] == '/') score -= 100;
  if (!a.empty()) {
    size_t suffix = 0;
    while (suffix < a.size() && suffix < b.size() && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    score += static_cast<int64_t>(suffix);
  }
  return score;
}

}  // namespace

void Project::Load(const AbsolutePath& root) {
  ProjectConfig config;
  config.extraArguments = g_config->extraClangArguments;
  config.projectDirectory = root.path;
  config.resourceDirectory = g_config->resourceDirectory;

  std::vector<Entry> newEntries;
  // Before initialize there is no workspace: an empty root would otherwise
  // list the file system from "/".
  if (!root.path.empty() && FileExists(root.path + kArgumentsFileName)) {
    config.mode = ProjectMode::DirectoryListing;
    DirectoryListing listing;
    GetFilesAndDirectoriesInFolder(root.path, true, true,
                                   [&](const std::string& path) { LoadFromDirectoryListing(&listing, path); });
    newEntries.reserve(listing.sourceFiles.size());
    for (const std::string& file : listing.sourceFiles)
      newEntries.push_back(GetCompilationEntryFromCompileCommandEntry(&config, {root.path, file, "", {file}}));
  } else {
    config.mode = g_config->compilationDatabaseCommand.empty() ? ProjectMode::None : ProjectMode::CompilationDatabase;
    // No compilation database is read or produced: both steps take no time.
    Timer timer;
    timer.ResetAndPrint("compile_commands.json norellang time");
    timer.ResetAndPrint("compile_commands.json our time");
  }

  std::vector<Directory> quote, angle;
  for (const Directory& folder : config.quoteDirectories) {
    LOG_INFO("quote_include_dir: %s", folder.path.c_str());
    quote.push_back(folder);
  }
  for (const Directory& folder : config.angleDirectories) {
    LOG_INFO("angle_include_dir: %s", folder.path.c_str());
    angle.push_back(folder);
  }
  std::unordered_map<AbsolutePath, int> index;
  for (int i = 0; i < static_cast<int>(newEntries.size()); ++i) index[newEntries[i].path] = i;

  // Built aside, swapped in at once: a lookup sees the old project or the
  // new one, never a mixture. Arguments set by SetFlagsForFile go too.
  std::lock_guard<std::mutex> lock(mutex_);
  entries.swap(newEntries);
  quoteIncludeDirectories.swap(quote);
  angleIncludeDirectories.swap(angle);
  entryIndexByPath.swap(index);
}

void Project::Index(QueueManager*, WorkingFiles*, lsRequestId) {}

Project::Entry Project::FindCompilationEntryForFile(const AbsolutePath& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = entryIndexByPath.find(path);
  if (known != entryIndexByPath.end()) return entries[known->second];

  const Entry* best = nullptr;
  int64_t bestScore = std::numeric_limits<int64_t>::min();
  for (const Entry& entry : entries) {
    int64_t score = GuessScore(path.path, entry.path.path);
    if (!best || score > bestScore) {  // on equal scores the earlier entry stays
      best = &entry;
      bestScore = score;
    }
  }

  Entry result;
  result.path = path;
  result.isInferred = true;
  if (!best) {
    result.arguments = {"%norellang", path.path};
    return result;
  }
  // The known file's own name in its arguments becomes the asked file.
  const std::string bestBaseName = GetBaseName(best->path.path);
  result.arguments = best->arguments;
  for (std::string& arg : result.arguments)
    if (arg == best->path.path || GetBaseName(arg) == bestBaseName) arg = path.path;
  return result;
}

void Project::SetFlagsForFile(const std::vector<std::string>& flags, const AbsolutePath& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = entryIndexByPath.find(path);
  if (known != entryIndexByPath.end()) {
    entries[known->second].arguments = flags;
    return;
  }
  // Not indexed by path: a later lookup of this path still infers.
  entries.push_back(Entry{path, flags, false});
}
