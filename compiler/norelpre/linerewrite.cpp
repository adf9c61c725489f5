// Line rewriting: every line that holds no directive and no include is
// emptied when it is a comment, gets its bracket strings quoted, is split at
// the ";" a rule produced, is rewritten with the rules until none applies,
// is checked (brackets, "@", control structures) and written out with its
// statements.
#include <cstring>

#include "compiler/norelpre/norelprecls.h"

namespace precomp {

namespace {

// Token kinds (directive-grammar productions) the rewriting looks at.
enum : int {
  kArrow = 74,
  kStar = 90,
  kCaret = 92,
  kOr = 93,
  kAnd = 94,
  kTrue = 96,
  kFalse = 97,
  kLParen = 99,
  kRParen = 100,
  kLBracket = 101,
  kRBracket = 102,
  kLBrace = 103,
  kRBrace = 104,
  kAt = 113,
  kName = 116,
  kEnd = 170,
  kFieldAlias = 173,
  kNext = 184,
  kAs = 204,
};

// The tokens after which "[" opens a string: an operator, a comma, "(", "="
// or ":=".
bool OpensBracketString(int kind) {
  switch (kind) {
    case 75:   // $
    case 76:   // >
    case 77:   // >=
    case 78:   // <
    case 79:   // <=
    case 81:   // ==
    case 83:   // ,
    case 84:   // #
    case 85:   // +
    case 88:   // -
    case 99:   // (
    case 105:  // =
    case 110:  // :=
      return true;
    default:
      return false;
  }
}

bool EndsWith(const tString& text, char c) { return text.Len() > 0 && text.Str()[text.Len() - 1] == c; }

// Quotes the bracket strings of a line: x := [abc] becomes x := "abc".
void QuoteBracketStrings(tTknString& line) {
  bool open = false;
  for (int i = 0; i < line.tokens.Count(); ++i) {
    tSpcString* t = line.tokens[i];
    if (open && t->kind == kRBracket) {
      *t = "\"";
      t->kind = 0;
      open = false;
      i = -1;  // again from the first token
    } else if (i > 0 && t->kind == kLBracket && OpensBracketString(line.tokens[i - 1]->kind)) {
      *t = "\"";
      t->kind = 0;
      open = true;
    }
  }
}

// Splits the line at the first ";" a rule produced: the tokens after it go to
// a new sub-line in front of the others.
void SplitAtSemicolon(tTknString& line) {
  for (int p = 1; p < line.tokens.Count() - 1; ++p) {
    if (strcmp(line.tokens[p]->Str(), ";") != 0) continue;
    auto* rest = new tTknString(line.lineNumber);
    while (line.tokens.Count() > p + 1) rest->tokens.Add(line.tokens.Remove(p + 1));
    DeleteAt(line.tokens, p);
    if (line.subLines.Count() > 0)
      line.subLines.Insert(rest, 0);
    else
      line.subLines.Add(rest);
    return;
  }
}

}  // namespace

void NorelPreYaccClass::processLine(tTknString& line, tString& out) {
  int scans = 0;
  for (bool rescan = true; rescan;) {
    rescan = false;
    if (scans >= 100) exception(2078, &line, nullptr);
    if (line.tokens.Count() == 0) break;
    ++scans;
    if (line.tokens[0]->kind == kStar || line.tokens[0]->kind == kCaret) {
      line.tokens.Destroy();  // a comment line
      break;
    }
    QuoteBracketStrings(line);
    SplitAtSemicolon(line);

    int lo = 0;
    int hi = -1;
    for (int p = 0; p < line.tokens.Count() && !rescan; ++p) {
      const char* text = line.tokens[p]->Str();
      if (defines()->FindRange(text, false, lo, hi)) {
        rescan = defines()->replace(this, lo, hi, p, line);
      } else if (translates()->FindRange(text, true, lo, hi)) {
        rescan = translates()->replace(this, lo, hi, p, line);
      }
    }
    if (!rescan && line.tokens.Count() > 0 && commands()->FindRange(line.tokens[0]->Str(), true, lo, hi))
      rescan = commands()->replace(this, lo, hi, -1, line);
  }

  // Brackets of all three kinds count together; "@" may not pass an aliased field.
  int balance = 0;
  const int count = line.tokens.Count();
  for (int i = 0; i < count; ++i) {
    const int kind = line.tokens[i]->kind;
    if (kind == kLParen || kind == kLBracket || kind == kLBrace) ++balance;
    if (kind == kRParen || kind == kRBracket || kind == kRBrace) --balance;
    if (kind == kAt && i + 2 < count) {
      const int next = line.tokens[i + 1]->kind;
      if (next == kFieldAlias || (next == kName && line.tokens[i + 2]->kind == kArrow)) exception(2009, &line, nullptr);
    }
  }
  if (balance != 0) exception(2002, &line, nullptr);

  tString text;
  for (int i = 0; i < count; ++i) {
    const tSpcString* t = line.tokens[i];
    if (t->kind == kOr || t->kind == kAnd || t->kind == kTrue || t->kind == kFalse || t->kind == kAs) {
      AppendText(text, " ", 1);
      AppendText(text, *t);
      AppendText(text, " ", 1);
    } else {
      AppendText(text, t->spacing);
      AppendText(text, *t);
    }
  }

  CheckBlocks(line);

  if (count > 0 && (line.tokens[0]->kind == kNext || line.tokens[0]->kind == kEnd) && EndsWith(text, ';')) {
    int n = text.Len() - 1;
    while (n > 0 && (text.Str()[n - 1] == ' ' || text.Str()[n - 1] == '\t')) --n;
    text.Remove(n, 0);
  }
  if (const char* at = strstr(text.Str(), "()(")) text.Remove(static_cast<int>(at - text.Str()), 2);

  if (line.subLines.Count() > 0) {
    if (!EndsWith(text, ';')) AppendText(text, ";", 1);
    for (int i = 0; i < line.subLines.Count(); ++i) {
      tString statement;
      processLine(*line.subLines[i], statement);
      if (i + 1 < line.subLines.Count() && !EndsWith(statement, ';')) statement += ";";
      AppendText(text, statement);
    }
  }
  if (text.Len() > 0) AppendText(out, text);
}

void NorelPreYaccClass::processLine(tTknString& line, tString& out, unsigned char noBreak) {
  tString text;
  processLine(line, text);
  if (text.Len() > 0) AppendText(out, text);
  if (!noBreak) AppendText(out, "\n", 1);
}

}  // namespace precomp
