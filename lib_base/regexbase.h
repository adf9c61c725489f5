// tRegExBase: the interface of the engine's regular-expression objects. The
// base library's tRegEx (regex.h) implements it over QRegExp; the
// compression and archive layer adds another implementation over re2. It
// lives here because the base library is below every other folder.
//
// Results are reported through the error code and error text, never by an
// assertion: 0 no error, 1 the pattern did not compile, -1 no compiled
// expression, -2 operation not supported.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tRegExBase {
 public:
  // Empty texts, then clean().
  tRegExBase();

  // Empty pattern, all options 0.
  virtual void set_defaults();
  // Error 0 and empty error text, position 0, empty match texts, then
  // set_defaults().
  virtual void clean();
  virtual ~tRegExBase();
  tRegExBase(const tRegExBase&) = delete;
  tRegExBase& operator=(const tRegExBase&) = delete;

  // Compiles a new expression; returns the error code.
  virtual int setRegEx(const char* pattern, unsigned char ignoreCase, unsigned char option2, unsigned char option3,
                       unsigned char option4) = 0;
  // True when the text holds a match; `position`, `match` and `group` tell
  // where and what.
  virtual bool search(tString& text, unsigned char flag) = 0;
  virtual bool search(const char* text, unsigned char flag) = 0;
  virtual int replace(const tString& text, const tString& replacement, tString& result) = 0;
  virtual int getToken(const tString& text, int index, tString& token) = 0;
  virtual int indexOf(const tString& text) = 0;
  virtual int tokenizer(const tString& text, tStringArray& tokens) = 0;
  virtual int split(const tString& text, tStringArray& parts) = 0;
  virtual int scapeSpecial(const tString& text, tString& escaped) = 0;
  virtual int SetPattern(const char* pattern) = 0;
  virtual int SetIgnoreCase(unsigned char on) = 0;
  virtual int SetMatchNewLine(unsigned char on) = 0;
  virtual int SetLiteral(unsigned char on) = 0;
  virtual int SetLatin1(unsigned char on) = 0;
  virtual void incString(tString& text) = 0;
  // Drops the expression; returns the error code.
  virtual int reset() = 0;
  // A new empty text, which the caller deletes.
  virtual tString* help();

  tString pattern;
  unsigned char options[4] = {};  // options[0]: ignore case
  int position = 0;
  tString match;  // the whole match
  tString group;  // the first captured group
  int errorCode = 0;
  tString errorText;
};
