// The date picture of an application as a token list, through which dates
// are rendered as text.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tLocalEnv;

// Placeholder: the core built-ins' date-format token list (with its reading side and SET EPOCH) replaces this file.
//
// The picture is lower-cased and split into runs of one character: "d" a day
// token, "m" a month token, "y" a year token, anything else a separator
// token whose text is copied.
class tDateFrmtLst {
 public:
  explicit tDateFrmtLst(const char* picture);

  // Appends the date: year, month and day all 0 is the empty date (blanks for
  // each date token). Day and month are zero-padded to the token's width, "*"
  // in every place when they do not fit; a year below 100 gets the epoch
  // added, a 1 to 3 character token shows the year modulo 10, 100 or 1000,
  // a longer one four digits.
  void format(tLocalEnv* frame, int year, int month, int day, tString& text) const;

  int epoch = 0;

 private:
  struct Token {
    char kind;  // 'd', 'm', 'y' or 0 for a separator
    tString text;
  };
  tAutoArray<Token> tokens;
};
