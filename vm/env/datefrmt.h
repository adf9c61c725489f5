// The date picture of an application as a token list, through which dates
// are rendered as text and read back.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tLocalEnv;
class tDateFrmtLst;

// One run of a picture: "d" a day, "m" a month, "y" a year, anything else a
// separator whose text is copied.
class tDateToken {
 public:
  tDateToken(const tString& text_, tDateFrmtLst* owner_) : text(text_), owner(owner_) {}
  virtual ~tDateToken() = default;
  // Appends the token's rendering of the date (year -1: the empty date).
  virtual void format(tLocalEnv* frame, int year, int month, int day, tString& out) = 0;
  // Consumes the token's part of the text, moving `rest` past it.
  virtual void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char*& rest) = 0;

  tString text;
  tDateFrmtLst* owner;
};

class tDateTokenDay : public tDateToken {
 public:
  using tDateToken::tDateToken;
  void format(tLocalEnv* frame, int year, int month, int day, tString& out) override;
  void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char*& rest) override;
};

class tDateTokenMonth : public tDateToken {
 public:
  using tDateToken::tDateToken;
  void format(tLocalEnv* frame, int year, int month, int day, tString& out) override;
  void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char*& rest) override;
};

class tDateTokenYear : public tDateToken {
 public:
  using tDateToken::tDateToken;
  void format(tLocalEnv* frame, int year, int month, int day, tString& out) override;
  void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char*& rest) override;
};

class tDateTokenSep : public tDateToken {
 public:
  using tDateToken::tDateToken;
  void format(tLocalEnv* frame, int year, int month, int day, tString& out) override;
  void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char*& rest) override;
};

// The tokens of one picture, in order, and the last separator added.
class tDateFrmtLst {
 public:
  tDateFrmtLst() = default;
  explicit tDateFrmtLst(const char* picture) { setDateFormat(picture, *this); }
  tDateFrmtLst(const tDateFrmtLst&) = delete;
  tDateFrmtLst& operator=(const tDateFrmtLst&) = delete;

  // Rebuilds `list` from the picture: emptied, then the lower-cased picture
  // split into runs of one character, one token per run.
  static void setDateFormat(const char* picture, tDateFrmtLst& list);
  // Appends the token the run's first character chooses.
  static void addDateToken(const tString& run, tDateFrmtLst& list);

  // Appends each token's rendering in order; year, month and day all 0 is
  // the empty date (each part blank). A day or month wider than its token
  // shows as that many "*"; a year below 100 first gets the frame's
  // application's SET EPOCH (as stored: 0 adds nothing), then a token of 1
  // to 3 letters shows its last digits and a longer one four digits.
  void format(tLocalEnv* frame, int year, int month, int day, tString& text);
  // Reads year, month and day (0 when a part is missing) from the front of
  // the text: the leading separator first drops what is not a digit, then
  // each date token takes every digit in front of it, whatever its width,
  // and each separator drops what is not a digit (its own text unread).
  void unformat(tLocalEnv* frame, int& year, int& month, int& day, const char* text);

  int Count() const { return tokens.Count(); }
  tDateToken* operator[](int i) const { return tokens[i]; }

  // The separator token made last; none when the picture has none.
  tDateToken* separator = nullptr;

 private:
  tAutoArray<tDateToken> tokens;
};
