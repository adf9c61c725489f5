// The lexer and parser runtime the preprocessor's engines run on: a DFA lexer
// (SSLex) over a zero-terminated text and an LALR(1) parser (SSYacc) that
// calls its engine back for every reduction, in parse order.
//
// The automata are generated at build time (flex and bison) from the grammar
// files beside this header; a table object names the generated code. The
// generated parser talks to SSYacc only through Shift (next terminal),
// Reduce (one production with its right-side elements) and SyntaxError.
//
// Stack elements: every terminal and every reduction result is an element
// made by the engine's stackElement(). The runtime keeps the elements of a
// parse alive while they stand on the parse stack, deletes the right-side
// elements once their reduction returned, and deletes whatever is left when
// the parse ends, by acceptance or by an exception.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "lib_base/stringz.h"

// An error of the runtime or of an engine: a message number and its text.
class SSException {
 public:
  SSException(int code, const char* text, int line = 0) : code_(code), text_(text), line_(line) {}
  int Code() const { return code_; }
  const char* Text() const { return text_.Str(); }
  // The input line of a lexer error; 0 otherwise.
  int Line() const { return line_; }

 private:
  int code_;
  tString text_;
  int line_;
};

// One token read by the lexer. Lines count from 1 (a CR LF pair, a lone CR and
// a lone LF each end a line); columns count from 1 in their line; the offset
// counts bytes from the start of the input.
class SSLexLexeme {
 public:
  // Blocks of the current run's memory (runmemory.h): a parse makes one
  // lexeme per token.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  int token = 0;
  tString text;
  int line = 0;
  int column = 0;
  int offset = 0;
};

// What a generated scanner offers the runtime.
struct SSLexTableImage {
  // A scanner over text[0 .. length); the text outlives it.
  void* (*open)(const char* text, int length);
  // Fills the lexeme and returns its token; -1 at the end of the input. A
  // character no token can start gives -2 with the character as the text.
  int (*next)(void* scanner, SSLexLexeme& lexeme);
  void (*close)(void* scanner);
  // Points an open scanner at a new text, as open would make it; null when
  // the scanner has no such shortcut.
  void (*reopen)(void* scanner, const char* text, int length) = nullptr;
};

class SSLexTable {
 public:
  // name is quoted in the runtime's error texts.
  SSLexTable(const SSLexTableImage& image, const char* name) : image_(image), name_(name) {}
  const SSLexTableImage& Image() const { return image_; }
  const char* Name() const { return name_.Str(); }

 private:
  const SSLexTableImage& image_;
  tString name_;
};

// The input of a lexer: a zero-terminated text, read up to its terminator.
// The text is borrowed and must outlive the consumer.
class SSLexStringConsumer {
 public:
  SSLexStringConsumer(const char* text, int kind);
  const char* Text() const { return text_; }
  int Length() const { return length_; }

 private:
  const char* text_;
  int length_;
};

class SSLex {
 public:
  SSLex(SSLexStringConsumer* consumer, SSLexTable* table);
  virtual ~SSLex();
  SSLex(const SSLex&) = delete;
  SSLex& operator=(const SSLex&) = delete;

  // The next lexeme, owned by the caller; token -1 at the end of the input.
  // A character that can start no token raises SSException 105 with
  // "SSLex0105e: Invalid token, Line %ld, Offset %ld, %s".
  SSLexLexeme* nextLexeme();
  // The same, read into a lexeme the caller keeps; returns its token.
  int nextLexeme(SSLexLexeme& lexeme);
  // Reads like nextLexeme but leaves a character no token can start in the
  // lexeme (token -2) for Check to refuse when it is reached.
  int ReadLexeme(SSLexLexeme& lexeme);
  // Raises nextLexeme's error for a lexeme of token -2.
  static void Check(const SSLexLexeme& lexeme);
  // The name of token n; "SSLexTokenNotFound" when it has none.
  virtual const char* tokenToConstChar(int n);
  // Starts over on another text (borrowed like the consumer's), keeping the
  // scanner's memory where its table allows.
  void Restart(const char* text, int length);

 private:
  SSLexTable* table_;
  void* scanner_;
};

// Line and column bookkeeping shared by the generated scanners: Advance moves
// over the bytes a rule matched and leaves the position of their start in
// Start*.
class SSLexPosition {
 public:
  SSLexPosition(const char* text, int length) : text_(text), length_(length) {}
  void Advance(int n) {
    startLine = line_;
    startColumn = column_;
    startOffset = offset_;
    // Tokens are short: a plain look at their bytes finds a line end soonest.
    const char* bytes = text_ + offset_;
    int i = 0;
    while (i < n && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    if (i == n) {
      column_ += n;  // no line end among the bytes
      offset_ += n;
      return;
    }
    for (int i = 0; i < n; ++i, ++offset_) {
      const char c = text_[offset_];
      if (c == '\n' || (c == '\r' && (offset_ + 1 >= length_ || text_[offset_ + 1] != '\n'))) {
        ++line_;
        column_ = 1;
      } else {
        ++column_;
      }
    }
  }
  // Back to the start of the last Advance.
  void Rewind() {
    line_ = startLine;
    column_ = startColumn;
    offset_ = startOffset;
  }
  int Offset() const { return offset_; }
  // The line the last byte of the text stands on (1 for an empty text).
  int LastLine() const {
    if (length_ == 0) return 1;
    const char c = text_[length_ - 1];
    return (c == '\n' || c == '\r') ? line_ - 1 : line_;
  }

  int startLine = 1;
  int startColumn = 1;
  int startOffset = 0;

 private:
  const char* text_;
  int length_;
  int line_ = 1;
  int column_ = 1;
  int offset_ = 0;
};

class SSYacc;

// An element of the parse stack. A terminal's element holds its lexeme.
class SSYaccStackElement {
 public:
  SSYaccStackElement() = default;
  virtual ~SSYaccStackElement();
  SSYaccStackElement(const SSYaccStackElement&) = delete;
  SSYaccStackElement& operator=(const SSYaccStackElement&) = delete;

  // Blocks of the current run's memory (runmemory.h), for every element
  // class: a parse makes one element per token and per reduction.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  SSLexLexeme* lexeme() const { return lexeme_; }

 private:
  friend class SSYacc;
  SSLexLexeme* lexeme_ = nullptr;  // &terminal_ in a terminal's element
  SSLexLexeme terminal_;           // read in place: no block of its own per token
  SSYaccStackElement* prevLive_ = nullptr;
  SSYaccStackElement* nextLive_ = nullptr;
};

// What a generated parser offers the runtime: runs one parse with the
// runtime's lexer; true when the input was accepted.
struct SSYaccTableImage {
  bool (*parse)(SSYacc& runtime);
};

class SSYaccTable {
 public:
  SSYaccTable(const SSYaccTableImage& image, int size, const char* name) : image_(image), size_(size), name_(name) {}
  const SSYaccTableImage& Image() const { return image_; }
  int Size() const { return size_; }
  const char* Name() const { return name_.Str(); }

 private:
  const SSYaccTableImage& image_;
  int size_;
  tString name_;
};

class SSYacc {
 public:
  SSYacc() = default;
  virtual ~SSYacc();
  SSYacc(const SSYacc&) = delete;
  SSYacc& operator=(const SSYacc&) = delete;

  void setTable(SSYaccTable* table) { table_ = table; }
  void setLexer(SSLex* lexer) { lexer_ = lexer; }
  // Releases what an earlier parse left.
  void reset();
  // Runs the parse; true when the input was accepted. Exceptions of the lexer,
  // of reductions and of error() pass through.
  bool parse();

  // The k-th right-side element (from 0) of the production being reduced.
  SSYaccStackElement* elementFromProduction(int k) const {
    if (k < 0 || k >= rhsSize_ || !rhs_) InvalidElement();
    return rhs_[k];
  }

  // The element for a terminal or a reduction; the engines make their own.
  virtual SSYaccStackElement* stackElement();
  // The element for the left side of `production` (size right-side symbols):
  // a new one, or one of the right-side elements, which then stays live.
  virtual SSYaccStackElement* reduce(int production, int size) = 0;
  // A syntax error at `lexeme`. An engine raises its error, or records it and
  // returns: the parse then stops without accepting the input.
  virtual void error(int state, SSLexLexeme& lexeme) = 0;
  // Reads the next terminal the parser shifts into lexeme and returns its
  // token (negative at the end of the input); by default straight from the
  // lexer. An engine may read ahead and hand out what it kept.
  virtual int NextTerminal(SSLexLexeme& lexeme);

  // For generated parsers only. Shift makes the terminal's element;
  // ShiftToken, for parsers that build nothing, only reads the token.
  int Shift(SSYaccStackElement** value);
  int ShiftToken();
  SSYaccStackElement* Reduce(int production, std::initializer_list<SSYaccStackElement*> rhs);
  void SyntaxError(int state);

 protected:
  SSLex* Lexer() const { return lexer_; }

 private:
  [[noreturn]] static void InvalidElement();
  void Adopt(SSYaccStackElement* element);
  void Release(SSYaccStackElement* element);
  void ReleaseAll();

  SSYaccTable* table_ = nullptr;
  SSLex* lexer_ = nullptr;
  SSYaccStackElement* live_ = nullptr;  // elements not yet released
  SSYaccStackElement* const* rhs_ = nullptr;
  int rhsSize_ = 0;
  SSLexLexeme* lookahead_ = nullptr;  // the last lexeme shifted in (not owned)
  SSLexLexeme endLexeme_;
  SSLexLexeme tokenLexeme_;  // ShiftToken's lexeme
};
