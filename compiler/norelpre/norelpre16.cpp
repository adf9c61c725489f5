#include "compiler/norelpre/norelpre16.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/vektr.h"

namespace precomp {

namespace {

// A define's value is cut to this many characters; paths are taken whole.
constexpr int kMaxDefineValue = 255;

// The argument markers, in the order they are looked for; the first group
// with a marker anywhere in the argument decides what the argument is.
enum class tArgKind { kSource, kStdHeader, kIgnored, kInclude, kDefine };
struct tArgGroup {
  tArgKind kind;
  const char* markers[8];
};
constexpr tArgGroup kArgGroups[] = {
    {tArgKind::kSource, {"-F"}},
    {tArgKind::kStdHeader, {"/U", "/u", "-U", "-u"}},
    {tArgKind::kIgnored, {"/N", "/n", "-N", "-n", "/S", "/s", "-S", "-s"}},
    {tArgKind::kInclude, {"/I", "/i", "-I", "-i"}},
    {tArgKind::kIgnored, {"/P", "/p", "-P", "-p"}},
    {tArgKind::kDefine, {"/D", "/d", "-D", "-d"}},
};

void AddFolders(tAutoArray<tString>* list, const char* text) {
  tTokList pieces(text, ";");
  for (tNode<tString>* n = pieces.Oldest(); n; n = n->newer) list->Add(new tString(*n->item));
}

tString RunError(const tString& base, unsigned line, const char* message) {
  tString error(base);
  error += "(";
  error += uitostrz(line);
  error += ") ";
  error += vekTr("Error");
  error += " ";
  error += message;
  error += "\n";
  return error;
}

}  // namespace

NorelPre16::~NorelPre16() { sources.Destroy(); }

void NorelPre16::Init(tAutoArray<tString>& args, unsigned char skipEnvironment) {
  reset();
  clear();
  sources.Destroy();
  blockStack.Empty();
  funcStack.Empty();
  if (!skipEnvironment) {
    if (const char* include = getenv("INCLUDE")) AddFolders(IncludePath(), include);
  }
  for (int a = 0; a < args.Count(); ++a) {
    const char* arg = args[a]->Str();
    const tArgGroup* group = nullptr;
    const char* at = nullptr;
    const char* marker = nullptr;
    for (const tArgGroup& g : kArgGroups) {
      for (const char* m : g.markers) {
        if (!m) break;
        if ((at = strstr(arg, m))) {
          marker = m;
          break;
        }
      }
      if (at) {
        group = &g;
        break;
      }
    }
    if (!group) continue;
    const char* start = at + strlen(marker);
    const size_t length = group->kind == tArgKind::kDefine ? strnlen(start, kMaxDefineValue) : strlen(start);
    const tString value = length > 0 ? tString(start, 0, static_cast<unsigned long>(length)) : tString();
    switch (group->kind) {
      case tArgKind::kSource: {
        auto* source = new tString(value);
        adjFileName(*source, 0);
        sources.Add(source);
        break;
      }
      case tArgKind::kStdHeader:
        stdHeader = value;
        break;
      case tArgKind::kInclude:
        AddFolders(IncludePath(), value.Str());
        break;
      case tArgKind::kDefine: {
        const char* eq = strchr(value.Str(), '=');
        const tString name = eq ? tString(value.Str(), 0, static_cast<unsigned long>(eq - value.Str())) : value;
        auto* body = new tAutoArray<tSpcString>;
        if (eq) body->Add(new tSpcString(tString(eq + 1)));
        defines()->Add(new tTranslate(this, 0, 1, name.Str(), body));
        break;
      }
      case tArgKind::kIgnored:
        break;
    }
  }
}

void NorelPre16::doIt(tString& output, tString& error) {
  for (int i = 0;; ++i) {
    if (memText ? i > 0 : i >= sources.Count()) break;
    const tString source(i < sources.Count() ? *sources[i] : tString());
    tString drive, folder, base, ext;
    SplitSourcePath(source.Str(), drive, folder, base, ext);
    const tString dir = drive + folder;
    if (!memText && !fileService.FileExists(source.Str(), 0, false)) {
      error = vekTr("File not found");
      error += " ";
      error += base;
      error += "\n";
      vekprintf("%s", error.Str());
      return;
    }
    try {
      int depth = 0;
      if (compile(source.Str(), dir.Str(), error, 0, memText)) processLines(output, depth);
    } catch (SSException& e) {
      error = RunError(base, *errLine(), e.Text());
      vekprintf("%s", error.Str());
      return;
    } catch (tAssertException* e) {
      const std::unique_ptr<tAssertException> held(e);
      tString report(e->message && *e->message ? e->message : "assert failed");
      report += " ";
      report += vekTr("in file");
      report += " ";
      report += e->file ? e->file : "";
      report += " ";
      report += vekTr("at line");
      report += " ";
      report += uitostrz(e->line);
      vekprintf("%s\n", report.Str());
      // A run that failed on an assertion reports it like any other error.
      error = RunError(base, *errLine(), report.Str());
      return;
    } catch (const std::exception& e) {
      error = RunError(base, *errLine(), e.what());
      vekprintf("%s", error.Str());
      return;
    }
  }
}

}  // namespace precomp
