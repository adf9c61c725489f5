// The reductions of the directive grammar (norelpre.y), one named function per
// production or family of productions, dispatched on the production number by
// the table at the end of this file.
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/norelpretokens.h"
#include "compiler/norelpre/sqlblock.h"
#include "compiler/norelpre/tokenkinds.h"
#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace precomp {

namespace {

constexpr char kRedFile[] = "norelprered";

// Optional groups nest at most this deep in a rule pattern: the markers are
// walked recursively through their clauses.
constexpr int kMaxOptionalDepth = 64;


using TokenList = tAutoArray<tSpcString>;

// Whether a line's bytes hold "//" before their first NUL byte (a line is
// read as text up to there).
bool HoldsLineComment(std::string_view raw) {
  const size_t end = raw.find('\0');
  const std::string_view text = end == std::string_view::npos ? raw : raw.substr(0, end);
  return text.find("//") != std::string_view::npos;
}

// Empties a string (no call when it is empty already).
void Clear(tString& text) {
  if (!text.IsNullRef()) text = tString();
}

tSpcString* NewToken(const tString& text, const tString& spacing, int kind, int column) {
  auto* token = new tSpcString(text);
  token->spacing = spacing;
  token->kind = kind;
  token->column = column;
  return token;
}

// The name token of a marker (an empty one when the name made none).
const tSpcString& NameOf(const std::unique_ptr<tSpcString>& name) {
  static const tSpcString kNone;
  return name ? *name : kNone;
}

// A token with the same text, spacing, kind and column.
tSpcString* Twin(const tSpcString& token) {
  auto* twin = new tSpcString(token);
  twin->column = token.column;
  return twin;
}

}  // namespace

struct tReductions {
  using Engine = NorelPreYaccClass;
  using Element = tNorelPreStackElement;

  static SSLexLexeme* Lexeme(Engine& g, int k) { return g.eleFromProd(k)->lexeme(); }
  // The line of the k-th right-side symbol's lexeme (1 when it has none).
  static int LineOf(Engine& g, int k) {
    SSLexLexeme* lexeme = Lexeme(g, k);
    return lexeme && lexeme->line > 0 ? lexeme->line : 1;
  }
  // The line record numbered n; a number outside the text makes the
  // container refuse with its assertion.
  static tTknString& Line(Engine& g, int n) { return *g.lines[n - 1]; }
  // An optional group opened too deep is refused like one left open.
  static void CheckDepth(Engine& g, const tArray<tMatchMarker>& tails, int line) {
    if (tails.Count() < kMaxOptionalDepth) return;
    tString text = vekTr("invalid opt command line");
    text += " ";
    text += itostrz(line);
    DoAssert(kRedFile, 163, text.Str(), 0);
  }
  static void ClearLine(tTknString& line) {
    line.tokens.Destroy();
    line.subLines.Destroy();
  }

  // lineList -> lineList line (1), lineList -> line (2), and the parts of an
  // SQL block that carry nothing (137 to 139, 149, 150).
  static void Nothing(Engine&, Element*, int) {}

  // line -> '\n' (3)
  static void EmptyLine(Engine& g, Element*, int) {
    g.curLine = LineOf(g, 0);
    if (g.plainLineRead) {
      // The line's terminals went in without the grammar: it ends as a
      // token line (5) does.
      g.plainLineRead = false;
    } else {
      tTknString& line = Line(g, g.curLine);
      if (HoldsLineComment(line.RawText())) line.rewritten = 1;
    }
    Clear(g.pendingSpacing);
  }

  // line -> directive '\n' (4)
  static void DirectiveLine(Engine& g, Element*, int) {
    g.curLine = LineOf(g, 1);
    ClearLine(Line(g, g.curLine));
    Clear(g.pendingSpacing);
  }

  // line -> tokenList '\n' (5): the tokens reached the line through AddToken;
  // the list only points at them.
  static void TokenLine(Engine& g, Element*, int) {
    g.curLine = LineOf(g, 1);
    Element* list = g.eleFromProd(0);
    if (list->tokenList && list->listShared && !g.spareTokenList) {
      // Kept for the next line: the tokens are the line's.
      list->tokenList->SetCount(0);
      g.spareTokenList = list->tokenList;
      list->tokenList = nullptr;
      list->listShared = false;
    }
    list->DropTokenList();
    Clear(g.pendingSpacing);
  }

  // directive -> _include includeName (6)
  static void Include(Engine& g, Element*, int) {
    std::unique_ptr<tSpcString> name(g.eleFromProd(1)->TakeToken());
    if (!name) return;
    unsigned char found = 0;
    searchInclude(g, *name, found);
    if (found) return;
    const int line = LineOf(g, 0);
    g.curLine = line;  // a missing or circular include reports this line
    auto* include = new tInclude(line, *name, g.Root());
    Line(g, line).include = include;
    g.includes.Add(include);
    include->child->baseDir = g.workDir;
    include->process();
    g.justIncluded = 1;
  }

  // directive -> _command matchPattern '=>' resultPattern (7), _xcommand (8),
  // _translate (9), _xtranslate (10)
  static void Rule(Engine& g, Element*, int production) {
    struct Form {
      bool command;
      unsigned char abbreviation;
      int openMatchLine;  // source line of the assertion for an open '[' in the match
      int openResultLine;
    };
    static const Form kForms[] = {
        {true, 1, 163, 164},   // #command
        {true, 0, 190, 191},   // #xcommand
        {false, 1, 216, 217},  // #translate
        {false, 0, 235, 236},  // #xtranslate
    };
    const Form& form = kForms[production - 7];
    const int directiveLine = LineOf(g, 0);
    if (g.matchTails.Count() > 0 || g.resultTails.Count() > 0) {
      tString text = vekTr("invalid opt command line");
      text += " ";
      text += itostrz(directiveLine);
      DoAssert(kRedFile, static_cast<unsigned>(g.matchTails.Count() > 0 ? form.openMatchLine : form.openResultLine),
               text.Str(), 0);
    }
    const tString name(g.matchHead ? tString(g.matchHead->token) : tString());
    tMatchMarker* match = g.matchHead;
    tMatchMarker* result = g.resultHead;
    g.matchHead = g.matchTail = g.resultHead = g.resultTail = g.lastResultOptHead = nullptr;
    g.matchOpen = g.matchGroups = g.resultOpen = g.resultGroups = 0;
    tBaseXChg* rule;
    if (form.command)
      rule = new tCommand(g.Root(), form.abbreviation, 0, match, result, name.Str());
    else
      rule = new tTranslate(g.Root(), form.abbreviation, 0, match, result, name.Str());
    std::unique_ptr<tBaseXChg> held(rule);

    ClearLine(Line(g, g.curLine));
    if (form.command) Line(g, directiveLine).rewritten = 1;
    if (g.isInclude) {
      (form.command ? g.commands() : g.translates())->Add(held.release());
      return;
    }
    tBaseXChg*& slot = form.command ? Line(g, directiveLine).commandRule : Line(g, g.curLine).translateRule;
    delete slot;
    slot = held.release();
  }

  // Registers a #define (11 to 14): an included file's at once, the main
  // file's in its line's slot, for the engine to register in line order.
  static void RegisterDefine(Engine& g, tBaseXChg* newRule, bool marksLine) {
    std::unique_ptr<tBaseXChg> rule(newRule);
    tXChgArray* pending = g.dynDefines();
    if (g.isInclude) {
      tXChgArray* table = g.defines();
      int lo = 0;
      int hi = -1;
      if (table->FindRange(rule->key.Str(), false, lo, hi) && lo == hi) DeleteAt(*table, lo);
      table->Add(rule.release());
      // A main-file #define of the same name that is still waiting is dropped.
      for (int i = 0; i < pending->Count(); ++i) {
        tBaseXChg* waiting = (*pending)[i];
        const bool same = waiting->caseSensitive ? strcmp(waiting->key.Str(), newRule->key.Str()) == 0
                                                 : _stricmp(waiting->key.Str(), newRule->key.Str()) == 0;
        if (!same) continue;
        pending->Remove(i);
        if (waiting->pendingLine) waiting->pendingLine->defineRule = nullptr;
        delete waiting;
        break;
      }
    } else {
      tTknString& line = Line(g, g.curLine);
      if (line.defineRule) {  // a second #define on one line replaces the first
        const int at = pending->IndexOf(line.defineRule);
        if (at >= 0) pending->Remove(at);
        delete line.defineRule;
      }
      rule->pendingLine = &line;
      line.defineRule = rule.get();
      pending->tAutoArray<tBaseXChg>::Add(rule.release());
    }
    tTknString& line = Line(g, g.curLine);
    line.tokens.Destroy();
    if (marksLine) line.rewritten = 1;
  }

  // directive -> _define spacedName tokenList (11)
  static void DefineWithBody(Engine& g, Element*, int) {
    std::unique_ptr<tSpcString> name(g.eleFromProd(1)->TakeToken());
    TokenList* body = g.eleFromProd(2)->TakeTokenList();
    RegisterDefine(g, new tTranslate(g.Root(), 0, 1, name ? name->Str() : "", body), true);
  }

  // directive -> _define spacedName (12): the replacement is "1"
  static void DefineFlag(Engine& g, Element*, int) {
    std::unique_ptr<tSpcString> name(g.eleFromProd(1)->TakeToken());
    auto* body = new tTokenList;
    body->Add(new tSpcString(tString("1")));
    RegisterDefine(g, new tTranslate(g.Root(), 0, 1, name ? name->Str() : "", body), false);
  }

  // directive -> _define funcName paramList ')' tokenList (13), and without
  // the replacement (14)
  static void DefineCall(Engine& g, Element*, int production) {
    SSLexLexeme* name = Lexeme(g, 1);
    TokenList* params = g.eleFromProd(2)->TakeTokenList();
    TokenList* body = production == 13 ? g.eleFromProd(4)->TakeTokenList() : nullptr;
    RegisterDefine(g, new tTranslate(g.Root(), 0, 1, name ? name->text.Str() : "", params, body), production == 13);
  }

  // paramList -> param (15), tokenList -> token (39): a new list (the
  // result may be the right-side element itself)
  static void ListStart(Engine& g, Element* e, int production) {
    if (production == 39 && g.spareTokenList && !e->tokenList) {
      e->tokenList = g.spareTokenList;
      e->listShared = true;  // empty
      g.spareTokenList = nullptr;
    }
    e->AppendTokenFrom(*g.eleFromProd(0));
  }

  // paramList -> paramList ',' param (16), tokenList -> tokenList token (40),
  // wordList -> wordList ',' word (69): the last element's token is appended
  static void ListAppend(Engine& g, Element* e, int production) {
    Element* first = g.eleFromProd(0);
    if (first != e) {  // the list moves over as it is
      e->tokenList = first->tokenList;
      e->listShared = first->listShared;
      first->tokenList = nullptr;
      first->listShared = false;
    }
    e->AppendTokenFrom(*g.eleFromProd(production == 40 ? 1 : 2));
  }

  // param -> spacedName (17), word -> spacedName (70), columnList ->
  // columnDef (142): the token of element 0 goes on
  static void PassToken(Engine& g, Element* e, int) { e->MoveTokenFrom(*g.eleFromProd(0)); }

  // param -> IgnoreEol (18), word -> IgnoreEol (72), token -> IgnoreEol (121),
  // token -> IgnoreComment (122): the logical line goes on on the next line
  static void Continuation(Engine& g, Element*, int production) {
    const bool comment = production == 122;
    g.curLine = LineOf(g, 0);
    tTknString& line = Line(g, g.curLine);
    tTknString* next = g.LineAt(g.curLine + 1);
    if (!next || next->tokens.Count() > 0) DoAssert(kRedFile, comment ? 1719 : 1709, nullptr, 0);
    line.rewritten = 1;
    ClearLine(*next);
    // The whole logical line moves on at once (a long chain of continued
    // lines would otherwise copy it again at every line).
    next->tokens.Swap(line.tokens);
    next->subLines.Swap(line.subLines);
    if (!comment) g.pendingSpacing = " ";
  }

  // directive -> _undef tokenList (19), _error tokenList (20), _error (21),
  // _stdout tokenList (26), _stdout (27): nothing is issued or removed
  static void Ignored(Engine& g, Element*, int production) {
    if (production == 19 || production == 20 || production == 26) g.eleFromProd(1)->DropTokenList();
  }

  // directive -> _ifdef spacedName (22), _ifndef spacedName (23)
  static void IfDefined(Engine& g, Element*, int production) {
    std::unique_ptr<tSpcString> name(g.eleFromProd(1)->TakeToken());
    const int line = LineOf(g, 0);
    if (production == 22)
      g.doIfDef(name.get(), line);
    else
      g.doIfNDef(name.get(), line);
    ClearLine(Line(g, line));
    g.curLine = line;
    Line(g, line).rewritten = 1;
  }

  // directive -> _else (24), _endif (25)
  static void ElseEndIf(Engine& g, Element*, int production) {
    const int line = LineOf(g, 0);
    if (production == 24)
      g.doElseIF(line);
    else
      g.doEndIF(line);
    g.curLine = line;
    Line(g, line).rewritten = 1;
  }

  // Links a marker into a chain under construction: the first becomes the
  // head; while a '[' is open the marker heads an optional clause of the tail.
  static void Append(tMatchMarker*& head, tMatchMarker*& tail, int& open, tMatchMarker* m, tMatchMarker** lastOptHead) {
    if (!head) {
      head = tail = m;
      return;
    }
    if (!tail) {  // the chain began with a closed group
      tail = head;
      while (tail->next) tail = tail->next;
    }
    if (open > 0) {
      tail->optional.Add(m);
      m->optHead = 1;
      if (lastOptHead) *lastOptHead = m;
      tail = m;
      --open;
      return;
    }
    tail->next = m;
    tail = m;
  }

  // matchPattern -> matchItem (28), matchPattern -> matchPattern matchItem (29)
  static void MatchAppend(Engine& g, Element*, int production) {
    tMatchMarker* m = g.eleFromProd(production == 28 ? 0 : 1)->TakeMatchMarker();
    if (m) Append(g.matchHead, g.matchTail, g.matchOpen, m, nullptr);
  }

  // matchItem -> matchMarker (30), resultItem -> resultMarker (37)
  static void PassMarker(Engine& g, Element* e, int production) {
    if (production == 30)
      e->matchMarker = g.eleFromProd(0)->TakeMatchMarker();
    else
      e->resultMarker = g.eleFromProd(0)->TakeResultMarker();
  }

  // matchItem -> token (31): '[' and ']' open and close an optional clause;
  // any other token is a literal word
  static void MatchFromToken(Engine& g, Element* e, int) {
    std::unique_ptr<tSpcString> token(g.eleFromProd(0)->TakeToken());
    if (!token) return;
    if (token->kind == kdLBracket) {
      CheckDepth(g, g.matchTails, g.curLine);
      g.matchTails.Add(g.matchTail);
      ++g.matchOpen;
      ++g.matchGroups;
    } else if (token->kind == kdRBracket) {
      if (g.matchTails.Count() > 0) {
        g.matchTail = g.matchTails.RemoveLast();
        --g.matchGroups;
      }
    } else {
      e->matchMarker = new tMatchIdentifier(*token);
      Clear(g.pendingSpacing);
    }
  }

  // resultPattern -> resultList (32), resultList directive (33), empty (34)
  static void ResultPattern(Engine&, Element*, int) {}

  // resultList -> resultItem (35), resultList -> resultList resultItem (36)
  static void ResultAppend(Engine& g, Element*, int production) {
    tMatchMarker* m = g.eleFromProd(production == 35 ? 0 : 1)->TakeResultMarker();
    if (!m) return;
    if (!g.resultHead) m->token.spacing = "";  // the head of the result loses its spacing
    Append(g.resultHead, g.resultTail, g.resultOpen, m, &g.lastResultOptHead);
  }

  // resultItem -> token (38)
  static void ResultFromToken(Engine& g, Element* e, int) {
    std::unique_ptr<tSpcString> token(g.eleFromProd(0)->TakeToken());
    if (!token) return;
    if (token->kind == kdLBracket) {
      CheckDepth(g, g.resultTails, g.curLine);
      if (!g.resultHead) g.resultHead = g.resultTail = new tResultIdentifier(tSpcString());
      g.resultTails.Add(g.resultTail);
      ++g.resultOpen;
      ++g.resultGroups;
    } else if (token->kind == kdRBracket) {
      tMatchMarker* head = g.lastResultOptHead;
      if (head && head->isIdentifier()) {
        tMatchMarker* real = head->next;
        while (real && real->isIdentifier()) real = real->next;
        head->firstReal = real;
      }
      if (g.resultTails.Count() > 0) {
        g.resultTail = g.resultTails.RemoveLast();
        --g.resultGroups;
      }
    } else {
      e->resultMarker = new tResultIdentifier(*token);
      Clear(g.pendingSpacing);
    }
  }

  // spacedName -> spc identName spc (41), identName spc (42), spc identName
  // (43), identName (44): a name token
  static void Name(Engine& g, Element* e, int production) {
    const bool spaced = production == 41 || production == 43;
    SSLexLexeme* name = Lexeme(g, spaced ? 1 : 0);
    e->token = NewToken(name->text, spaced ? g.prevPendingSpacing : g.pendingSpacing, kdName, name->column);
    g.curLine = name->line;
  }

  // spacedName -> spc keyword spc (45), keyword spc (46), spc keyword (47),
  // keyword (48): the keyword's token with the pending spacing
  static void KeywordName(Engine& g, Element* e, int production) {
    const bool spaced = production == 45 || production == 47;
    e->token = g.eleFromProd(spaced ? 1 : 0)->TakeToken();
    if (e->token) e->token->spacing = spaced ? g.prevPendingSpacing : g.pendingSpacing;
  }

  // includeName -> spc stringLit spc (49), stringLit spc (50), spc stringLit
  // (51), stringLit (52)
  static void IncludeName(Engine& g, Element* e, int production) {
    e->token = g.eleFromProd(production == 49 || production == 51 ? 1 : 0)->TakeToken();
  }

  // stringLit -> STRING (53), stringLit -> SQSTRING (54)
  static void StringLiteral(Engine& g, Element* e, int production) {
    SSLexLexeme* text = Lexeme(g, 0);
    e->token = NewToken(text->text, g.pendingSpacing, production, text->column);
  }

  // matchMarker -> '<' spacedName ',' '...' '>' (55), '<' spacedName ':'
  // wordList '>' (56), with spc (57), '<' '*' spacedName '*' '>' (58),
  // '<' spacedName '>' (59), '<' '(' spacedName ')' '>' (60)
  static void MatchMarker(Engine& g, Element* e, int production) {
    const bool inner = production == 58 || production == 60;
    std::unique_ptr<tSpcString> name(g.eleFromProd(inner ? 2 : 1)->TakeToken());
    const tSpcString& n = NameOf(name);
    switch (production) {
      case 55:
        e->matchMarker = new tMatchMarkerList(n);
        break;
      case 56:
      case 57: {
        TokenList* words = g.eleFromProd(3)->TakeTokenList();
        e->matchMarker = new tMatchMarkerRestrict(n, words ? words : new tTokenList);
        break;
      }
      case 58:
        e->matchMarker = new tMatchMarkerWild(n);
        break;
      case 59:
        e->matchMarker = new tMatchMarker(n);
        break;
      default:
        e->matchMarker = new tMatchMarkerExt(n);
        break;
    }
  }

  // resultMarker -> '<' '{' spacedName '}' '>' (61), '#' '<' spacedName '>'
  // (62), '<' includeName '>' (63), '<' '.' spacedName '.' '>' (64),
  // '<' spacedName '>' (65), '<' '(' spacedName ')' '>' (66)
  static void ResultMarker(Engine& g, Element* e, int production) {
    const int at = (production == 63 || production == 65) ? 1 : 2;
    std::unique_ptr<tSpcString> name(g.eleFromProd(at)->TakeToken());
    const tSpcString& n = NameOf(name);
    tMatchMarker* m;
    switch (production) {
      case 61:
        m = new tResultMarkerBlock(n);
        break;
      case 62:
        m = new tResultMarkerDumbStr(n);
        break;
      case 63:
        m = new tResultMarkerRegStr(n);
        break;
      case 64:
        m = new tResultMarkerBool(n);
        break;
      case 65:
        m = new tResultMarker(n);
        break;
      default:
        m = new tResultMarkerSmartStr(n);
        break;
    }
    if (production != 66) {  // <(name)> leaves the blanks to the next token
      m->token.spacing = g.pendingSpacing;
      Clear(g.pendingSpacing);
    }
    e->resultMarker = m;
  }

  // wordList -> word (67)
  static void WordListStart(Engine& g, Element* e, int) {
    e->tokenList = new tTokenList;
    if (tSpcString* word = g.eleFromProd(0)->TakeToken()) e->tokenList->Add(word);
  }

  // wordList -> wordList word (68): the word must follow the last entry's words
  static void WordChain(Engine& g, Element* e, int) {
    e->tokenList = g.eleFromProd(0)->TakeTokenList();
    if (!e->tokenList) e->tokenList = new tTokenList;
    tSpcString* word = g.eleFromProd(1)->TakeToken();
    if (!word) return;
    if (e->tokenList->Count() == 0) {
      e->tokenList->Add(word);
      return;
    }
    tSpcString* last = (*e->tokenList)[e->tokenList->Count() - 1];
    while (last->next) last = last->next;
    last->next = word;
  }

  // word -> '&' (71)
  static void WordAmp(Engine&, Element* e, int) { e->token = new tSpcString(tString("&")); }

  // token -> one terminal (73 to 133 but 120 to 122, 125 and 133), and
  // keyword -> one keyword (151 to 204): a token of the current line
  static void Token(Engine& g, Element* e, int production) {
    tSpcString* token = LineToken(g, *Lexeme(g, 0), production);
    if (production >= 127 && production <= 132)
      e->token = token;  // the marker whole, the element's own
    else
      e->ShareToken(token);
  }

  // Makes the token of a terminal and puts it on the current line; returns
  // it (the line's), or for an SQL marker the marker whole (the caller's),
  // its argument going on the line.
  static tSpcString* LineToken(Engine& g, const SSLexLexeme& terminal, int production) {
    const SSLexLexeme* lexeme = &terminal;
    // Most tokens keep their lexeme's text and the pending spacing as they are.
    std::optional<tString> own;
    switch (production) {
      case 73:
        own.emplace("\"\"");
        break;
      case 84:
        own.emplace(lexeme->text.Str()[0] == '#' ? "#" : "<>");
        break;
      case 92:
        own.emplace("^");
        break;
      case 95:
      case 98:
        own.emplace("!");
        break;
      case 126:
        own.emplace("M->");
        break;
      case 117:
      case 123: {
        const char* quote = strchr(lexeme->text.Str(), '"') ? "'" : "\"";
        own.emplace(quote);
        *own += lexeme->text;
        *own += quote;
        break;
      }
      default:
        break;
    }
    const tString& text = own ? *own : lexeme->text;
    std::optional<tString> blank;
    if (production == 114 && g.pendingSpacing.Len() == 0) blank.emplace(" ");
    tSpcString* token = NewToken(text, blank ? *blank : g.pendingSpacing, production, lexeme->column);
    g.curLine = lexeme->line;
    tSpcString* result = token;
    if (production >= 127 && production <= 132) {
      // The SQL markers keep only their argument in the line, upper-cased;
      // the grammar reads the marker whole.
      tSpcString* copy = Twin(*token);
      static const int kPrefix[] = {5, 9, 7, 12, 0, 7};
      tString marker(lexeme->text.Str());
      marker.Unlink(marker.Len());
      for (int i = 0; i < marker.Len(); ++i)
        marker.Data()[i] = static_cast<char>(tString::_toUpperASCII[static_cast<unsigned char>(marker.Data()[i])]);
      const int cut = kPrefix[production - 127];
      const int keep = marker.Len() - cut - 1;
      *copy = keep > 0 ? marker.Copy(cut, keep) : tString();
      g.AddToken(copy);
    } else {
      g.AddToken(token);
    }
    if (production == 114) Line(g, g.curLine).subLines.Add(new tTknString(g.curLine));
    Clear(g.pendingSpacing);
    return result;
  }

  // token -> spc (120): no token; the blanks wait for the next one
  static void Spacing(Engine& g, Element*, int) { LineSpacing(g, *Lexeme(g, 0)); }
  static void LineSpacing(Engine& g, const SSLexLexeme& blanks) {
    g.prevPendingSpacing = g.pendingSpacing;
    g.pendingSpacing = blanks.text;
    g.curLine = blanks.line;
  }

  // One terminal of a plain line (PlainProduction), read without the
  // grammar: what its reductions up to the line's token list do.
  static void PlainTerminal(Engine& g, const SSLexLexeme& terminal, int production) {
    if (production == 120) {
      LineSpacing(g, terminal);
    } else {
      LineToken(g, terminal, production);
      g.justIncluded = 0;
    }
    g.prevLine = static_cast<unsigned>(g.curLine);
  }

  // token -> keyword (125)
  static void KeywordToken(Engine& g, Element* e, int) { e->MoveTokenFrom(*g.eleFromProd(0)); }

  // token -> sqlnoparser (133): no token; the SQL block is not to be parsed
  static void NoParser(Engine& g, Element*, int) { g.sqlNoParser = 1; }

  // token -> beginsql spc alias spc sqlAlias optSpc '\n' sqlLines optSpc
  // endsql optSpc '\n' (134): the block becomes a call on the EndSql line
  static void SqlBlock(Engine& g, Element*, int) {
    std::unique_ptr<tSpcString> alias(g.eleFromProd(4)->TakeToken());
    BuildSqlCall(g, LineOf(g, 0), LineOf(g, 9), alias ? tString(*alias) : tString());
  }

  // sqlAlias -> identName (135)
  static void SqlAliasName(Engine& g, Element* e, int) { e->token = new tSpcString(Lexeme(g, 0)->text); }

  // sqlAlias -> stringLit (136): the name in double quotes
  static void SqlAliasString(Engine& g, Element* e, int) {
    std::unique_ptr<tSpcString> text(g.eleFromProd(0)->TakeToken());
    tString quoted("\"");
    if (text) quoted += *text;
    quoted += "\"";
    e->token = new tSpcString(quoted);
  }

  // sqlLine -> COLUMN spc columnList optSpc '\n' (140), spc COLUMN spc
  // columnList optSpc '\n' (141): the definitions join the block's columns
  static void SqlColumnLine(Engine& g, Element*, int production) {
    std::unique_ptr<tSpcString> list(g.eleFromProd(production == 140 ? 2 : 3)->TakeToken());
    if (!list) return;
    if (g.sqlColumns.Len() > 0) g.sqlColumns += ",";
    g.sqlColumns += *list;
  }

  // columnList -> columnList optSpc ',' optSpc columnDef (143)
  static void SqlColumnJoin(Engine& g, Element* e, int) {
    e->token = g.eleFromProd(0)->TakeToken();
    std::unique_ptr<tSpcString> next(g.eleFromProd(4)->TakeToken());
    if (!e->token) e->token = new tSpcString;
    if (next) {
      *e->token += ",";
      *e->token += *next;
    }
  }

  // columnDef -> identName spc AS spc NUMERIC ... size ... size ... (144),
  // ... DATE (145), ... LOGICAL (146)
  static void SqlColumnDef(Engine& g, Element* e, int production) {
    const tString& name = Lexeme(g, 0)->text;
    if (production == 144) {
      std::unique_ptr<tSpcString> size(g.eleFromProd(8)->TakeToken());
      std::unique_ptr<tSpcString> decimals(g.eleFromProd(12)->TakeToken());
      e->token = new tSpcString(SqlColumn(name, "N", size ? tString(*size) : tString(),
                                          decimals ? tString(*decimals) : tString()));
    } else {
      const bool date = production == 145;
      e->token = new tSpcString(SqlColumn(name, date ? "D" : "L", tString(date ? "8" : "1"), tString("0")));
    }
  }

  // size -> number (147), size -> identName (148)
  static void SqlSize(Engine& g, Element* e, int) { e->token = new tSpcString(Lexeme(g, 0)->text); }
};

namespace {

using Reduction = void (*)(NorelPreYaccClass&, tNorelPreStackElement*, int);
using R = tReductions;

// The reduction of each production, by number.
struct tReductionTable {
  Reduction fn[205] = {};
  constexpr tReductionTable() {
    fn[1] = fn[2] = R::Nothing;
    fn[3] = R::EmptyLine;
    fn[4] = R::DirectiveLine;
    fn[5] = R::TokenLine;
    fn[6] = R::Include;
    fn[7] = fn[8] = fn[9] = fn[10] = R::Rule;
    fn[11] = R::DefineWithBody;
    fn[12] = R::DefineFlag;
    fn[13] = fn[14] = R::DefineCall;
    fn[15] = R::ListStart;
    fn[16] = R::ListAppend;
    fn[17] = R::PassToken;
    fn[18] = R::Continuation;
    fn[19] = fn[20] = fn[21] = fn[26] = fn[27] = R::Ignored;
    fn[22] = fn[23] = R::IfDefined;
    fn[24] = fn[25] = R::ElseEndIf;
    fn[28] = fn[29] = R::MatchAppend;
    fn[30] = R::PassMarker;
    fn[31] = R::MatchFromToken;
    fn[32] = fn[33] = fn[34] = R::ResultPattern;
    fn[35] = fn[36] = R::ResultAppend;
    fn[37] = R::PassMarker;
    fn[38] = R::ResultFromToken;
    fn[39] = R::ListStart;
    fn[40] = R::ListAppend;
    fn[41] = fn[42] = fn[43] = fn[44] = R::Name;
    fn[45] = fn[46] = fn[47] = fn[48] = R::KeywordName;
    fn[49] = fn[50] = fn[51] = fn[52] = R::IncludeName;
    fn[53] = fn[54] = R::StringLiteral;
    for (int p = 55; p <= 60; ++p) fn[p] = R::MatchMarker;
    for (int p = 61; p <= 66; ++p) fn[p] = R::ResultMarker;
    fn[67] = R::WordListStart;
    fn[68] = R::WordChain;
    fn[69] = R::ListAppend;
    fn[70] = R::PassToken;
    fn[71] = R::WordAmp;
    fn[72] = R::Continuation;
    for (int p = 73; p <= 133; ++p) fn[p] = R::Token;
    fn[120] = R::Spacing;
    fn[121] = fn[122] = R::Continuation;
    fn[125] = R::KeywordToken;
    fn[133] = R::NoParser;
    fn[134] = R::SqlBlock;
    fn[135] = R::SqlAliasName;
    fn[136] = R::SqlAliasString;
    fn[137] = fn[138] = fn[139] = R::Nothing;
    fn[140] = fn[141] = R::SqlColumnLine;
    fn[142] = R::PassToken;
    fn[143] = R::SqlColumnJoin;
    fn[144] = fn[145] = fn[146] = R::SqlColumnDef;
    fn[147] = fn[148] = R::SqlSize;
    fn[149] = fn[150] = R::Nothing;
    for (int p = 151; p <= 204; ++p) fn[p] = R::Token;
  }
};
constexpr tReductionTable kReductions;

// The productions whose result is their first right-side element rather than
// a new one: those whose value is that element's, passed on or grown in
// place; those whose first right-side symbol is a terminal (its element holds
// no value, only its lexeme, which the reductions read before and after
// filling the result); and the lists started from a single token (its token
// is all the element holds, and the list takes it).
struct tPassTable {
  bool first[205] = {};
  constexpr tPassTable() {
    for (int p : {1, 16, 17, 30, 37, 40, 69, 70, 125, 142, 15, 39}) first[p] = true;
    for (int p : {3, 18, 41, 42, 43, 44, 47, 49, 51, 53, 54, 71, 72, 134, 135, 141, 144, 145, 146, 147, 148, 149})
      first[p] = true;
    for (int p = 6; p <= 14; ++p) first[p] = true;
    for (int p = 19; p <= 27; ++p) first[p] = true;
    for (int p = 55; p <= 66; ++p) first[p] = true;
    for (int p = 73; p <= 133; ++p) first[p] = true;  // 125 (keyword) passes its value
    for (int p = 151; p <= 204; ++p) first[p] = true;
  }
};
constexpr tPassTable kPassesFirst;

// The terminals a plain line is made of, by token number: the production
// that makes a line token of each (token -> terminal, keyword -> keyword), 0
// for the others. Left out besides the directives and the grammar's own
// symbols: the continuations (the line goes on on the next one), the SQL
// markers and COLUMN (an SQL block reads them), ENDSQL and BEGINSQL.
struct tPlainTable {
  short production[tkString + 1] = {};
  constexpr tPlainTable() {
    constexpr struct {
      int token;
      short production;
    } kPlain[] = {
        {tkNullStr, 73},     {tkArrow, 74},          {tkDollar, 75},         {tkGreater, 76},       {tkGreaterEq, 77},
        {tkLess, 78},        {tkLessEq, 79},         {tkDot, 80},            {tkEqEq, 81},          {tkAmp, 82},
        {tkComma, 83},       {tkHash, 84},           {tkPlus, 85},           {tkIncr, 86},          {tkDecr, 87},
        {tkMinus, 88},       {tkSlash, 89},          {tkStar, 90},           {tkPercent, 91},       {tkCaret, 92},
        {tkOr, 93},          {tkAnd, 94},            {tkNot, 95},            {tkTrue, 96},          {tkFalse, 97},
        {tkBang, 98},        {tkLParen, 99},         {tkRParen, 100},        {tkLBracket, 101},     {tkRBracket, 102},
        {tkLBrace, 103},     {tkRBrace, 104},        {tkEqual, 105},         {tkPlusEq, 106},       {tkMinusEq, 107},
        {tkStarEq, 108},     {tkSlashEq, 109},       {tkAssign, 110},        {tkColon, 111},        {tkPipe, 112},
        {tkAt, 113},         {tkSemicolon, 114},     {tkNumber, 115},        {tkIdentName, 116},    {tkString, 117},
        {tkQuestion, 118},   {tkEspCh, 119},         {tkSpc, 120},           {tkSqString, 123},     {tkFileName, 124},
        {tkMemvar, 126},     {tkAnnounce, 151},      {tkTry, 152},           {tkEndTry, 153},       {tkCatch, 154},
        {tkThrow, 155},      {tkBegin, 156},         {tkSequence, 157},      {tkBreak, 158},        {tkRecover, 159},
        {tkUsing, 160},      {tkDeclare, 161},       {tkDo, 162},            {tkWith, 163},         {tkCase, 164},
        {tkEndCase, 165},    {tkOtherwise, 166},     {tkWhile, 167},         {tkExit, 168},         {tkLoop, 169},
        {tkEndKw, 170},      {tkEndDo, 171},         {tkProcedure, 172},     {tkFieldAliasOp, 173}, {tkField, 174},
        {tkAliasEnd, 175},   {tkLocal, 176},         {tkPrivate, 177},       {tkPublic, 178},       {tkReturn, 179},
        {tkExtern, 180},     {tkIn, 181},            {tkFor, 182},           {tkTo, 183},           {tkNext, 184},
        {tkStep, 185},       {tkFunction, 186},      {tkIf, 187},            {tkIif, 188},          {tkElse, 189},
        {tkElseIf, 190},     {tkEndIf, 191},         {tkNil, 192},           {tkStatic, 193},       {tkMainFunc, 194},
        {tkObjNewClass, 195}, {tkObjClassData, 196}, {tkObjClassMethod, 197}, {tkObjEndClass, 198}, {tkAlias, 199},
        {tkDate, 201},       {tkNumeric, 202},       {tkLogical, 203},       {tkAs, 204},
    };
    for (const auto& p : kPlain) production[p.token] = p.production;
  }
};
constexpr tPlainTable kPlainTerminals;

// The production that makes a line token of a terminal that may stand in a
// plain line (one the grammar reads as a token list in every context), or 0.
int PlainProduction(int token) { return token >= 0 && token <= tkString ? kPlainTerminals.production[token] : 0; }

}  // namespace

int NorelPreYaccClass::NextTerminal(SSLexLexeme& lexeme) {
  if (lineStart) plainLineRead = false;  // a line end reduced by now ended its own line
  if (aheadNext < aheadCount) {
    // A line read ahead that was not plain: its terminals go to the grammar.
    lexeme = ahead[aheadNext++];
    SSLex::Check(lexeme);
  } else if (lineStart && Root()->plainLines && !skipping && (parent || includes.Count() > 0)) {
    // A line made of plain terminals only, up to its line end, needs no
    // grammar: its terminals go straight into the line, and the grammar reads
    // the line end alone (EmptyLine ends it as a token line). The lexer
    // depends on nothing the reductions do, so reading a line ahead reads
    // what the grammar would read.
    aheadCount = aheadNext = 0;
    for (;;) {
      if (aheadCount == static_cast<int>(ahead.size())) ahead.emplace_back();
      const int token = lexer->ReadLexeme(ahead[aheadCount++]);
      if (token == tkLineEnd) {
        for (int i = 0; i < aheadCount - 1; ++i)
          tReductions::PlainTerminal(*this, ahead[i], PlainProduction(ahead[i].token));
        plainLineRead = aheadCount > 1;
        aheadNext = aheadCount - 1;
        break;
      }
      if (!PlainProduction(token)) break;
    }
    lexeme = ahead[aheadNext++];
    SSLex::Check(lexeme);
  } else {
    lexer->nextLexeme(lexeme);
  }
  lineStart = lexeme.token == tkLineEnd;
  return lexeme.token;
}

SSYaccStackElement* NorelPreYaccClass::reduce(int production, int) {
  if (!parent && includes.Count() == 0 && !loadPchFile()) {
    // Every source begins as if it included the standard header; the first
    // compilation of an engine keeps what the header left, for the later
    // ones to load instead.
    auto* header = new tInclude(0, stdHeader, this);
    includes.Add(header);
    header->child->baseDir = workDir;
    if (!header->process()) delete includes.RemoveLast();
    savePchFile();
  }

  if (skipping) {
    std::unique_ptr<tNorelPreStackElement> element(static_cast<tNorelPreStackElement*>(stackElement()));
    // Inside a skipped part only the conditionals count.
    switch (production) {
      case 22:
        doIfDef(nullptr, 0);
        break;
      case 23:
        doIfNDef(nullptr, 0);
        break;
      case 24:
        doElseIF(0);
        break;
      case 25:
        doEndIF(0);
        break;
      default:
        break;
    }
    return element.release();
  }
  const bool known = production > 0 && production < 205;
  // A passing production's result is its first right-side element, which the
  // runtime keeps alive; any other gets a new element.
  std::unique_ptr<tNorelPreStackElement> element;
  tNorelPreStackElement* result;
  if (known && kPassesFirst.first[production]) {
    result = eleFromProd(0);
  } else {
    element.reset(static_cast<tNorelPreStackElement*>(stackElement()));
    result = element.get();
  }
  if (known && kReductions.fn[production]) kReductions.fn[production](*this, result, production);
  if (result->token && result->token->kind == 0) result->token->kind = production;
  if (justIncluded && (result->token || (result->tokenList && result->tokenList->Count() > 0))) justIncluded = 0;
  prevLine = static_cast<unsigned>(curLine);
  element.release();
  return skipping ? ifValid(result) : result;
}

}  // namespace precomp
