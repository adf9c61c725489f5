// The expression checker: tells how far a Norel expression reaches in a
// line, by parsing "(" tokens ")" with an expression grammar of its own
// (norelexpr.y). A parse either succeeds or stops at the column of the first
// token that cannot continue an expression.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "compiler/norelpre/norelpreobjs.h"
#include "compiler/norelpre/ssruntime.h"

namespace precomp {

// The checker's lexer (norelexpr.l).
class ALexClass : public SSLex {
 public:
  using SSLex::SSLex;
  const char* tokenToConstChar(int n) override;
};

class AYaccClass : public SSYacc {
 public:
  AYaccClass();
  ~AYaccClass() override;

  // Parses text; on a syntax error fills errorLine, errorColumn (1-based)
  // and message and answers false.
  bool compile(const char* text, int& errorLine, int& errorColumn, tString& message, unsigned char flag);
  // Records the position and returns: the parser then gives up, and compile
  // reports the error. Most checks end on such an error (the checker finds
  // where an expression stops), so it is no exception.
  void error(int state, SSLexLexeme& lexeme) override;
  // The checker builds nothing.
  SSYaccStackElement* reduce(int production, int size) override { return stackElement(); }

  // Whether text parses; when it does not, column is the column of the
  // syntax error (0 when the parse stopped otherwise). A text checked before
  // is answered from memory: a check depends on its text alone, and the
  // rules check the same few expressions over and over.
  bool Check(const char* text, int& column);
  size_t Remembered() const { return checked_.size(); }

  tString exprText;
  int errorLine = 0;
  int errorColumn = 0;

 private:
  ALexClass* lexer = nullptr;
  SSLexStringConsumer* consumer = nullptr;
  SSLexTable* lexTable;
  SSYaccTable* yaccTable;
  tString parsed;  // the text of the last parse, with its line feed
  bool syntaxError = false;  // the last parse stopped on a syntax error

  // The answers of Check by text, for texts of up to kMaxCheckedText bytes
  // (the long ones seldom come again). Emptied when full, so that a long
  // session keeps a bounded set.
  struct tChecked {
    bool parses;
    int column;
  };
  struct tTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, tChecked, tTextHash, std::equal_to<>> checked_;
  static constexpr size_t kMaxChecked = 16384;
  static constexpr size_t kMaxCheckedText = 256;
};

// Lowers last to the index of the last token of the expression that starts
// at token first (first - 1 when not even the first token starts one). An
// unmatched ")" ends the range before it without a parse. While it runs,
// each token's column holds the offset of its text in the checked text.
void validateExpr(AYaccClass* checker, tTknString* line, int& first, int& last);

}  // namespace precomp
