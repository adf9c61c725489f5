#include "orvanels/compile_arguments.h"

#include <cctype>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/platform.h"
#include "orvanels/utils.h"

namespace {

// Argument-prefix tables: an argument matches a table when it begins with
// one of the items. Order matters in kPathArgs, where the first item that
// fits decides ("-include-pch" before "-include").

// Output-only options dropped together with the argument after them. "-o"
// also takes options such as -objc-arc, with their argument.
const std::vector<std::string> kBlacklistMulti = {"-MF", "-MT", "-MQ", "-o", "--serialize-diagnostics", "-Xnorellang"};

// Dropped alone.
const std::vector<std::string> kBlacklist = {
    "-c",        "-MP", "-MD", "-MMD", "--fcolor-diagnostics", "-showIncludes", "/permissive", "-march=",
    "-Wl,-arch", "/Fp", "/Yc", "/Yu"};

// Options whose value is a path, joined (-Ifoo) or as the next argument.
const std::vector<std::string> kPathArgs = {"-I",
                                            "-iquote",
                                            "-isystem",
                                            "--sysroot=",
                                            "-isysroot",
                                            "-gcc-toolchain",
                                            "-include-pch",
                                            "-iframework",
                                            "-F",
                                            "-imacros",
                                            "-include",
                                            "/I",
                                            "-idirafter",
                                            "--include-directory-after=",
                                            "--include-directory-after"};

// Joined path options whose value is rewritten even in the gcc style.
const std::vector<std::string> kNormalizePathArgs = {"--sysroot="};

const std::vector<std::string> kQuoteIncludeArgs = {"-iquote"};
const std::vector<std::string> kAngleIncludeArgs = {"-I", "/I", "-isystem"};

std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The argument list's placeholders: "%c " and "%cpp " items belong to one
// language only, "%norellang" names the compiler.
std::vector<std::string> ExpandPlaceholders(const std::vector<std::string>& arguments, LanguageId language) {
  std::vector<std::string> expanded;
  for (const std::string& arg : arguments) {
    LOG_INFO("arg: %s", arg.c_str());
    if (StartsWith(arg, "%c ")) {
      if (language == LanguageId::C) expanded.push_back(arg.substr(3));
    } else if (StartsWith(arg, "%cpp ")) {
      if (language == LanguageId::Cpp) expanded.push_back(arg.substr(5));
    } else if (arg == "%norellang") {
      expanded.push_back(language == LanguageId::Cpp ? "norellang++" : "norellang");
    } else {
      expanded.push_back(arg);
    }
  }
  return expanded;
}

// Whether the command is written for the cl-style driver: by its first word,
// or else by the last "--driver-mode=" argument.
bool IsClStyle(const std::vector<std::string>& expanded) {
  std::string first = ToLower(expanded.front());
  if (first.find("norellangl") != std::string::npos || first.find("cl.exe") != std::string::npos) return true;
  for (auto it = expanded.rbegin(); it != expanded.rend(); ++it)
    if (it->find("--driver-mode=") != std::string::npos) return it->find("--driver-mode=cl") != std::string::npos;
  return false;
}

// Whether a word after the first still belongs to the compiler command: a
// launcher chain such as "ccache gcc" or "g++-7.2". An option, the source
// itself or a name with a short suffix ("other.c") ends it.
bool ExtendsCompilerCommand(const std::string& arg, const AbsolutePath& source, NormalizationCache* cache) {
  if (StartsWith(arg, "-")) return false;
  if (cache->Get(arg) == source) return false;
  size_t dot = arg.rfind('.');
  if (dot == std::string::npos) return true;
  std::string suffix = arg.substr(dot + 1);
  if (suffix.size() > 3) return true;
  if (!suffix.empty() && suffix[0] >= '0' && suffix[0] <= '9') return true;
  return suffix == "exe";
}

// A path written in the arguments, resolved against the command's folder.
AbsolutePath ResolveArgumentPath(ProjectConfig* config, const CompileCommandsEntry& entry, const std::string& path) {
  if (entry.directory.empty() || IsAbsolutePath(path)) return config->normalizationCache.Get(path);
  if (EndsWith(entry.directory, "/")) return config->normalizationCache.Get(entry.directory + path);
  return config->normalizationCache.Get(entry.directory + "/" + path);
}

}  // namespace

AbsolutePath NormalizationCache::Get(const std::string& path) {
  auto it = paths_.find(path);
  if (it != paths_.end()) return it->second;
  std::optional<AbsolutePath> normalized = NormalizePath(path, true, true);
  if (!normalized) {
    LOG_WARNING("Failed to normalize %s", path.c_str());
    normalized = AbsolutePath::BuildDoNotUse(path);
  }
  return paths_.emplace(path, *normalized).first->second;
}

LanguageId SourceFileLanguage(const std::string& path) {
  LOG_INFO("SourceFileLanguage %s", path.c_str());
  if (EndsWith(path, ".c")) return LanguageId::C;
  if (EndsWith(path, ".cpp") || EndsWith(path, ".cc")) return LanguageId::Cpp;
  if (EndsWith(path, ".mm")) return LanguageId::ObjCpp;
  if (EndsWith(path, ".m")) return LanguageId::ObjC;
  if (EndsWith(path, ".gdw")) {
    LOG_INFO("Retornando NOREL");
    return LanguageId::Norel;
  }
  return LanguageId::Unknown;
}

Project::Entry GetCompilationEntryFromCompileCommandEntry(ProjectConfig* config, const CompileCommandsEntry& entry) {
  Project::Entry result;
  result.path = config->normalizationCache.Get(entry.file);
  const std::string baseName = GetBaseName(entry.file);
  const LanguageId language = SourceFileLanguage(entry.file);
  auto resolve = [&](const std::string& path) { return ResolveArgumentPath(config, entry, path); };

  std::vector<std::string> expanded = ExpandPlaceholders(entry.arguments, language);
  if (expanded.empty()) return result;
  const bool clStyle = IsClStyle(expanded);

  // Words 0 .. i-1 are the compiler command; only its last word is kept.
  size_t i = 1;
  if (!clStyle && config->mode != ProjectMode::CompilationDatabase) {
    while (i < expanded.size() && ExtendsCompilerCommand(expanded[i], result.path, &config->normalizationCache)) ++i;
  }
  std::string compiler = expanded[i - 1];
  if (compiler.find('/') != std::string::npos || compiler.find("..") != std::string::npos)
    compiler = resolve(compiler).path;
  result.arguments.push_back(compiler);

  if (!clStyle && !AnyStartsWith(expanded, "-working-directory"))
    result.arguments.push_back("-working-directory=" + entry.directory);

  bool nextIsPath = false, addQuote = false, addAngle = false;
  for (; i < expanded.size(); ++i) {
    std::string arg = expanded[i];
    if (nextIsPath) {
      AbsolutePath path = resolve(arg);
      if (addQuote) config->quoteDirectories.insert(Directory(path));
      if (addAngle) config->angleDirectories.insert(Directory(path));
      if (clStyle) arg = path.path;
      nextIsPath = addQuote = addAngle = false;
      result.arguments.push_back(arg);
      continue;
    }
    if (StartsWithAny(arg, kBlacklistMulti)) {
      ++i;
      continue;
    }
    if (StartsWithAny(arg, kBlacklist)) continue;

    for (const std::string& option : kPathArgs) {
      if (arg == option) {
        nextIsPath = true;
        addQuote = StartsWithAny(arg, kQuoteIncludeArgs);
        addAngle = StartsWithAny(arg, kAngleIncludeArgs);
        break;
      }
      if (StartsWith(arg, option)) {
        AbsolutePath path = resolve(arg.substr(option.size()));
        if (clStyle || StartsWithAny(arg, kNormalizePathArgs)) arg = option + path.path;
        if (StartsWithAny(option, kQuoteIncludeArgs)) config->quoteDirectories.insert(Directory(path));
        if (StartsWithAny(option, kAngleIncludeArgs)) config->angleDirectories.insert(Directory(path));
        break;
      }
    }

    if (EndsWith(arg, baseName))
      arg = resolve(arg).path;
    else if (EndsWith(arg, ".a") || EndsWith(arg, ".o"))
      continue;
    result.arguments.push_back(arg);
  }

  for (const std::string& extra : config->extraArguments) result.arguments.push_back(extra);

  if (!clStyle) {
    if (!AnyStartsWith(result.arguments, "-resource-dir") && !config->resourceDirectory.empty())
      result.arguments.push_back("-resource-dir=" + config->resourceDirectory);
    if (!AnyStartsWith(result.arguments, "-Wno-unknown-warning-option"))
      result.arguments.push_back("-Wno-unknown-warning-option");
    if (g_config->index.comments > 1 && !AnyStartsWith(result.arguments, "-fparse-all-comments"))
      result.arguments.push_back("-fparse-all-comments");
  }
  // System include folders are not discovered: the settings'
  // discoverSystemIncludes has no effect on entries.
  return result;
}
