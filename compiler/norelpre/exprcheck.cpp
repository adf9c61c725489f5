#include "compiler/norelpre/exprcheck.h"

#include <cstring>
#include <memory>

#include "compiler/norelpre/exprtokens.h"
#include "compiler/norelpre/tokenkinds.h"
#include "lib_base/assertexp.h"

namespace precomp {

extern const SSLexTableImage s_norellexTable;
extern const SSYaccTableImage s_norelyaccTable;

namespace {

// The checker's token names, by number.
struct tExprTokenName {
  int token;
  const char* name;
};
constexpr tExprTokenName kExprTokenNames[] = {
    {etEnd, "%eof"},
    {etLineEnd, "\n"},
    {etLParen, "("},
    {etRParen, ")"},
    {etComma, ","},
    {etLBracket, "["},
    {etRBracket, "]"},
    {etLBrace, "{"},
    {etRBrace, "}"},
    {etPipe, "|"},
    {etAt, "@"},
    {etAssign, ":="},
    {etPlusEq, "+="},
    {etMinusEq, "-="},
    {etStarEq, "*="},
    {etSlashEq, "/="},
    {etOr, ".or."},
    {etAnd, ".and."},
    {etNot, ".not."},
    {etBang, "!"},
    {etTrue, ".t."},
    {etFalse, ".f."},
    {etEqual, "="},
    {etEqEq, "=="},
    {etNotEqual, "#"},
    {etLess, "<"},
    {etLessEq, "<="},
    {etGreater, ">"},
    {etGreaterEq, ">="},
    {etInStr, "InStr"},
    {etPlus, "+"},
    {etMinus, "-"},
    {etStar, "*"},
    {etSlash, "/"},
    {etPercent, "%"},
    {etPower, "**"},
    {etIncr, "ICR"},
    {etDecr, "DCR"},
    {etNumber, "number"},
    {etFract, "fract"},
    {etString, "STRING"},
    {etNullStr, "NullStr"},
    {etIdentName, "identName"},
    {etMacroName, "macroName"},
    {etMacroNamePoint, "macroNamePoint"},
    {etMacroNamePointIdent, "macroNamePointIdent"},
    {etMacroFunct, "macroFunct"},
    {etObjPart, "objPart"},
    {etSuper, "_Super"},
    {etMemvar, "memvar"},
    {etAliasOp, "AliasOp"},
    {etAliasEnd, "aliasend"},
    {etFieldAliasOp, "fieldAliasOp"},
    {etField, "field"},
    {etTrim, "trim"},
    {etRTrim, "rtrim"},
    {etLTrim, "ltrim"},
    {etLower, "lower"},
    {etUpper, "upper"},
    {etLen, "len"},
    {etRound, "round"},
    {etStrZero, "strzero"},
    {etDbSelectArea, "dbselectarea"},
    {etIf, "if"},
    {etIif, "iif"},
    {etBreak, "break"},
    {etNil, "nil"},
    {etReserved, "keyword"},
    {etUnknown, "%error"},
};

}  // namespace

const char* ExprTokenName(int n) {
  for (const tExprTokenName& t : kExprTokenNames)
    if (t.token == n) return t.name;
  return "SSLexTokenNotFound";
}

const char* ALexClass::tokenToConstChar(int n) { return ExprTokenName(n); }

AYaccClass::AYaccClass()
    : lexTable(new SSLexTable(s_norellexTable, "norel.dfa")),
      yaccTable(new SSYaccTable(s_norelyaccTable, sizeof s_norelyaccTable, "norel.llr")) {}

AYaccClass::~AYaccClass() {
  reset();
  delete lexer;
  delete consumer;
  delete lexTable;
  delete yaccTable;
}

void AYaccClass::error(int, SSLexLexeme& lexeme) {
  errorLine = lexeme.line;
  errorColumn = lexeme.column;
  syntaxError = true;
}

bool AYaccClass::compile(const char* text, int& outLine, int& outColumn, tString& message, unsigned char) {
  parsed = text;
  parsed += "\n";
  reset();
  // One scanner for every check, started over on each text.
  if (lexer) {
    lexer->Restart(parsed.Str(), parsed.Len());
  } else {
    consumer = new SSLexStringConsumer(parsed.Str(), 0);
    lexer = new ALexClass(consumer, lexTable);
  }
  setTable(yaccTable);
  setLexer(lexer);
  outColumn = 0;
  syntaxError = false;
  try {
    if (parse()) return true;
    if (syntaxError) {
      outLine = errorLine;
      outColumn = errorColumn;
      message = "";
    }
    return false;
  } catch (SSException& e) {
    message = e.Text();
  } catch (tAssertException* e) {
    delete e;
  }
  return false;
}

bool AYaccClass::Check(const char* text, int& column) {
  // The parse reads the text up to its first NUL: so does the key.
  const std::string_view key(text);
  if (const auto found = checked_.find(key); found != checked_.end()) {
    column = found->second.column;
    return found->second.parses;
  }
  int line = 0;
  tString message;
  column = 0;
  const bool parses = compile(text, line, column, message, 1);
  if (key.size() > kMaxCheckedText) return parses;
  if (checked_.size() >= kMaxChecked) checked_.clear();
  checked_.emplace(key, tChecked{parses, column});
  return parses;
}

void validateExpr(AYaccClass* checker, tTknString* line, int& first, int& last) {
  tString& text = checker->exprText;
  text = "(";
  int depth = 0;
  for (int i = first; i <= last && i < line->tokens.Count(); ++i) {
    tSpcString* token = line->tokens[i];
    if (token->kind == kdLParen) ++depth;
    if (token->kind == kdRParen) --depth;
    if (depth < 0) {  // an unmatched ")" ends the expression before it
      last = i - 1;
      return;
    }
    AppendText(text, token->spacing);
    token->column = text.Len();
    AppendText(text, *token);
  }
  AppendText(text, ")", 1);
  int errorColumn = 0;
  if (checker->Check(text.Str(), errorColumn)) return;
  // Columns count from 1, offsets from 0: the failing token's offset is one
  // less than the error column.
  for (int i = first; i <= last && i < line->tokens.Count(); ++i) {
    const int column = line->tokens[i]->column;
    if (column == errorColumn || column == errorColumn - 1) {
      last = i - 1;
      return;
    }
  }
}

}  // namespace precomp
