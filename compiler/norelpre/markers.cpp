#include "compiler/norelpre/markers.h"

#include <cstring>

#include "compiler/norelpre/exprcheck.h"
#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/runmemory.h"
#include "compiler/norelpre/tokenkinds.h"
#include "lib_base/platform.h"

namespace precomp {

namespace {

bool Is(const tString* token, const char* text) { return strcmp(token->Str(), text) == 0; }

bool EndsWith(const tString* token, char c) { return token->Len() > 0 && token->Str()[token->Len() - 1] == c; }

bool HasQuote(const tString* token) { return strchr(token->Str(), '"') != nullptr; }

// Appends a marker's printed form, the format filled with its name.
void PrintForm(tString* out, const char* format, const tString& name) {
  tString text;
  text.sprintf(format, name.Str());
  PrintPiece(out, text.Str());
}

bool IsAssignKind(int kind) { return kind >= kdPlusEq && kind <= kdAssign; }

tSpcString* EmptyToken() { return new tSpcString; }
}  // namespace

void* tMatchInfo::operator new(size_t size) { return tBlockPool::Allocate(size); }

void tMatchInfo::operator delete(void* block, size_t size) { tBlockPool::Release(block, size); }

// ---- the base marker --------------------------------------------------------------

tMatchMarker::tMatchMarker(const tSpcString& name, eRuleType kind_) : kind(kind_) { token = name; }

tMatchMarker::~tMatchMarker() {
  DeleteChain(next);
  optional.Destroy();
  infos.Destroy();
}

bool tMatchMarker::isMatchOk() {
  if (isIdentifier() && optHead && firstReal) return firstReal->isMatchOk();
  return matched || infos.Count() > 0;
}

void tMatchMarker::print(tString* out) { PrintPiece(out, token.Str()); }

bool tMatchMarker::match(tTknString& tokens, tMatchMarker* parent) { return RegularMatch(tokens, parent); }

void tMatchMarker::ResetOne(bool records) {
  macro = macroDot = matched = 0;
  start = end = -1;
  if (records) {
    repCount = 0;
    infos.Destroy();
  }
}

void tMatchMarker::resetAll() {
  for (tMatchMarker* m = this; m; m = m->next) {
    m->ResetOne(true);
    for (int i = 0; i < m->optional.Count(); ++i) m->optional[i]->resetAll();
  }
}

void tMatchMarker::resetMatch(unsigned char chainOnly) {
  for (tMatchMarker* m = this; m; m = m->next) {
    m->ResetOne(false);
    if (!chainOnly)
      for (int i = 0; i < m->optional.Count(); ++i) m->optional[i]->resetMatch(0);
  }
}

void tMatchMarker::setRecMatch() {
  for (tMatchMarker* m = this; m; m = m->next) {
    m->infos.Add(new tMatchInfo{m->start, m->end, static_cast<unsigned char>(m->isMacro() ? 1 : 0), m->macroDot});
    m->start = m->end = -1;
    m->matched = m->macro = m->macroDot = 0;
  }
}

void tMatchMarker::setIsMacro(tTknString& tokens) {
  macro = 1;
  if (end - start == 2 && tokens.At(start)->kind == kdAmp && tokens.At(start + 1)->kind == kdName &&
      tokens.At(start + 2)->kind == kdDot)
    macroDot = 1;
}

bool tMatchMarker::Accepts(tMatchMarker* m, tTknString& tokens) {
  for (int i = 0; i < m->optional.Count(); ++i)
    if (m->optional[i]->checkMatch(tokens)) return true;
  return m->next && m->next->checkMatch(tokens);
}

bool tMatchMarker::Boundary(tTknString& tokens, tMatchMarker* parent) {
  if (parent && Accepts(parent, tokens)) return true;
  return Accepts(this, tokens);
}

void tMatchMarker::Validate(tTknString& tokens) {
  if (end <= start || !owner || !owner->engine) return;
  int first = start;
  validateExpr(owner->engine->NorelYacc(), &tokens, first, end);
}

bool tMatchMarker::RegularMatch(tTknString& tokens, tMatchMarker* parent) {
  if (tokens.PastEnd()) {
    start = -1;
    return false;
  }
  start = tokens.cursor;
  const int count = tokens.tokens.Count();
  if (start == count - 1) {  // one token left
    end = start;
    if (Boundary(tokens, parent)) {
      start = end = -1;
      ++tokens.cursor;
      return false;
    }
    ++tokens.cursor;
    if (Is(tokens.At(start), "&")) setIsMacro(tokens);
    return true;
  }

  int depth = 0;
  bool took = false;
  enum { kOutOfTokens, kBoundary, kStopBefore } how = kOutOfTokens;
  while (tokens.cursor >= 0 && tokens.cursor < count) {
    tSpcString* t = tokens.tokens[tokens.cursor];
    bool take = false;
    if (t->kind == kdName && _stricmp(t->Str(), "LEFT") == 0 && tokens.At(tokens.cursor + 1)->kind == kdLParen) {
      take = true;  // LEFT( is a call, not the keyword
    } else if (t->kind == kdSemicolon) {
      how = kStopBefore;
      break;
    } else if (isList() && t->kind == kdComma) {
      take = true;
    } else {
      if (EndsWith(t, '(') && !Boundary(tokens, parent)) ++depth;
      if (tokens.PastEnd()) break;
      t = tokens.tokens[tokens.cursor];  // a wild marker's test moves the cursor
      if (depth > 0 && Is(t, ")")) {
        --depth;
        take = true;
      } else {
        if (EndsWith(t, '{')) ++depth;
        if (depth > 0 && Is(t, "}")) {
          --depth;
          take = true;
        } else {
          if (EndsWith(t, '[')) ++depth;
          if (depth > 0) {
            if (Is(t, "]")) --depth;
            take = true;
          } else if (!isList() && t->kind == kdComma) {
            how = kStopBefore;
            break;
          } else if (parent && Accepts(parent, tokens)) {
            how = kBoundary;
            break;
          } else if (!parent && tokens.cursor == start) {
            take = true;
          } else if (Accepts(this, tokens)) {
            how = kBoundary;
            break;
          } else {
            take = true;
          }
        }
      }
    }
    if (take) {
      took = true;
      ++tokens.cursor;
    }
  }

  if (how == kBoundary) {
    if (!took) {
      start = end = -1;
      if (afterOpt) {
        --tokens.cursor;
        return true;
      }
      return false;
    }
    --tokens.cursor;
    end = tokens.cursor;
    Validate(tokens);
  } else if (how == kStopBefore) {
    --tokens.cursor;
    end = tokens.cursor;
    Validate(tokens);
  } else {
    end = count - 1;
    if (!parent && !next && optional.Count() == 0 && end > start) {
      if (Is(tokens.At(start), "&")) setIsMacro(tokens);
      return true;
    }
    Validate(tokens);
  }

  tokens.cursor = end < 0 ? -1 : (end < count ? end : -1);
  if (end < start) {
    start = end = -1;
    return false;
  }
  if (Is(tokens.At(start), "&")) setIsMacro(tokens);
  return true;
}

void tMatchMarker::SelectRange(int index) {
  if (index < infos.Count()) {
    const tMatchInfo* info = infos[index];
    start = info->start;
    end = info->end;
    macro = info->macro;
    macroDot = info->macroDot;
  }
}

void tMatchMarker::WriteRange(tTknString& tokens) {
  for (int i = start; i <= end && i < tokens.tokens.Count(); ++i) {
    auto* copy = new tSpcString(*tokens.tokens[i]);
    copy->spacing = (i == start && !macro) ? token.spacing : tString();
    Push(tokens.output, copy);
  }
}

bool tMatchMarker::replace(tTknString& tokens, int index) {
  SelectRange(index);
  if (start < 0) return !optHead;
  WriteRange(tokens);
  return true;
}

// ---- chains -----------------------------------------------------------------------

namespace {

// The walk behind rmatch and rmatchCount; count, when given, collects the
// markers matched.
bool WalkChain(tBaseXChg* rule, tMatchMarker* m, tTknString& tokens, tMatchMarker* parent, int* count) {
  for (;;) {
    if (tokens.PastEnd()) return m == nullptr;
    if (!m) {
      if (rule && rule->isCmd()) return _stricmp(tokens.curToken()->Str(), ";") == 0;
      return true;
    }
    if (!m->match(tokens, parent)) return false;
    m->matched = 1;
    if (count) ++*count;
    ++tokens.cursor;

    // Optional clauses, in any order and any number of times; the first
    // clause is always tried first.
    for (bool again = true; again;) {
      again = false;
      for (int i = 0; i < m->optional.Count(); ++i) {
        if (tokens.PastEnd()) break;
        tMatchMarker* head = m->optional[i];
        const int saved = tokens.cursor;
        int clauseCount = 0;
        if (WalkChain(nullptr, head, tokens, m, count ? &clauseCount : nullptr)) {
          head->setRecMatch();
          if (count) *count += clauseCount;
          // A clause that consumed nothing would match forever.
          const int now = tokens.PastEnd() ? tokens.tokens.Count() : tokens.cursor;
          again = now > saved;
          break;
        }
        const int now = tokens.PastEnd() ? -1 : tokens.cursor;
        if (now != saved) {
          head->resetMatch(1);
          tokens.cursor = saved;
        }
      }
    }

    tMatchMarker* n = m->next;
    if (n) {
      if (m->optHead) n->afterOpt = 1;
      if (n->optional.Count() > 0) parent = nullptr;
    }
    m = n;
  }
}

}  // namespace

bool tMatchMarker::rmatch(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, tMatchMarker* parent) {
  return WalkChain(rule, chain, tokens, parent, nullptr);
}

int tMatchMarker::rmatchCount(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, tMatchMarker* parent) {
  int count = 0;
  return WalkChain(rule, chain, tokens, parent, &count) ? count : 0;
}

void tMatchMarker::rlinkRM(tBaseXChg* rule, tMatchMarker* resultChain, tMatchMarker* matchMarker) {
  for (tMatchMarker* r = resultChain; r; r = r->next) {
    r->link(rule, matchMarker);
    for (int i = 0; i < r->optional.Count(); ++i) rlinkRM(rule, r->optional[i], matchMarker);
  }
}

void tMatchMarker::rlink(tBaseXChg* rule, tMatchMarker* chain) {
  for (tMatchMarker* m = chain; m; m = m->next) {
    m->owner = rule;
    rlinkRM(rule, rule->resultChain, m);
    for (int i = 0; i < m->optional.Count(); ++i) rlink(rule, m->optional[i]);
  }
}

bool tMatchMarker::rreplace(tBaseXChg* rule, tMatchMarker* chain, tTknString& tokens, int index) {
  for (tMatchMarker* m = chain; m; m = m->next) {
    if (!m->optHead && !m->replace(tokens, index)) return false;
    for (int i = 0; i < m->optional.Count(); ++i) {
      tMatchMarker* head = m->optional[i];
      if (Is(&head->token, "\"")) continue;
      const int n = head->getRecurLevel();
      for (int k = 0; k < n; ++k) {
        const int r = head->repCount++;
        if (r < n && !rreplace(rule, head, tokens, k)) break;
      }
    }
    if (m->optHead && (!m->isMatchOk() || !m->replace(tokens, index))) return false;
  }
  return true;
}

// ---- match marker kinds -------------------------------------------------------

void tMatchIdentifier::print(tString* out) { PrintForm(out, "%s ", token); }

bool tMatchIdentifier::checkMatch(tTknString& tokens) {
  return owner && owner->compare(token.Str(), tokens.curToken()->Str(), 0) == 0;
}

bool tMatchIdentifier::match(tTknString& tokens, tMatchMarker*) { return checkMatch(tokens); }

void tMatchMarkerList::print(tString* out) { PrintForm(out, "<%s ,...> ", token); }

bool tMatchMarkerList::replace(tTknString& tokens, int index) {
  SelectRange(index);
  if (start < 0) return !optHead;
  for (int i = start; i <= end && i < tokens.tokens.Count(); ++i) {
    tSpcString* source = tokens.tokens[i];
    const bool placeholder = tokens.listMark && Is(source, ",");
    if (placeholder) {
      tSpcString* before = EmptyToken();
      Push(tokens.output, before);
      tokens.placeholders.Add(before);
    }
    Push(tokens.output, new tSpcString(*source));
    if (placeholder) {
      tSpcString* after = EmptyToken();
      Push(tokens.output, after);
      tokens.placeholders.Add(after);
    }
  }
  return true;
}

tMatchMarkerRestrict::~tMatchMarkerRestrict() { delete words; }

void tMatchMarkerRestrict::print(tString* out) {
  tString text;
  text.sprintf("<%s:", token.Str());
  for (int i = 0; words && i < words->Count(); ++i) {
    for (tSpcString* w = (*words)[i]; w; w = w->next) {
      text += w->Str();
      text += " ";
    }
    text += ",";
  }
  text += ">";
  PrintPiece(out, text.Str());
}

bool tMatchMarkerRestrict::match(tTknString& tokens, tMatchMarker* parent) {
  macro = macroDot = 0;
  start = end = -1;
  if (!words || words->Count() == 0) return false;
  const int saved = tokens.PastEnd() ? -1 : tokens.cursor;
  for (int i = 0; i < words->Count(); ++i) {
    tSpcString* word = (*words)[i];
    tSpcString* current = tokens.curToken();
    if (_stricmp(word->Str(), current->Str()) != 0 && !(owner && owner->compare(word->Str(), current->Str(), 0) == 0))
      continue;
    end = i;
    bool whole = true;
    for (tSpcString* w = word->next; w; w = w->next) {
      ++tokens.cursor;
      if (tokens.PastEnd()) {
        whole = false;
        break;
      }
      current = tokens.curToken();
      if (_stricmp(w->Str(), current->Str()) != 0 || !owner || owner->compare(w->Str(), current->Str(), 0) != 0) {
        whole = false;
        break;
      }
    }
    if (whole) break;
    tokens.cursor = saved;
    end = -1;
  }
  if (end < 0) return false;
  if (_stricmp(tokens.curToken()->Str(), "&") != 0) return true;

  // The macro alternative: "&" followed by a name (and a dot) or an expression.
  macro = 1;
  ++tokens.cursor;
  if (tokens.curToken()->kind != kdName) {
    RegularMatch(tokens, parent);
    return true;
  }
  start = end = tokens.cursor;
  if (tokens.nextToken()->kind == kdDot) {
    ++tokens.cursor;
    if (IsAssignKind(tokens.nextToken()->kind)) end = tokens.cursor;
  }
  return true;
}

bool tMatchMarkerRestrict::checkMatch(tTknString& tokens) {
  const int saved = tokens.PastEnd() ? -1 : tokens.cursor;
  if (!match(tokens, nullptr)) return false;
  tokens.cursor = saved;
  return true;
}

bool tMatchMarkerRestrict::replace(tTknString& tokens, int index) {
  SelectRange(index);
  if (start >= 0 && end >= 0) {
    WriteRange(tokens);
    return true;
  }
  if (end >= 0 && words && end < words->Count()) {
    Push(tokens.output, new tSpcString(*(*words)[end]));
    return true;
  }
  return !optHead;
}

void tMatchMarkerWild::print(tString* out) { PrintForm(out, "<*%s*> ", token); }

bool tMatchMarkerWild::match(tTknString& tokens, tMatchMarker*) {
  if (tokens.PastEnd()) {
    start = -1;
    return false;
  }
  start = tokens.cursor;
  end = tokens.tokens.Count() - 1;
  tokens.cursor = end;
  return true;
}

void tMatchMarkerExt::print(tString* out) { PrintForm(out, "<(%s)> ", token); }

bool tMatchMarkerExt::match(tTknString& tokens, tMatchMarker* parent) {
  const int c = tokens.cursor;
  if (!tokens.PastEnd() && c + 2 < tokens.tokens.Count() && tokens.At(c)->kind == kdName &&
      tokens.At(c + 1)->kind == kdDot && tokens.At(c + 2)->kind == kdName) {
    start = c;
    end = c + 2;
    tokens.cursor = end;
    return true;
  }
  return RegularMatch(tokens, parent);
}

// ---- result markers -----------------------------------------------------------

bool tResultMarker::isMatchOk() {
  if (firstReal) return firstReal->isMatchOk();
  return links.Count() > 0 && links[0]->isMatchOk();
}

int tResultMarker::getRecurLevel() {
  if (firstReal) return firstReal->getRecurLevel();
  int level = 1;
  for (int i = 0; i < links.Count(); ++i) {
    const int l = links[i]->getRecurLevel();
    if (l > level) level = l;
  }
  return level;
}

void tResultMarker::print(tString* out) { PrintForm(out, "%s ", token); }

bool tResultMarker::link(tBaseXChg*, tMatchMarker* matchMarker) {
  if (matchMarker->isIdentifier() || _stricmp(matchMarker->token.Str(), token.Str()) != 0) return false;
  links.Add(matchMarker);
  return true;
}

bool tResultMarker::WriteLinks(tTknString& tokens, int index) {
  for (int i = 0; i < links.Count(); ++i) {
    tMatchMarker* l = links[i];
    l->optHead = optHead;
    if (i == 0) l->token.spacing = token.spacing;
    if (!l->replace(tokens, index) && optHead) return false;
  }
  return true;
}

bool tResultMarker::replace(tTknString& tokens, int index) { return WriteLinks(tokens, index); }

int tResultMarker::OpenAndWrite(tTknString& tokens, int index, int& written) {
  const int open = tokens.output.Count();
  Push(tokens.output, EmptyToken());
  WriteLinks(tokens, index);
  written = tokens.output.Count() - open - 1;
  return open;
}

bool tResultIdentifier::replace(tTknString& tokens, int) {
  auto* copy = new tSpcString(token);
  if (tokens.replacePos >= 0) {
    copy->spacing = tokens.At(tokens.replacePos)->spacing;
    tokens.replacePos = -1;
  }
  Push(tokens.output, copy);
  return true;
}

void tResultMarkerDumbStr::print(tString* out) { PrintForm(out, "#<%s>", token); }

bool tResultMarkerDumbStr::replace(tTknString& tokens, int index) {
  int written = 0;
  const int open = OpenAndWrite(tokens, index, written);
  if (written == 0) return true;
  tokens.output[open + 1]->spacing = tString();
  bool quoted = false;
  for (int i = 1; i <= written; ++i) quoted = quoted || HasQuote(tokens.output[open + i]);
  tSpcString* close = EmptyToken();
  Push(tokens.output, close);
  const char* quote = quoted ? "'" : "\"";
  *tokens.output[open] = quote;
  *close = quote;
  return true;
}

bool tResultMarkerRegStr::Stringify(tTknString& tokens, int index, bool smart) {
  if (links.Count() == 0 || !links[0]->isMatchOk()) return true;
  const int open = tokens.output.Count();
  Push(tokens.output, EmptyToken());
  tokens.listMark = 1;
  tokens.placeholders.Destroy();
  WriteLinks(tokens, index);
  tokens.listMark = 0;
  const int written = tokens.output.Count() - open - 1;
  if (written == 0) return true;
  tSpcString* close = EmptyToken();
  Push(tokens.output, close);

  tSpcString* first = tokens.output[open + 1];
  const bool isMacro = links[0]->isMacro();
  if (isMacro || (smart && (first->Str()[0] == '(' || first->Str()[0] == '"'))) {
    if (isMacro && Is(first, "&")) {
      *first = "";
      if (written >= 3 && tokens.output[open + 3]->kind == kdDot) *tokens.output[open + 3] = "";
    }
    return true;
  }
  first->spacing = tString();
  bool quoted = false;
  for (int i = 1; i <= written; ++i) quoted = quoted || HasQuote(tokens.output[open + i]);
  const char* quote = quoted ? "'" : "\"";
  *tokens.output[open] = quote;
  *close = quote;
  for (int i = 0; i < tokens.placeholders.Count(); ++i) *tokens.placeholders[i] = quote;
  return true;
}

void tResultMarkerRegStr::print(tString* out) { PrintForm(out, "<\"%s\">", token); }

bool tResultMarkerRegStr::replace(tTknString& tokens, int index) { return Stringify(tokens, index, false); }

void tResultMarkerSmartStr::print(tString* out) { PrintForm(out, "<(%s)>", token); }

bool tResultMarkerSmartStr::replace(tTknString& tokens, int index) { return Stringify(tokens, index, true); }

void tResultMarkerBlock::print(tString* out) { PrintForm(out, "<{%s}>", token); }

bool tResultMarkerBlock::replace(tTknString& tokens, int index) {
  if (links.Count() == 0 || !links[0]->isMatchOk()) return true;
  int written = 0;
  const int open = OpenAndWrite(tokens, index, written);
  if (written == 0) return true;
  tSpcString* first = tokens.output[open + 1];
  tString text(*first);
  if (text.Len() == 1 && written >= 2) text += *tokens.output[open + 2];
  if (strstr(text.Str(), "{|")) return true;  // already a code block
  tString head("{|| ");
  if (links[0]->isMacro() && !strchr(first->Str(), '&')) head += "&";
  *tokens.output[open] = head;
  auto* close = new tSpcString(tString("}"));
  Push(tokens.output, close);
  return true;
}

void tResultMarkerBool::print(tString* out) { PrintForm(out, "<.%s.>", token); }

bool tResultMarkerBool::replace(tTknString& tokens, int) {
  const bool ok = links.Count() > 0 && links[0]->isMatchOk();
  Push(tokens.output, new tSpcString(tString(ok ? ".T." : ".F.")));
  return true;
}

}  // namespace precomp
