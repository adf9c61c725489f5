#include "orvanels/include_complete.h"

#include <algorithm>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/project.h"
#include "orvanels/timer.h"
#include "orvanels/utils.h"
#include "orvanels/work_thread.h"

const char* const kStandardLibraryIncludes[177] = {
    "aio.h", "algorithm", "any", "arpa/inet.h", "array", "assert.h", "atomic", "bitset", "cassert", "ccomplex",
    "cctype", "cerrno", "cfenv", "cfloat", "chrono", "cinttypes", "ciso646", "climits", "clocale", "cmath",
    "codecvt", "complex", "complex.h", "condition_variable", "cpio.h", "csetjmp", "csignal", "cstdalign", "cstdarg",
    "cstdbool", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctgmath", "ctime", "ctype.h", "cuchar",
    "curses.h", "cwchar", "cwctype", "deque", "dirent.h", "dlfcn.h", "errno.h", "exception", "execution", "fcntl.h",
    "fenv.h", "filesystem", "float.h", "fmtmsg.h", "fnmatch.h", "forward_list", "fstream", "ftw.h", "functional",
    "future", "glob.h", "grp.h", "iconv.h", "initializer_list", "inttypes.h", "iomanip", "ios", "iosfwd", "iostream",
    "iso646.h", "istream", "iterator", "langinfo.h", "libgen.h", "limits", "limits.h", "list", "locale", "locale.h",
    "map", "math.h", "memory", "memory_resource", "monetary.h", "mqueue.h", "mutex", "ndbm.h", "net/if.h", "netdb.h",
    "netinet/in.h", "netinet/tcp.h", "new", "nl_types.h", "numeric", "optional", "ostream", "poll.h", "pthread.h",
    "pwd.h", "queue", "random", "ratio", "regex", "regex.h", "sched.h", "scoped_allocator", "search.h",
    "semaphore.h", "set", "setjmp.h", "shared_mutex", "signal.h", "spawn.h", "sstream", "stack", "stdalign.h",
    "stdarg.h", "stdatomic.h", "stdbool.h", "stddef.h", "stdexcept", "stdint.h", "stdio.h", "stdlib.h",
    "stdnoreturn.h", "streambuf", "string", "string.h", "string_view", "strings.h", "stropts.h", "strstream",
    "sys/ipc.h", "sys/mman.h", "sys/msg.h", "sys/resource.h", "sys/select.h", "sys/sem.h", "sys/shm.h",
    "sys/socket.h", "sys/stat.h", "sys/statvfs.h", "sys/time.h", "sys/times.h", "sys/types.h", "sys/uio.h",
    "sys/un.h", "sys/utsname.h", "sys/wait.h", "syslog.h", "system_error", "tar.h", "term.h", "termios.h",
    "tgmath.h", "thread", "threads.h", "time.h", "trace.h", "tuple", "type_traits", "typeindex", "typeinfo",
    "uchar.h", "ulimit.h", "uncntrl.h", "unistd.h", "unordered_map", "unordered_set", "utility", "utime.h",
    "utmpx.h", "valarray", "variant", "vector", "wchar.h", "wctype.h", "wordexp.h",
};

lsCompletionItem BuildCompletionItem(const std::string& path, bool angle, bool standard) {
  lsCompletionItem item;
  int maxSize = g_config->completion.includeMaxPathSize;
  item.label = path;
  if (maxSize > 0 && static_cast<int>(path.size()) > maxSize)
    // Too small to hold the dots and a character: the label is only "..".
    item.label = ".." + path.substr(path.size() - std::max(maxSize - 2, 0));
  item.kind = standard ? 9 : 17;  // Module : File
  item.detail = path;
  item.textEdit = lsTextEdit{lsRange{}, path};
  item.insertTextFormat = 1;
  item.useAngleBrackets = angle;
  item.priority = standard ? 2 : 1;
  return item;
}

void IncludeComplete::Rescan() {
  if (scanning) return;
  items.clear();
  itemIndexByIncludePath.clear();
  itemIndexByAbsolutePath.clear();
  const Config::Completion& settings = g_config->completion;
  if (!pathFilter && (!settings.includeWhitelist.empty() || !settings.includeBlacklist.empty()))
    pathFilter = std::make_unique<GroupMatch>(settings.includeWhitelist, settings.includeBlacklist);
  scanning = true;
  // Copied here, on the project's own thread: a reload may replace the
  // lists while the scan runs.
  WorkThread::StartThread("scan_includes", [this, quoteFolders = project->quoteIncludeDirectories,
                                            angleFolders = project->angleIncludeDirectories] {
    Timer timer;
    InsertStlIncludes();
    InsertIncludesFromDirectory(g_config->projectRoot, false);
    for (const Directory& folder : quoteFolders) InsertIncludesFromDirectory(folder.path, false);
    for (const Directory& folder : angleFolders) InsertIncludesFromDirectory(folder.path, true);
    timer.ResetAndPrint("[perf] Scanning for includes");
    scanning = false;
  });
}

void IncludeComplete::InsertStlIncludes() {
  std::lock_guard<std::mutex> lock(itemsLock);
  for (const char* name : kStandardLibraryIncludes) items.push_back(BuildCompletionItem(name, true, true));
}

void IncludeComplete::InsertIncludesFromDirectory(std::string directory, bool angle) {
  std::optional<AbsolutePath> normalized = NormalizePath(directory);
  if (!normalized) return;
  directory = normalized->path;
  EnsureEndsInSlash(directory);
  if (pathFilter && !pathFilter->IsMatch(directory)) return;

  const std::vector<std::string>& suffixes = g_config->completion.includeSuffixWhitelist;
  std::vector<std::pair<std::string, lsCompletionItem>> found;
  GetFilesAndDirectoriesInFolder(directory, true, false, [&](const std::string& path) {
    if (!EndsWithAny(path, suffixes)) return;
    if (pathFilter && !pathFilter->IsMatch(directory + path)) return;
    found.emplace_back(directory + path, BuildCompletionItem(path, angle, false));
  });

  std::lock_guard<std::mutex> lock(itemsLock);
  for (const auto& [absolutePath, item] : found) InsertCompletionItem(absolutePath, item);
}

void IncludeComplete::AddFile(const std::string& absolutePath) {
  if (!EndsWithAny(absolutePath, g_config->completion.includeSuffixWhitelist)) return;
  if (pathFilter && !pathFilter->IsMatch(absolutePath)) return;

  auto matchLength = [&](const std::string& folder) {
    return StartsWith(absolutePath, folder) ? folder.size() : 0;
  };
  size_t cut = matchLength(g_config->projectRoot);
  bool angle = false;
  for (const Directory& folder : project->quoteIncludeDirectories) cut = std::max(cut, matchLength(folder.path));
  for (const Directory& folder : project->angleIncludeDirectories) {
    size_t length = matchLength(folder.path);
    if (length > cut) {
      cut = length;
      angle = true;
    }
  }
  lsCompletionItem item = BuildCompletionItem(absolutePath.substr(cut), angle, false);

  std::unique_lock<std::mutex> lock(itemsLock, std::defer_lock);
  if (scanning) lock.lock();
  InsertCompletionItem(absolutePath, item);
}

void IncludeComplete::InsertCompletionItem(const std::string& absolutePath, const lsCompletionItem& item) {
  auto held = itemIndexByIncludePath.find(item.detail);
  if (held != itemIndexByIncludePath.end()) {
    // One item per include path; quotes win over angle brackets.
    if (!item.useAngleBrackets) items[held->second].useAngleBrackets = false;
    return;
  }
  int position = static_cast<int>(items.size());
  itemIndexByIncludePath[item.detail] = position;
  items.push_back(item);
  auto byPath = itemIndexByAbsolutePath.find(absolutePath);
  if (byPath == itemIndexByAbsolutePath.end() || items[byPath->second].detail.size() > item.detail.size())
    itemIndexByAbsolutePath[absolutePath] = position;
}
