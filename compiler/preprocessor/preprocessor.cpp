#include "compiler/preprocessor/preprocessor.h"

#include <cstring>
#include <exception>

#include "compiler/norelpre/norelpre16.h"
#include "compiler/preprocessor/contentblock.h"
#include "compiler/preprocessor/dialogblocks.h"
#include "compiler/preprocessor/htmlpage.h"
#include "compiler/preprocessor/sourcecopy.h"
#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace qbpre {

namespace {

constexpr char kBuildVersion[] = "7.00.210324P";
// The largest text a call works with (it stays in force after the call).
constexpr unsigned kMaxTextSize = 16777216;
// The naming extensions of the sources a call handles (letter case ignored).
constexpr const char* kSupportedExts[] = {"gdw", "prg", "gdx", "qbh", "qbl", "qbw", "ppx",
                                          "ppp", "yelk", "ahu", "w", "p", "py"};

std::string Tr(const char* text) { return vekTr(text).Str(); }

std::string Str(const tString& text) { return std::string(text.Str(), static_cast<size_t>(text.Len())); }

tString Text(const std::string& text) {
  return text.empty() ? tString() : tString(text.data(), 0, static_cast<unsigned long>(text.size()));
}

// A value of at least two characters loses the double quotes around it.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

void PrintBanner() {
  vekprintf("\n%s\n", std::string(70, '-').c_str());
  vekprintf("NOREL %s 9.x - %s %s - %s - %s %s\n", Tr("Preprocessor").c_str(), Tr("Build").c_str(), kBuildVersion,
            __DATE__, __TIME__, "");
  vekprintf("%s\n", Tr("The Norel source preprocessor: directives, includes, pages and embedded blocks.").c_str());
}

bool Supported(const std::string& naming) {
  for (const char* ext : kSupportedExts)
    if (EqualsNoCase(naming, ext)) return true;
  return false;
}

// The names of one source's files.
struct tFileNames {
  std::string source;     // the name trimmed: the file the source is read from
  std::string naming;     // the extension the outputs are named with
  std::string reference;  // the name the output and the messages give the source
  std::string errorFile;  // <out>/<name>.err<naming>, renamed .erx_<naming> after a success
  std::string erxFile;
  std::string ppoFile;  // <out>/<name>.ppo, renamed .ppx_<naming> after a success
  std::string ppxFile;
};

// A translated source is named after its own extension. A listed name with
// the extension a translated copy once had is named after the source it
// stood for, when that translator found something in this call (".pyelk_"
// always).
std::string NamingExtension(const tPreSource& source, const std::string& ext, bool pages, bool contents) {
  if (source.translatedBy != tTranslator::kNone)
    if (const tTranslatedExt* e = TranslatedExt(ext, source.translatedBy)) return e->namingExt;
  for (const tTranslatedExt& e : kTranslatedExts) {
    if (!EqualsNoCase(ext, e.copyExt)) continue;
    if ((e.translator == tTranslator::kPage ? pages : contents) || EqualsNoCase(ext, ".PYELK_")) return e.namingExt;
  }
  return ext.empty() ? ext : ext.substr(1);
}

tFileNames Names(const tPreSource& source, const tPreOptions& options, bool pages, bool contents) {
  tFileNames names;
  names.source = TrimBlanks(source.name);
  tString drive, dir, base, ext;
  SplitPath(names.source.c_str(), drive, dir, base, ext, true, false);
  const std::string folder = Str(drive) + Str(dir);
  names.naming = NamingExtension(source, Str(ext), pages, contents);
  // With a translator at work every source is named by its naming extension.
  names.reference = pages || contents ? folder + Str(base) + "." + names.naming : names.source;
  std::string out = options.outputFolder.empty() ? folder : options.outputFolder;
  if (!out.empty() && out.back() != '/') out += '/';
  const std::string stem = out + Str(base);
  names.errorFile = stem + ".err" + names.naming;
  names.erxFile = stem + ".erx_" + names.naming;
  names.ppoFile = stem + ".ppo";
  names.ppxFile = stem + ".ppx_" + names.naming;
  return names;
}

bool WriteFile(tDiskManLocal& files, const std::string& path, const std::string& text) {
  const int handle = files.FileCreate(path.c_str(), 128, 0, false);
  if (handle < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const long n = files.FileWrite64(handle, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = files.FileClose(handle);
  return done == text.size() && closed;
}

// One call of the entry.
class tPreRun {
 public:
  tPreRun(const tPreOptions& options, bool writeFiles, const char* sourceText)
      : options_(options), writeFiles_(writeFiles), sourceText_(sourceText) {}

  int Run(tString& errorText, tString& outputText) {
    tPreSourceList sources;
    for (const std::string& name : options_.sources) {
      sources.emplace_back();
      sources.back().name = name;
    }
    if (sourceText_ && !sources.empty()) {
      sources.resize(1);  // the text is the first source's; no other is handled
      sources[0].text = sourceText_;
      sources[0].hasText = true;
    }
    pages_ = DoQBHPreprocessor(files_, sources, options_.pageDebugInfo, options_.pageSend);
    contents_ = DoBCPreprocessor(files_, sources);
    glbMaxStringSize = kMaxTextSize;

    const size_t count = sourceText_ ? 1 : sources.size();
    for (size_t i = 0; i < count; ++i) {
      const tPreSource* source = i < sources.size() ? &sources[i] : nullptr;
      if (source && TrimBlanks(source->name).empty()) continue;
      const int result = File(source, errorText, outputText);
      if (result != kPreOk) return result;
    }
    return kPreOk;
  }

 private:
  // Handles one source; null: a text that came without any name.
  int File(const tPreSource* source, tString& errorText, tString& outputText) {
    tFileNames names;
    std::string copy;
    std::string error;
    bool copied = false;
    if (source) {
      names = Names(*source, options_, pages_, contents_);
      if (!Supported(names.naming)) return kPreOk;
      copied = Copy(*source, names, copy, error);
    }

    tString output;
    tString engineError = Text(error);
    std::string engineArgs;
    if (!source || copied) {
      // The engine reads the source under its own name, so that its includes
      // are found beside it and its errors name it.
      tAutoArray<tString> args;
      for (const std::string& arg : options_.engineArgs) args.Add(new tString(arg.c_str()));
      const std::string file = sourceText_ ? names.reference : names.source;
      args.Add(new tString(("-F" + file).c_str()));
      for (int a = 0; a < args.Count(); ++a) engineArgs += args[a]->Str();
      if (options_.trace) vekprintf("%s... %s\n", Tr("[TRACE] preprocessing").c_str(), engineArgs.c_str());

      engine_.Init(args, 0);
      tTokList folders(options_.includeFolders.c_str(), ";");
      for (tNode<tString>* n = folders.Oldest(); n; n = n->newer) {
        if (options_.trace) vekprintf("%s %s...\n", Tr("[TRACE] adding include paths").c_str(), n->item->Str());
        engine_.IncludePath()->Add(new tString(*n->item));
      }
      if (sourceText_) {
        if (copied) engine_.memText = copy.c_str();
      } else {
        engine_.copyPath = names.source.c_str();
        engine_.copyText = Text(copy);
        engine_.copyName = names.reference.c_str();
      }
      engine_.doIt(output, engineError);
      engine_.memText = nullptr;
      if (options_.trace) {
        if (engineError.Len() == 0)
          vekprintf("%s %d\n", Tr("[TRACE] generated lines").c_str(), output.Len());
        else
          vekprintf("%s %s\n", Tr("[TRACE] pre-processor error msg").c_str(), engineError.Str());
      }
    }

    if (engineError.Len() > 0) {
      output = "";
      if (writeFiles_ && !WriteFile(files_, names.errorFile, Str(engineError))) {
        engineError += "\r\n";
        engineError += vekTr("Error creating out file");
        engineError += ": ";
        engineError += names.errorFile.c_str();
        engineError += "\r\n";
      }
    }
    errorText = engineError;

    std::string text = Str(output);
    ConvertDebugMarkers(text, names.reference);
    if (options_.trace) vekprintf("%s %s...\n", Tr("[TRACE] creating file").c_str(), names.ppoFile.c_str());
    if (writeFiles_) {
      files_.FileDelete(names.ppoFile.c_str(), false);
      if (!WriteFile(files_, names.ppoFile, text)) {
        vekprintf("%s %s. %s %s.", "NOREL", Tr("Preprocessor").c_str(), Tr("Error creating").c_str(),
                  names.ppoFile.c_str());
        return kPreCannotWrite;
      }
    }
    outputText = Text(text);

    if (engineError.Len() > 0) {
      vekprintf("%s %s: %s %s.", "NOREL", Tr("Preprocessor").c_str(), Tr("Could not execute").c_str(),
                engineArgs.empty() ? names.source.c_str() : engineArgs.c_str());
      return kPreFailed;
    }
    if (writeFiles_) {
      if (options_.trace)
        vekprintf("%s %s %s %s...", Tr("[TRACE] Renaming files").c_str(), names.ppoFile.c_str(), Tr("to").c_str(),
                  names.ppxFile.c_str());
      files_.FileRename(names.ppoFile.c_str(), names.ppxFile.c_str(), false, false);
      if (files_.FileExists(names.errorFile.c_str(), 0, false))
        files_.FileRename(names.errorFile.c_str(), names.erxFile.c_str(), false, false);
      vekprintf("%s %s: %s %s %s.\n", "NOREL", Tr("Preprocessor").c_str(), Tr("Precompilation of file").c_str(),
                names.source.c_str(), Tr("ok").c_str());
    }
    return kPreOk;
  }

  // The copy of a source with its line ends, dialog blocks and time stamps
  // adjusted. In trace mode the copy of a file is also left in a new file of
  // the system temporary folder.
  bool Copy(const tPreSource& source, const tFileNames& names, std::string& copy, std::string& error) {
    tString temp;
    if (options_.trace && !source.hasText && !files_.getTempFileName(nullptr, "qbp", false, temp)) temp = "";
    unsigned char dialogExpanded = 0;
    const bool copied =
        AdjustCRLF_and_CreateTemp(files_, names.source.c_str(), temp.Len() > 0 ? temp.Str() : nullptr, dialogExpanded,
                                  source.hasText ? &source.text : nullptr, &copy, &error);
    if (copied && temp.Len() > 0)
      vekprintf("%s %s %s %s...\n", Tr("[TRACE] copying").c_str(), names.source.c_str(), Tr("to").c_str(), temp.Str());
    return copied;
  }

  const tPreOptions& options_;
  const bool writeFiles_;
  const char* const sourceText_;
  tDiskManLocal files_{"", ""};
  precomp::NorelPre16 engine_;  // one engine for every file of the call
  bool pages_ = false;
  bool contents_ = false;
};

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, tPreOptions& options) {
  if (argc <= 0) return false;
  options.debug = false;
  options.captureFatal = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv && argv[i] ? argv[i] : "";
    std::string value;
    auto is = [&](const char* prefix) {
      const size_t n = strlen(prefix);
      if (arg.compare(0, n, prefix) != 0) return false;
      value = arg.substr(n);
      return true;
    };
    if (is("@E")) {
      options.environment = value;
    } else if (is("-I")) {
      options.includeFolders = Unquoted(value);
    } else if (is("-T")) {
      options.trace = true;
    } else if (is("/DHTTPSEND")) {
      options.pageSend = true;
    } else if (is("/QBH_DEBUGINFO")) {
      options.pageDebugInfo = true;
    } else if (is("@F")) {
      options.sources.push_back(Unquoted(value));
    } else if (is("@L")) {
      tDiskManLocal files("", "");
      std::string list;
      if (!ReadWholeFile(files, value.c_str(), list)) continue;
      for (size_t start = 0;;) {
        const size_t semicolon = list.find(';', start);
        options.sources.push_back(list.substr(start, semicolon - start));
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
      }
    } else if (is("@D")) {
      options.folder = value;
    } else if (is("@I")) {
      options.processId = value;
    } else if (is("@O")) {
      options.outputFolder = value;
    } else if (is("@@DEBUG")) {
      options.debug = true;
    } else if (is("@@NOCAPTFATAL")) {
      options.captureFatal = false;
    } else if (arg.find(' ') != std::string::npos) {
      tTokList pieces(arg.c_str(), " ");
      for (tNode<tString>* n = pieces.Oldest(); n; n = n->newer) {
        const std::string piece = TrimBlanks(n->item->Str());
        if (!piece.empty()) options.engineArgs.push_back(piece);
      }
    } else {
      options.engineArgs.push_back(arg);
    }
  }
  return !options.environment.empty() && !options.folder.empty() && !options.processId.empty();
}

int Preprocessor(int argc, const char* const* argv, tString& errorText, tString& outputText, bool writeFiles,
                 const tString* includeFolders, const char* sourceText) {
  if (argc == 2 && argv && argv[1] && _stricmp(argv[1], "-v") == 0) {
    PrintBanner();
    return kPreOk;
  }
  tPreOptions options;
  if (!ParseCommandLine(argc, argv, options)) {
    vekprintf("%s %s.", "NOREL", Tr("preprocessor only runs when called by Quillwork").c_str());
    return kPreUsage;
  }
  if (includeFolders && includeFolders->Len() > 0) options.includeFolders = includeFolders->Str();
  if (!sourceText && options.sources.empty()) return kPreUsage;
  // Sources are outside input: whatever a file makes the engine's base
  // library refuse ends as that file's error, never past this call.
  try {
    tPreRun run(options, writeFiles, sourceText);
    return run.Run(errorText, outputText);
  } catch (tAssertException* e) {
    errorText = e->message && *e->message ? e->message : "assert failed";
    errorText += "\n";
    delete e;
  } catch (const std::exception& e) {
    errorText = e.what();
    errorText += "\n";
  }
  vekprintf("%s", errorText.Str());
  outputText = "";
  return kPreFailed;
}

void splitNorelc(const std::string& text, const std::string& delimiters, std::vector<std::string>& pieces) {
  std::string piece;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      piece += c;
    } else if (!quoted && delimiters.find(c) != std::string::npos) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
}

int executeQbpreDll(int, const char* argumentText, tString& errorText, tString& outputText,
                    const tString& includeFolders, const char* sourceText) {
  std::vector<std::string> pieces;
  splitNorelc(argumentText ? argumentText : "", " ", pieces);
  std::vector<const char*> argv{nullptr};
  for (const std::string& piece : pieces) argv.push_back(piece.c_str());
  return Preprocessor(static_cast<int>(argv.size()), argv.data(), errorText, outputText, false, &includeFolders,
                      sourceText);
}

}  // namespace qbpre
