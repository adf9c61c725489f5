#include "compiler/preprocessor/htmlpage.h"

#include <cstring>

#include "compiler/preprocessor/dialogblocks.h"

namespace qbpre {

namespace {

constexpr size_t kTextLinesPerFunction = 31;

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Replaces every c after position `from` by `with`.
void SpliceQuote(std::string& text, char c, const std::string& with, size_t from) {
  for (size_t at = text.find(c, from); at != std::string::npos; at = text.find(c, at + with.size()))
    text.replace(at, 1, with);
}

// Whether a line holds <%= ... %> with its first %> behind its first <%=.
bool HoldsExpression(const std::string& line) {
  const size_t open = line.find("<%=");
  const size_t close = line.find("%>");
  return open != std::string::npos && close != std::string::npos && close >= open + 3;
}

// The generated source of one page.
class tPageWriter {
 public:
  tPageWriter(bool debugInfo, bool httpSend) : debug_(debugInfo), httpSend_(httpSend) {}

  void Line(const std::string& raw) {
    ++line_;
    const std::string trimmed = TrimLine(raw);
    if (StartsWithNoCase(trimmed, "#DEFINE") || StartsWithNoCase(trimmed, "#INCLUDE")) {
      header_ += raw + "\n";
      body_ += "\n";
    } else if (trimmed.size() > 4 && trimmed.compare(0, 2, "<%") == 0 && trimmed[2] != '=' && EndsWith(trimmed, "%>")) {
      SyncLine();
      Code(trimmed.substr(2, trimmed.size() - 4));
      due_ = true;
    } else if (HoldsExpression(trimmed)) {
      SyncLine();
      body_ += "__Response += " + EvalInLine(trimmed) + " + CRLF\n";
      if (httpSend_) body_ += Ignore() + "__Response := HttpSend(__Response)\n";
      due_ = true;
    } else {
      Mixed(raw);
    }
  }

  std::string Result(const std::string& name, bool userPage) {
    if (textFunction_ > 0) Close(true);
    std::string out = "#include \"DEDEDIZ.OR\"\n#define CRLF CHR(13)+CHR(10)\n" + header_ + "\n";
    out += userPage ? "USERHTML Function " : "HTML Function ";
    out += name + "(__aCookies,__aPostParms,__nProcId,__aProcParms,__cHTTPPage)\n";
    out += Ignore() + "Local __Response := \"\"\n\n";
    out += body_ + "\n";
    out += Ignore() + "Return(__Response)\n\n";
    out += textFunctions_;
    return out;
  }

 private:
  // A line that is neither a header line, nor all script, nor an expression
  // line: its pieces of text and script in turn. Text pieces that end at a
  // "," ";" tab or at the end of the line wait in the line buffer for the end
  // of the line; the pieces that end at "<%" are emitted at once.
  void Mixed(const std::string& raw) {
    std::string segment;
    std::string buffer;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      segment += c;
      bool script = false;
      bool text = false;
      if (segment.size() > 2 && EndsWith(segment, "%>")) {
        segment.resize(segment.size() - 2);
        script = true;
      } else if (segment.size() > 2 && EndsWith(segment, "<%")) {
        segment.resize(segment.size() - 2);
        text = true;
      }
      if (segment == "<%") {
        segment.clear();
        due_ = true;
        scriptMode_ = true;
        SyncLine();
      } else if (segment == "%>") {
        segment.clear();
        scriptMode_ = false;
      } else if (!script && !text && (c == ',' || c == ';' || c == '\t' || c == '\n' || i + 1 == raw.size())) {
        buffer += segment;
        segment.clear();
      }
      if (script) {
        Code(segment);
        segment.clear();
        scriptMode_ = false;
      } else if (text) {
        Emit(segment, false);
        segment.clear();
        due_ = true;
        SyncLine();
        scriptMode_ = true;
      }
    }
    if (scriptMode_)
      Code(buffer);
    else
      Emit(buffer, true);
  }

  void Emit(std::string text, bool atLineEnd) {
    const char quote = PrepareQuotes(text);
    if (textFunction_ == 0 || textLines_ >= kTextLinesPerFunction || due_) {
      if (textFunction_ > 0) Close(false);
      ++textFunction_;
      const std::string function = "PlainH_" + std::to_string(textFunction_) + "()";
      textFunctions_ += "Static Function " + function + "\n" + Ignore() + "Local __Response := \"\"\n\n";
      body_ += Ignore() + "__Response += " + function + "\n";
      textLines_ = 0;
      if (atLineEnd) due_ = false;
    }
    textFunctions_ += Ignore() + "__Response += " + quote + text + quote + " + CRLF\n";
    ++textLines_;
  }

  // Closes the open text function; the last one's return carries no marker.
  void Close(bool last) {
    if (httpSend_) textFunctions_ += Ignore() + "__Response := HTTPSend(__Response)\n";
    textFunctions_ += last ? "Return(__Response)\n" : Ignore() + "Return(__Response)\n\n";
  }

  void Code(const std::string& code) {
    body_ += code + "\n";
    lastScript_ = UpperAscii(code);
  }

  // The synchronisation line, left out right after a DO CASE, where no
  // statement may stand before the first CASE.
  void SyncLine() {
    if (!debug_) return;
    if (lastScript_.find("DO") != std::string::npos && lastScript_.find("CASE") != std::string::npos) return;
    body_ += Sync();
  }
  std::string Sync() const { return std::string(SYNCHRONIZE_DEBUG) + std::to_string(line_) + ")\n"; }
  std::string Ignore() const { return debug_ ? std::string(IGNORE_DEBUG_LINE) + "\n" : std::string(); }

  const bool debug_;
  const bool httpSend_;
  std::string header_;
  std::string body_;
  std::string textFunctions_;
  int line_ = 0;
  int textFunction_ = 0;  // the number of the open text function (0: none yet)
  size_t textLines_ = 0;
  bool due_ = false;  // the next text starts a new text function
  bool scriptMode_ = false;
  std::string lastScript_;  // upper-cased
};

}  // namespace

char PrepareQuotes(std::string& text) {
  const size_t single = text.find('\'');
  const size_t dbl = text.find('"');
  if (single == std::string::npos) return '\'';
  if (dbl == std::string::npos) return '"';
  if (single < dbl) {
    SpliceQuote(text, '"', "\" + CHR(34) + \"", 0);
    return '"';
  }
  SpliceQuote(text, '\'', "' + CHR(39) + '", dbl);
  return '\'';
}

std::string EvalInLine(const std::string& line) {
  std::string out;
  std::string rest = line;
  for (;;) {
    const size_t open = rest.find("<%=");
    const size_t close = rest.find("%>");
    std::string before = rest.substr(0, open);
    const std::string value = rest.substr(open + 3, close - open - 3);
    const char quote = PrepareQuotes(before);
    out += quote + before + quote + " + cValToChar(" + value + ") + ";
    rest = rest.substr(close + 2);
    if (HoldsExpression(rest)) continue;
    const char last = PrepareQuotes(rest);
    out += last + rest + last;
    return out;
  }
}

size_t HTMLParse(std::string& text, const std::string& name, bool debugInfo, bool userPage, bool httpSend) {
  tPageWriter writer(debugInfo, httpSend);
  for (const std::string& line : SplitLines(text)) writer.Line(line);
  text = writer.Result(name, userPage);
  return text.size();
}

bool DoQBHPreprocessor(tDiskManLocal& files, tPreSourceList& sources, bool debugInfo, bool httpSend) {
  bool found = false;
  for (tPreSource& source : sources) {
    tString drive, dir, name, ext;
    SplitPath(TrimBlanks(source.name).c_str(), drive, dir, name, ext, false, false);
    const tTranslatedExt* page = TranslatedExt(ext.Str(), tTranslator::kPage);
    if (!page) continue;
    found = true;
    std::string text;
    if (!SourceText(files, source, text) || text.empty()) continue;
    HTMLParse(text, name.Str(), debugInfo, page->namingExt == std::string("ahu"), httpSend);
    source.text = std::move(text);
    source.hasText = true;
    source.translatedBy = tTranslator::kPage;
  }
  return found;
}

}  // namespace qbpre
