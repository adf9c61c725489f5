// Line rewriting: every line that holds no directive and no include is
// emptied when it is a comment, gets its bracket strings quoted, is split at
// the ";" a rule produced, is rewritten with the rules until none applies,
// is checked (brackets, "@", control structures) and written out with its
// statements.
#include <cstring>
#include <vector>

#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/tokenkinds.h"

namespace precomp {

namespace {


// The tokens after which "[" opens a string: an operator, a comma, "(", "="
// or ":=".
bool OpensBracketString(int kind) {
  switch (kind) {
    case kdInStr:
    case kdGreater:
    case kdGreaterEq:
    case kdLess:
    case kdLessEq:
    case kdEqEq:
    case kdComma:
    case kdHash:
    case kdPlus:
    case kdMinus:
    case kdLParen:
    case kdEqual:
    case kdAssign:
      return true;
    default:
      return false;
  }
}

// Whether the part of text from start on is not empty and ends with c.
bool EndsWith(const tString& text, int start, char c) { return text.Len() > start && text.Str()[text.Len() - 1] == c; }

// Quotes the bracket strings of a line: x := [abc] becomes x := "abc".
// Returns the index of the first token changed (the count when none).
int QuoteBracketStrings(tTknString& line) {
  int first = line.tokens.Count();
  bool open = false;
  for (int i = 0; i < line.tokens.Count(); ++i) {
    tSpcString* t = line.tokens[i];
    if (open && t->kind == kdRBracket) {
      *t = "\"";
      t->kind = 0;
      open = false;
      if (i < first) first = i;
      i = -1;  // again from the first token
    } else if (i > 0 && t->kind == kdLBracket && OpensBracketString(line.tokens[i - 1]->kind)) {
      *t = "\"";
      t->kind = 0;
      open = true;
      if (i < first) first = i;
    }
  }
  return first;
}

// Splits the line at the first ";" a rule produced: the tokens after it go to
// a new sub-line in front of the others. Returns the index of the ";" (the
// count when there is none).
int SplitAtSemicolon(tTknString& line) {
  for (int p = 1; p < line.tokens.Count() - 1; ++p) {
    const char* text = line.tokens[p]->Str();
    if (text[0] != ';' || text[1] != 0) continue;
    auto* rest = new tTknString(line.lineNumber);
    const int count = line.tokens.Count();
    rest->tokens.SetCapacity(count - p - 1);
    for (int i = p + 1; i < count; ++i) rest->tokens.Add(line.tokens.Items()[i]);
    line.tokens.SetCount(p + 1);  // the moved tokens now belong to rest
    DeleteAt(line.tokens, p);
    if (line.subLines.Count() > 0)
      line.subLines.Insert(rest, 0);
    else
      line.subLines.Add(rest);
    return p;
  }
  return line.tokens.Count();
}

}  // namespace

void NorelPreYaccClass::RewriteOwn(tTknString& line, tString& out) {
  const int start = out.Len();  // the line's own text is what follows
  if (outputRoom.items && line.output.Capacity() == 0 && line.output.Count() == 0) {
    line.output.GiveRoom(outputRoom);
    outputRoom = {};
  }
  tXChgArray* const defineTable = defines();
  tXChgArray* const translateTable = translates();
  int scans = 0;
  // The leading tokens that are no rule's key: a scan after a rewrite starts
  // behind them, as long as they stay as they are (whether a token is a key
  // depends on its text alone; the rule tables do not change meanwhile).
  int noKeys = 0;
  for (bool rescan = true; rescan;) {
    rescan = false;
    if (scans >= 100) exception(2078, &line, nullptr);
    if (line.tokens.Count() == 0) break;
    ++scans;
    if (line.tokens[0]->kind == kdStar || line.tokens[0]->kind == kdCaret) {
      line.tokens.Destroy();  // a comment line
      break;
    }
    const int quoted = QuoteBracketStrings(line);
    if (quoted < noKeys) noKeys = quoted;
    const int split = SplitAtSemicolon(line);
    if (split < noKeys) noKeys = split;

    int lo = 0;
    int hi = -1;
    bool noKeySoFar = true;
    for (int p = noKeys; p < line.tokens.Count() && !rescan; ++p) {
      const char* text = line.tokens[p]->Str();
      if (defineTable->FindRange(text, false, lo, hi)) {
        noKeySoFar = false;
        rescan = defineTable->replace(this, lo, hi, p, line);
      } else if (translateTable->FindRange(text, true, lo, hi)) {
        noKeySoFar = false;
        rescan = translateTable->replace(this, lo, hi, p, line);
      } else if (noKeySoFar) {
        noKeys = p + 1;
      }
    }
    if (!rescan && line.tokens.Count() > 0 && commands()->FindRange(line.tokens[0]->Str(), true, lo, hi)) {
      rescan = commands()->replace(this, lo, hi, -1, line);
      noKeys = 0;  // the statement is new
    }
  }

  // Brackets of all three kinds count together; "@" may not pass an aliased field.
  int balance = 0;
  const int count = line.tokens.Count();
  for (int i = 0; i < count; ++i) {
    const int kind = line.tokens[i]->kind;
    if (kind == kdLParen || kind == kdLBracket || kind == kdLBrace) ++balance;
    if (kind == kdRParen || kind == kdRBracket || kind == kdRBrace) --balance;
    if (kind == kdAt && i + 2 < count) {
      const int next = line.tokens[i + 1]->kind;
      if (next == kdFieldAlias || (next == kdName && line.tokens[i + 2]->kind == kdArrow)) exception(2009, &line, nullptr);
    }
  }
  if (balance != 0) exception(2002, &line, nullptr);

  for (int i = 0; i < count; ++i) {
    const tSpcString* t = line.tokens[i];
    if (t->kind == kdOr || t->kind == kdAnd || t->kind == kdTrue || t->kind == kdFalse || t->kind == kdAs) {
      AppendText(out, " ", 1);
      AppendText(out, *t);
      AppendText(out, " ", 1);
    } else {
      AppendText(out, t->spacing);
      AppendText(out, *t);
    }
  }

  CheckBlocks(line);

  if (count > 0 && (line.tokens[0]->kind == kdNext || line.tokens[0]->kind == kdEnd) && EndsWith(out, start, ';')) {
    int n = out.Len() - 1;
    while (n > start && (out.Str()[n - 1] == ' ' || out.Str()[n - 1] == '\t')) --n;
    out.Remove(n, 0);
  }
  if (const char* at = strstr(out.Str() + start, "()(")) out.Remove(static_cast<int>(at - out.Str()), 2);
  // The room the rules' output took while the line was rewritten goes back,
  // for the next line.
  if (line.output.Count() == 0 && line.output.Capacity() > 0) {
    if (!outputRoom.items)
      outputRoom = line.output.TakeRoom();
    else
      line.output.tArray<tSpcString>::Destroy();
  }
}

// The statements split off a line follow it, each after a ";": the text of a
// line is its own text, ";" (unless it ends with one) and the text of each of
// its sub-lines, each but the last ending with ";". Sub-lines have sub-lines
// of their own; they are walked with a stack of our own rather than by
// recursion, since a rule can split one line into any number of statements.
void NorelPreYaccClass::processLine(tTknString& line, tString& out) {
  struct Frame {
    tTknString* line;
    int next;   // the sub-line to write next
    int start;  // where the text of the sub-line written last starts
  };
  // The text goes straight into out; a line that fails leaves none of it.
  const int base = out.Len();
  try {
    RewriteOwn(line, out);
    std::vector<Frame> stack;
    if (line.subLines.Count() > 0) {
      if (!EndsWith(out, base, ';')) AppendText(out, ";", 1);
      stack.push_back({&line, 0, 0});
    }
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const int count = frame.line->subLines.Count();
      if (frame.next > 0 && frame.next < count) {
        // The sub-line before this one is written: it ends with ";" unless it
        // was the last.
        if (out.Len() == frame.start || !EndsWith(out, base, ';')) AppendText(out, ";", 1);
      }
      if (frame.next >= count) {
        stack.pop_back();
        continue;
      }
      tTknString* sub = frame.line->subLines[frame.next++];
      frame.start = out.Len();
      RewriteOwn(*sub, out);
      if (sub->subLines.Count() > 0) {
        if (!EndsWith(out, frame.start, ';')) AppendText(out, ";", 1);
        stack.push_back({sub, 0, 0});
      }
    }
  } catch (...) {
    if (out.Len() > base) out.Remove(base, 0);
    throw;
  }
}

void NorelPreYaccClass::processLine(tTknString& line, tString& out, unsigned char noBreak) {
  processLine(line, out);
  if (!noBreak) AppendText(out, "\n", 1);
}

}  // namespace precomp
