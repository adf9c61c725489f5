// Constant values written as literals of the target languages.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "vm/builtins/strfmt.h"
#include "vm/print/translate.h"

namespace {

bool SqlDialect(int code) { return code >= 16 && code <= 20; }

// Every occurrence of `from` in `text` replaced by `to`.
tString ReplaceAll(const tString& text, const char* from, const char* to) {
  const size_t width = std::strlen(from);
  tString result;
  const char* s = text.Str();
  for (int i = 0; i < text.Len();) {
    if (std::strncmp(s + i, from, width) == 0) {
      result += to;
      i += static_cast<int>(width);
    } else {
      result += s[i++];
    }
  }
  return result;
}

bool Contains(const tString& text, char c) {
  for (int i = 0; i < text.Len(); ++i)
    if (text[i] == c) return true;
  return false;
}

// A text literal. Line breaks are spliced out as CHR() terms joined with
// "+", closing and reopening the literal with its own delimiter so that the
// literal always ends where it should.
int TextLiteral(const tString& raw, int code, tString& out) {
  const bool hasSingle = Contains(raw, '\'');
  const bool hasDouble = Contains(raw, '"');
  if (SqlDialect(code)) {
    out += "'";
    out += ReplaceAll(raw, "'", "''");
    out += "'";
    return 1;
  }
  tString text = raw;
  char quote = '"';
  if (code == 21) {
    text = ReplaceAll(raw, "'", "''");
    quote = '\'';
  } else if (hasDouble) {
    // A text holding both quote kinds has no delimiter that it cannot end.
    if (hasSingle) return 0;
    quote = '\'';
  }
  static const struct {
    const char* text;
    const char* literal;
  } kWhole[] = {{"\n", "CHR(10)"}, {"\r", "CHR(13)"}, {"\r\n", "CHR(13)+CHR(10)"}, {"\n\r", "CHR(10)+CHR(13)"}};
  for (const auto& w : kWhole)
    if (std::strcmp(raw.Str(), w.text) == 0) {
      out += w.literal;
      return 1;
    }
  if (raw.Len() == 1 && static_cast<unsigned char>(raw[0]) < 32) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "CHR(%d)", static_cast<unsigned char>(raw[0]));
    out += buffer;
    return 1;
  }
  const char q[2] = {quote, 0};
  static const struct {
    const char* pair;
    const char* splice;
  } kSplices[] = {{"\r\n", "+CHR(13)+CHR(10)+"}, {"\n\r", "+CHR(10)+CHR(13)+"}, {"\n", "+CHR(10)+"}, {"\r", "+CHR(13)+"}};
  for (const auto& s : kSplices) text = ReplaceAll(text, s.pair, (tString(q) + s.splice + q).Str());
  out += q;
  out += text;
  out += q;
  return 1;
}

int NumberLiteral(double value, tString& out) {
  if (value == 0) value = 0;  // a negative zero prints as zero
  double magnitude = std::fabs(value);
  int divisions = 0;
  while (magnitude > 0.99999999 && divisions < 15) {
    magnitude /= 10;
    ++divisions;
  }
  tString text;
  STR(value, 30, 15 - divisions, text, true);
  text.Trim();
  out += text;
  return 1;
}

int LogicalLiteral(bool value, int code, tString& out) {
  const char* yes;
  const char* no;
  switch (code) {
    case 0: yes = " true ", no = " false "; break;
    case 3: case 7: case 12: case 13: yes = " .T. ", no = " .F. "; break;
    case 4: case 5: case 21: yes = " \"T\" ", no = " \"F\" "; break;
    case 10: yes = "True", no = "False"; break;
    case 11: yes = " 1 ", no = " 0 "; break;
    default: return 0;
  }
  out += value ? yes : no;
  return 1;
}

}  // namespace

int transConst(tInstrVar* value, eLanguage language, tString& out) {
  const int code = static_cast<int>(language);
  switch (value ? value->currentLetter() : 0) {
    case 'C':
    case 'Y':  // fixed-length text of the 4GL dialect: a text like any other
      return TextLiteral(value->get_tString(), code, out);
    case 'D': {
      long double day = value->ConvFldDate();
      if (day == 0) day = value->get_vekdouble();
      int year = 0, month = 0, dayOfMonth = 0;
      DecodeDate(day, year, month, dayOfMonth, false);
      char buffer[48];
      std::snprintf(buffer, sizeof buffer, "\"%4d%02d%02d\"", year, month, dayOfMonth);
      out += buffer;
      return 1;
    }
    case 'U':
      if (!SqlDialect(code)) return 0;
      out += "NULL";
      return 1;
    case 'F': {
      tDecimal* decimal = value->get_tDecimal();
      if (!decimal) return 0;
      tString text;
      decimal->toString(text, '.', -1, -1);
      out += text;
      return 1;
    }
    case 'L':
      return LogicalLiteral(value->get_vekdouble() != 0, code, out);
    case 'N':
      return NumberLiteral(value->get_vekdouble(), out);
    default:
      return 0;
  }
}
