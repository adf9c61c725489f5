// Formatting of texts, dates and numbers through an edit picture.
#pragma once

#include <string>

class tAutoChar;

// Placeholder: the picture masks of the compression and picture subsystem replace these three classes; here a
// text is copied, a date follows the date format's d, m and y runs, and a number gets the picture's decimals.

class TPictureString {
 public:
  explicit TPictureString(int) {}
  void AcentoIsOn(unsigned char on) { accents = on; }
  void setValue(const char* text) { value = text ? text : ""; }
  void setMask(const char* picture) { mask = picture ? picture : ""; }
  // The formatted text, cut to the buffer.
  void getReadBuffer(tAutoChar& buffer);

 private:
  std::string value, mask;
  unsigned char accents = 0;
};

class TPictureDate {
 public:
  explicit TPictureDate(int) {}
  void setDateSettings(const char* format, int epoch_, unsigned char century_) {
    dateFormat = format ? format : "";
    epoch = epoch_;
    century = century_;
  }
  void setValue(long double date) { value = date; }
  void setMask(const char* picture) { mask = picture ? picture : ""; }
  void getReadBuffer(tAutoChar& buffer);

 private:
  std::string dateFormat, mask;
  int epoch = 1900;
  unsigned char century = 0;
  long double value = 0;
};

class TPictureNumeric {
 public:
  explicit TPictureNumeric(int) {}
  void setNumericFormat(int format) { numericFormat = format; }
  void setValue(double number) { value = number; }
  void setMask(const char* picture) { mask = picture ? picture : ""; }
  void getReadBuffer(tAutoChar& buffer);

 private:
  std::string mask;
  int numericFormat = 0;
  double value = 0;
};
