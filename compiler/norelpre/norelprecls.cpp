#include "compiler/norelpre/norelprecls.h"

#include <cstring>
#include <memory>

#include "compiler/norelpre/exprcheck.h"
#include "compiler/norelpre/norelpretokens.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace precomp {

extern const SSLexTableImage s_lexTable;
extern const SSYaccTableImage s_yaccTable;

namespace {

// The preprocessor's errors: the code and its message. The numbers in the
// texts of 2028 and 2069 differ from their codes; both texts stand as they are.
struct tErrorText {
  int code;
  const char* text;
};
constexpr tErrorText kErrors[] = {
    {2001, "C2001  Syntax error:"},
    {2002, "C2002  Statement unterminated at end of line/unbalanced parentesis/brackets"},
    {2006, "C2006  Statement not allowed outside procedure or function"},
    {2009, "C2009  Invalid use of @ (pass by reference) operator"},
    {2011, "C2011  EXIT statement with no loop in sight"},
    {2012, "C2012  LOOP statement with no loop in sight"},
    {2013, "C2013  EXIT statement violates enclosing SEQUENCE"},
    {2014, "C2014  LOOP statement violates enclosing SEQUENCE"},
    {2024, "C2024  Unclosed control structures"},
    {2025, "C2025  ELSE does not match IF"},
    {2026, "C2026  ELSEIF does not match IF"},
    {2027, "C2027  ENDIF does not match IF"},
    {2028, "C2029  ENDDO does not match WHILE"},
    {2029, "C2029  NEXT does not match FOR"},
    {2030, "C2030  ENDCASE does not match CASE"},
    {2032, "C2032  END SEQUENCE does not match BEGIN SEQUENCE"},
    {2033, "C2033  END TRY does not match TRY"},
    {2051, "C2051  LOCAL declaration follows executable statement"},
    {2069, "C2068  #ifdef/#ifndef without #endif"},
    {2070, "C2070  #else does not match #ifdef"},
    {2078, "C2078  Circular #translate/#command/#define"},
    {2090, "C2090  File not found "},
    {2091, "C2091  Circular #include "},
    {2092, "C2092  #include nested deeper than 100 files"},
};

bool EndsWithLineFeed(const tString& text) { return text.Len() > 0 && text.Str()[text.Len() - 1] == '\n'; }

void Put(tString& out, const char* text) { AppendText(out, text, static_cast<int>(strlen(text))); }

// Removes every line feed at the end of the text.
void TrimLineFeeds(tString& text) {
  int n = text.Len();
  while (n > 0 && text.Str()[n - 1] == '\n') --n;
  if (n < text.Len()) text.Remove(n, 0);
}

// Whether a line holds anything at all.
bool HoldsAnything(const tTknString& line) {
  return line.rewritten || line.tokens.Count() > 0 || line.include || line.defineRule || line.commandRule ||
         line.translateRule;
}

}  // namespace

const char* NorelPreErrorText(int code) {
  for (const tErrorText& e : kErrors)
    if (e.code == code) return e.text;
  return nullptr;
}

// ---- stack elements and the lexer --------------------------------------------------

tNorelPreStackElement::~tNorelPreStackElement() {
  if (matchMarker || resultMarker || tokenList || token) DeleteValues();
}

namespace {
// A token with the same text, spacing, kind and column.
tSpcString* OwnCopy(const tSpcString& token) {
  auto* copy = new tSpcString(token);
  copy->column = token.column;
  return copy;
}
}  // namespace

tSpcString* tNorelPreStackElement::TakeToken() {
  tSpcString* held = Take(token);
  if (!tokenShared || !held) return held;
  tokenShared = false;
  return OwnCopy(*held);
}

void tNorelPreStackElement::OwnList() {
  listShared = false;
  if (!tokenList) return;
  tSpcString** items = tokenList->Items();
  for (int i = 0; i < tokenList->Count(); ++i) items[i] = OwnCopy(*items[i]);
}

tAutoArray<tSpcString>* tNorelPreStackElement::TakeTokenList() {
  if (listShared) OwnList();
  return Take(tokenList);
}

void tNorelPreStackElement::MoveTokenFrom(tNorelPreStackElement& other) {
  if (&other == this) return;
  token = Take(other.token);
  tokenShared = other.tokenShared;
  other.tokenShared = false;
}

void tNorelPreStackElement::AppendTokenFrom(tNorelPreStackElement& other) {
  if (!tokenList) {
    tokenList = new tTokenList;
    listShared = true;  // nothing in it yet
  }
  if (!other.token) return;
  if (other.tokenShared && listShared) {
    other.tokenShared = false;
    Push(*tokenList, Take(other.token));
    return;
  }
  if (listShared) OwnList();
  Push(*tokenList, other.TakeToken());
}

void tNorelPreStackElement::DropTokenList() {
  if (tokenList && listShared) tokenList->tArray<tSpcString>::Destroy();
  listShared = false;
  delete Take(tokenList);
}

void tNorelPreStackElement::DeleteValues() {
  delete Take(matchMarker);
  delete Take(resultMarker);
  DropTokenList();
  if (tokenShared)
    token = nullptr;
  else
    delete Take(token);
  tokenShared = false;
}

const char* NorelPreLexClass::tokenToConstChar(int n) { return NorelPreTokenName(n); }

// ---- construction ------------------------------------------------------------------------

NorelPreYaccClass::NorelPreYaccClass()
    : stdHeader("std.ch"),
      lexTable(new SSLexTable(s_lexTable, "norelpre.dfa")),
      yaccTable(new SSYaccTable(s_yaccTable, sizeof s_yaccTable, "norelpre.llr")) {}

NorelPreYaccClass::~NorelPreYaccClass() {
  destroying = true;
  clear();
  FreeOutputRoom();
  includePathList.Destroy();
  delete lexTable;
  delete yaccTable;
}

void NorelPreYaccClass::clear() {
  reset();
  delete lexer;
  lexer = nullptr;
  delete consumer;
  consumer = nullptr;
  DropRuleConstruction();
  sqlColumns = "";
  sqlNoParser = 0;
  if (!parent) {
    includePathList.Destroy();
    copyPath = "";
    copyText = "";
    copyName = "";
  }
  DestroyLines();
  delete spareTokenList;
  spareTokenList = nullptr;
  includes.Destroy();
  ifStack.Destroy();
  skipping = 0;
  if (!parent) {
    if (destroying) {
      delete exprChecker;  // a reused engine keeps it, and what it checked
      exprChecker = nullptr;
    }
    if (dynDefineRules) dynDefineRules->tArray<tBaseXChg>::Destroy();  // the rules belong to their lines
    delete dynDefineRules;
    dynDefineRules = nullptr;
    delete defineRules;
    defineRules = nullptr;
    delete commandRules;
    commandRules = nullptr;
    delete translateRules;
    translateRules = nullptr;
    if (runMemory) runMemory->EndRun();
  }
}

void NorelPreYaccClass::DropRuleConstruction() {
  delete matchHead;
  matchHead = matchTail = nullptr;
  delete resultHead;
  resultHead = resultTail = nullptr;
  lastResultOptHead = nullptr;
  matchOpen = matchGroups = resultOpen = resultGroups = 0;
  matchTails.Destroy();
  resultTails.Destroy();
}

void NorelPreYaccClass::DestroyLines() {
  // The block stacks point at lines; a structure left open by lines that go
  // away cannot be checked any more.
  for (tPrgStack* stack : {&blockStack, &funcStack})
    if (stack->PointsInto(lines)) stack->Empty();
  NorelPreYaccClass* root = Root();
  for (int i = 0; i < lines.Count(); ++i) {
    tTknString* line = lines[i];
    if (line->defineRule) {
      if (root->dynDefineRules) {
        const int at = root->dynDefineRules->IndexOf(line->defineRule);
        if (at >= 0) root->dynDefineRules->Remove(at);
      }
      delete line->defineRule;
      line->defineRule = nullptr;
    }
    delete line->commandRule;
    line->commandRule = nullptr;
    delete line->translateRule;
    line->translateRule = nullptr;
  }
  if (destroying) {
    lines.Destroy();
    return;
  }
  // The list keeps its room for the lines of the engine's next file: freeing
  // a large block makes the C allocator sort every small block freed before.
  for (int i = 0; i < lines.Count(); ++i) {
    tTknString* line = lines.Items()[i];
    lines.Items()[i] = nullptr;
    delete line;
  }
  lines.SetCount(0);
}

void NorelPreYaccClass::FreeOutputRoom() {
  tMovableArray<tSpcString> owner;
  owner.GiveRoom(outputRoom);
  outputRoom = {};
}

// ---- the root's shared objects -------------------------------------------------------

namespace {
tXChgArray* Created(tXChgArray*& table) {
  if (!table) table = new tXChgArray;
  return table;
}
}  // namespace

tXChgArray* NorelPreYaccClass::defines() { return Created(Root()->defineRules); }

tXChgArray* NorelPreYaccClass::translates() { return Created(Root()->translateRules); }

tXChgArray* NorelPreYaccClass::commands() { return Created(Root()->commandRules); }

tXChgArray* NorelPreYaccClass::dynDefines() { return Created(Root()->dynDefineRules); }

tAutoArray<tString>* NorelPreYaccClass::IncludePath() { return &Root()->includePathList; }

unsigned* NorelPreYaccClass::errLine() { return &Root()->errorLine; }

int* NorelPreYaccClass::errColumn() { return &Root()->errorColumn; }

tRunMemory* NorelPreYaccClass::RunMemory() {
  NorelPreYaccClass* root = Root();
  if (!root->runMemory) root->runMemory = std::make_unique<tRunMemory>();
  return root->runMemory.get();
}

AYaccClass* NorelPreYaccClass::NorelYacc() {
  NorelPreYaccClass* root = Root();
  if (!root->exprChecker) root->exprChecker = new AYaccClass;
  return root->exprChecker;
}

// ---- errors ---------------------------------------------------------------------------

void NorelPreYaccClass::exception(int code, tTknString* line, const char* extra) {
  if (line) *errLine() = static_cast<unsigned>(line->lineNumber);
  tString message;
  if (code == 2001 && isInclude) {
    message = filePath;
    message += "(";
    message += itostrz(curLine);
    message += ") ";
    message += vekTr("Error");
    message += " ";
  }
  const char* text = NorelPreErrorText(code);
  if (text) message += text;
  if ((code == 2090 || code == 2091) && extra) message += extra;
  throw SSException(code, message.Str());
}

void NorelPreYaccClass::error(int, SSLexLexeme& lexeme) {
  *errLine() = static_cast<unsigned>(lexeme.line);
  *errColumn() = lexeme.column;
  exception(2001, nullptr, nullptr);
}

SSYaccStackElement* NorelPreYaccClass::stackElement() { return new tNorelPreStackElement; }

// ---- compile ---------------------------------------------------------------------------

namespace {

// Keeps an engine on the root's list of files being read while it parses.
class tActiveFile {
 public:
  tActiveFile(tArray<NorelPreYaccClass>& active, NorelPreYaccClass* engine) : active_(active) { active_.Add(engine); }
  ~tActiveFile() { active_.RemoveLast(); }

 private:
  tArray<NorelPreYaccClass>& active_;
};

bool EndsWithYelk(const char* name) {
  tString upper(name ? name : "");
  upper.Upper();
  return upper.Len() >= 5 && strcmp(upper.Str() + upper.Len() - 5, ".YELK") == 0;
}

}  // namespace

bool NorelPreYaccClass::compile(const char* name, const char* dir, tString& text, unsigned char include,
                                const char* source) {
  const tRunScope scope(RunMemory());
  isInclude = include;
  if (!include && EndsWithYelk(name)) (parent ? parent : this)->yelkMode = 1;

  if (source) {
    filePath = name ? name : "";
    sourceText = source;
    realPath = "";
    workDir = BaseDir();  // nothing is read: relative names start where the caller stands
  } else {
    if (!include && !yelkMode && dbHeaderMissing) {
      *errLine() = 0;
      exception(2090, nullptr, "GDPIRSKDEF.CH or GDCTRDEF.CH");
    }
    tString foundName;
    if (!loadfile(name, dir, text, foundName)) {
      if (parent && parent->yelkMode &&
          (_stricmp(requestedName.Str(), "GDCTRDEF.CH") == 0 || _stricmp(requestedName.Str(), "GDPIRSKDEF.CH") == 0)) {
        parent->yelkMode = 0;
        parent->dbHeaderMissing = 1;
        return false;
      }
      *errLine() = static_cast<unsigned>((parent ? parent : this)->curLine);
      exception(2090, nullptr, requestedName.Str());
    }
  }
  if (parent && parent->yelkMode) parent->yelkMode = 0;

  CheckCycle();
  tActiveFile activeFile(Root()->active, this);

  DestroyLines();
  CutLines();

  delete lexer;
  lexer = nullptr;
  delete consumer;
  consumer = new SSLexStringConsumer(sourceText.Str(), 0);
  lexer = new NorelPreLexClass(consumer, lexTable);
  setTable(yaccTable);
  setLexer(lexer);
  aheadCount = aheadNext = 0;
  lineStart = true;
  plainLineRead = false;
  bool accepted;
  try {
    accepted = parse();
  } catch (SSException& e) {
    DropReadAhead();
    // The lexer's own error names its line in the text; the run reports it too.
    if (e.Code() == 105) *errLine() = static_cast<unsigned>(e.Line());
    throw;
  } catch (...) {
    DropReadAhead();
    throw;
  }
  DropReadAhead();
  if (!accepted) exception(2001, nullptr, nullptr);

  if (ifStack.Count() > 0) {
    *errLine() = ifStack[ifStack.Count() - 1]->line;
    *errColumn() = 0;
    exception(2069, nullptr, nullptr);
  }
  return true;
}

void NorelPreYaccClass::DropReadAhead() {
  // Its room goes too: a long line would otherwise stay held by an idle engine.
  std::vector<SSLexLexeme>().swap(ahead);
  aheadCount = aheadNext = 0;
}

void NorelPreYaccClass::CutLines() {
  const char* text = sourceText.Str();
  const int length = sourceText.Len();
  int nextLf = -1;  // the first line feed from here on (length: none), once looked up
  int number = 1;
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != '\n' && text[i] != '\r') {
      // On to the next line end (the text may hold NUL bytes: no strcspn).
      if (nextLf < i) {
        const void* lf = memchr(text + i, '\n', static_cast<size_t>(length - i));
        nextLf = lf ? static_cast<int>(static_cast<const char*>(lf) - text) : length;
      }
      const void* cr = memchr(text + i, '\r', static_cast<size_t>(nextLf - i));
      i = cr ? static_cast<int>(static_cast<const char*>(cr) - text) : nextLf;
      if (i >= length) break;
    }
    auto* line = new tTknString(number++);
    line->raw = text + start;
    line->rawLength = static_cast<size_t>(i - start + 1);
    lines.Add(line);
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;  // CR LF is one line end
    start = i + 1;
  }
  // A last line without a line end is kept: the lexer ends it with one.
  if (start < length || lines.Count() == 0) {
    auto* line = new tTknString(number);
    if (start < length) {
      line->raw = text + start;
      line->rawLength = static_cast<size_t>(length - start);
    }
    lines.Add(line);
  }
}

// ---- writing the lines out ------------------------------------------------------------------

void NorelPreYaccClass::WriteMarker(tString& out, int line, const tString& name) {
  if (!EndsWithLineFeed(out)) Put(out, "\n");
  WriteMarkerText(out, line, name);
}

void NorelPreYaccClass::WriteMarkerText(tString& out, int line, const tString& name) {
  tString marker("#line ");
  marker += itostrz(line);
  marker += " \"";
  marker += name;
  marker += "\"\n";
  AppendText(out, marker);
}

void NorelPreYaccClass::RegisterDefine(tTknString& line) {
  tBaseXChg* rule = line.defineRule;
  line.defineRule = nullptr;
  rule->pendingLine = nullptr;
  tXChgArray* pending = dynDefines();
  const int at = pending->IndexOf(rule);
  if (at >= 0) pending->Remove(at);  // registered: no longer pending
  tXChgArray* table = defines();
  int lo = 0;
  int hi = -1;
  if (table->FindRange(rule->key.Str(), false, lo, hi) && lo == hi) DeleteAt(*table, lo);
  table->Add(rule);
}

void NorelPreYaccClass::processLines(tString& out, int& depth) {
  const tRunScope scope(RunMemory());
  ++depth;
  try {
    bool done = false;
    if (isInclude) {
      TrimLineFeeds(out);
      if (out.Len() > 0) Put(out, "\n");
      if (foundDir.Len() > 0 && !strstr(filePath.Str(), foundDir.Str())) filePath = foundDir + filePath;
      WriteMarkerText(out, 1, filePath);
      if (lines.Count() == 0) {
        done = true;
      } else {
        bool anyToken = false;
        for (int i = 0; i < lines.Count() && !anyToken; ++i) anyToken = lines[i]->tokens.Count() > 0;
        if (!anyToken) {
          // Only the nested includes have text.
          bool afterInclude = false;
          for (int i = 0; i < lines.Count(); ++i) {
            tTknString* line = lines[i];
            if (!HoldsAnything(*line)) continue;
            if (afterInclude) WriteMarker(out, line->lineNumber, requestedName);
            if (line->include) {
              line->include->child->processLines(out, depth);
              afterInclude = true;
            } else {
              afterInclude = false;
            }
          }
          done = true;
        }
      }
    }

    if (!done) {
      const tString& markerName = parent ? requestedName : filePath;
      bool afterInclude = false;
      for (int i = 0; i < lines.Count(); ++i) {
        tTknString* line = lines[i];
        if (line->defineRule || line->commandRule || line->translateRule) {
          if (afterInclude) WriteMarker(out, line->lineNumber, markerName);
          if (line->defineRule) {
            RegisterDefine(*line);
          } else if (line->commandRule) {
            commands()->Add(line->commandRule);
            line->commandRule = nullptr;
          } else {
            translates()->Add(line->translateRule);
            line->translateRule = nullptr;
          }
          Put(out, "\n");
          afterInclude = false;
        } else if (!line->include) {
          if (afterInclude) {
            if (!HoldsAnything(*line)) continue;  // blank lines right after an include are dropped
            WriteMarker(out, line->lineNumber, markerName);
          }
          processLine(*line, out, 0);
          afterInclude = false;
        } else {
          if (afterInclude) WriteMarker(out, line->lineNumber, markerName);
          line->include->child->processLines(out, depth);
          afterInclude = true;
        }
      }
      if (afterInclude) WriteMarker(out, lines.Count(), markerName);
      TrimLineFeeds(out);
      Put(out, "\n");
    }
  } catch (...) {
    --depth;
    throw;
  }
  --depth;
  if (depth == 0 && blockStack.IsOpen()) {
    *errLine() = static_cast<unsigned>(blockStack.Innermost()->opener->lineNumber);
    exception(2024, nullptr, nullptr);
  }
}

// ---- tokens ---------------------------------------------------------------------------------

void NorelPreYaccClass::AddToken(tSpcString* token) {
  std::unique_ptr<tSpcString> held(token);
  tTknString* line = LineAt(curLine);
  if (!line) line = lines[curLine - 1];  // outside the text: the container refuses
  if (line->subLines.Count() > 0) line = line->subLines[line->subLines.Count() - 1];
  Push(line->tokens, held.release());
}

}  // namespace precomp
