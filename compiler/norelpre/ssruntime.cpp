#include "compiler/norelpre/ssruntime.h"

#include <cstring>
#include <memory>

#include "compiler/norelpre/runmemory.h"

namespace {
constexpr int kInvalidToken = 105;
constexpr int kInvalidElement = 2;
}  // namespace

void* SSLexLexeme::operator new(size_t size) { return precomp::tBlockPool::Allocate(size); }

void SSLexLexeme::operator delete(void* block, size_t size) { precomp::tBlockPool::Release(block, size); }

void* SSYaccStackElement::operator new(size_t size) { return precomp::tBlockPool::Allocate(size); }

void SSYaccStackElement::operator delete(void* block, size_t size) { precomp::tBlockPool::Release(block, size); }

SSLexStringConsumer::SSLexStringConsumer(const char* text, int)
    : text_(text ? text : ""), length_(static_cast<int>(strlen(text_))) {}

SSLex::SSLex(SSLexStringConsumer* consumer, SSLexTable* table)
    : table_(table), scanner_(table->Image().open(consumer->Text(), consumer->Length())) {}

SSLex::~SSLex() { table_->Image().close(scanner_); }

void SSLex::Restart(const char* text, int length) {
  const SSLexTableImage& image = table_->Image();
  if (image.reopen) {
    image.reopen(scanner_, text, length);
    return;
  }
  image.close(scanner_);
  scanner_ = nullptr;
  scanner_ = image.open(text, length);
}

SSLexLexeme* SSLex::nextLexeme() {
  auto lexeme = std::make_unique<SSLexLexeme>();
  nextLexeme(*lexeme);
  return lexeme.release();
}

int SSLex::nextLexeme(SSLexLexeme& lexeme) {
  ReadLexeme(lexeme);
  Check(lexeme);
  return lexeme.token;
}

int SSLex::ReadLexeme(SSLexLexeme& lexeme) {
  lexeme.token = table_->Image().next(scanner_, lexeme);
  return lexeme.token;
}

void SSLex::Check(const SSLexLexeme& lexeme) {
  if (lexeme.token != -2) return;
  tString text;
  text.sprintf("SSLex0105e: Invalid token, Line %ld, Offset %ld, %s", static_cast<long>(lexeme.line),
               static_cast<long>(lexeme.column), lexeme.text.Str());
  throw SSException(kInvalidToken, text.Str(), lexeme.line);
}

const char* SSLex::tokenToConstChar(int) { return "SSLexTokenNotFound"; }

SSYaccStackElement::~SSYaccStackElement() = default;

SSYacc::~SSYacc() { ReleaseAll(); }

void SSYacc::reset() {
  ReleaseAll();
  rhs_ = nullptr;
  rhsSize_ = 0;
  lookahead_ = nullptr;
}

bool SSYacc::parse() {
  reset();
  bool accepted;
  try {
    accepted = table_->Image().parse(*this);
  } catch (...) {
    ReleaseAll();
    throw;
  }
  ReleaseAll();
  return accepted;
}

void SSYacc::InvalidElement() { throw SSException(kInvalidElement, "SSYacc0002e: Invalid element index"); }

SSYaccStackElement* SSYacc::stackElement() { return new SSYaccStackElement; }

int SSYacc::NextTerminal(SSLexLexeme& lexeme) { return lexer_->nextLexeme(lexeme); }

int SSYacc::Shift(SSYaccStackElement** value) {
  // The lexeme is read into the element that will hold it; the end of the
  // input gets no element.
  SSYaccStackElement* element = stackElement();
  Adopt(element);
  if (NextTerminal(element->terminal_) < 0) {
    endLexeme_ = element->terminal_;
    lookahead_ = &endLexeme_;
    Release(element);
    *value = nullptr;
    return 0;
  }
  element->lexeme_ = &element->terminal_;
  lookahead_ = element->lexeme_;
  *value = element;
  return lookahead_->token;
}

int SSYacc::ShiftToken() {
  lookahead_ = &tokenLexeme_;
  const int token = lexer_->nextLexeme(tokenLexeme_);
  return token < 0 ? 0 : token;
}

SSYaccStackElement* SSYacc::Reduce(int production, std::initializer_list<SSYaccStackElement*> rhs) {
  rhs_ = rhs.begin();
  rhsSize_ = static_cast<int>(rhs.size());
  SSYaccStackElement* result = reduce(production, rhsSize_);
  // reduce may hand back a right-side element as the result: it stays live.
  bool kept = false;
  for (SSYaccStackElement* element : rhs) {
    if (element && element == result)
      kept = true;
    else if (element)
      Release(element);
  }
  if (result && !kept) Adopt(result);
  rhs_ = nullptr;
  rhsSize_ = 0;
  return result;
}

void SSYacc::SyntaxError(int state) {
  if (!lookahead_) {
    endLexeme_ = SSLexLexeme();
    endLexeme_.token = -1;
    lookahead_ = &endLexeme_;
  }
  error(state, *lookahead_);
}

void SSYacc::Adopt(SSYaccStackElement* element) {
  element->prevLive_ = nullptr;
  element->nextLive_ = live_;
  if (live_) live_->prevLive_ = element;
  live_ = element;
}

void SSYacc::Release(SSYaccStackElement* element) {
  if (element->prevLive_)
    element->prevLive_->nextLive_ = element->nextLive_;
  else if (live_ == element)
    live_ = element->nextLive_;
  else
    return;  // not one of ours
  if (element->nextLive_) element->nextLive_->prevLive_ = element->prevLive_;
  delete element;
}

void SSYacc::ReleaseAll() {
  while (live_) {
    SSYaccStackElement* element = live_;
    live_ = element->nextLive_;
    delete element;
  }
}
