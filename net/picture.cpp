#include "net/picture.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "lib_base/autochar.h"
#include "lib_base/datetime.h"

namespace {

void Store(const std::string& text, tAutoChar& buffer) {
  const int room = buffer.getSize() - 1;
  if (room < 0) return;
  const int n = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
  buffer.strncpy(text.c_str(), n);
}

}  // namespace

void TPictureString::getReadBuffer(tAutoChar& buffer) { Store(value, buffer); }

void TPictureDate::getReadBuffer(tAutoChar& buffer) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day, false);
  std::string out;
  const std::string& format = dateFormat.empty() ? std::string("mm/dd/yy") : dateFormat;
  for (size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(tolower(static_cast<unsigned char>(format[i])));
    size_t run = 1;
    while (i + run < format.size() && tolower(static_cast<unsigned char>(format[i + run])) == c) ++run;
    char part[16];
    if (year == 0 && (c == 'd' || c == 'm' || c == 'y')) {
      out.append(c == 'y' && century ? 4 : run, ' ');
    } else if (c == 'd' || c == 'm') {
      snprintf(part, sizeof part, "%02d", (c == 'd' ? day : month) % 100);
      out += part;
    } else if (c == 'y') {
      if (century || run >= 4)
        snprintf(part, sizeof part, "%04d", year % 10000);
      else
        snprintf(part, sizeof part, "%02d", year % 100);
      out += part;
    } else {
      out.append(run, format[i]);
    }
    i += run;
  }
  Store(out, buffer);
}

void TPictureNumeric::getReadBuffer(tAutoChar& buffer) {
  const size_t point = mask.find('.');
  int decimals = 0;
  if (point != std::string::npos)
    while (point + 1 + decimals < mask.size() && mask[point + 1 + decimals] == '9') ++decimals;
  char text[400];
  snprintf(text, sizeof text, "%.*f", decimals, value);
  Store(text, buffer);
}
