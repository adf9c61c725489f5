// tRegEx: the base library's regular-expression object over QRegExp (the
// default regular-expression syntax). Only searching is supported; the
// token, split and replace operations report "RegEx - invalid option".
//
// Texts are 8-bit engine text: pattern, searched text and match texts all
// map byte for byte (Latin-1), so a match holds exactly the bytes searched.
// A search starts where incString() left the previous match (past it),
// otherwise at the start: search and incString in a loop find successive
// matches. One thread uses an object at a time.
#pragma once

#include "lib_base/regexbase.h"

class QRegExp;
class QString;

class tRegEx : public tRegExBase {
 public:
  tRegEx(const char* pattern, unsigned char ignoreCase);
  ~tRegEx() override;

  // An invalid pattern still gives an object, whose searches find nothing.
  int setRegEx(const char* pattern, unsigned char ignoreCase, unsigned char option2, unsigned char option3,
               unsigned char option4) override;
  bool search(tString& text, unsigned char flag) override;
  bool search(const char* text, unsigned char flag) override;
  bool search(QString& text, unsigned char flag);
  int replace(const tString& text, const tString& replacement, tString& result) override;
  int getToken(const tString& text, int index, tString& token) override;
  int indexOf(const tString& text) override;
  int tokenizer(const tString& text, tStringArray& tokens) override;
  int split(const tString& text, tStringArray& parts) override;
  int scapeSpecial(const tString& text, tString& escaped) override;
  // Keeps the previous pattern (error 1 with QRegExp's text) when the new
  // one does not compile.
  int SetPattern(const char* pattern) override;
  int SetIgnoreCase(unsigned char on) override;
  int SetMatchNewLine(unsigned char on) override;
  int SetLiteral(unsigned char on) override;
  int SetLatin1(unsigned char on) override;
  // Moves the position past the last match and returns it.
  int incString();
  // The text becomes empty.
  void incString(tString& text) override;
  int reset() override;

 private:
  int NoExpression();
  int Unsupported();

  QString* qPattern = nullptr;
  QRegExp* regex = nullptr;
  int nextStart = 0;  // where the next search starts
};
