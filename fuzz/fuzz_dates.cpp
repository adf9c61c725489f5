// Outside pictures and texts through the application's date picture and
// picture formatting: setting the date format, reading texts as dates
// (CtoD, StoD, and ctod with the picture as its format hint), writing dates
// back (DtoC, dtos) and Transform must never overrun or fail, a date StoD
// reads must decode to the digits it was read from, a hint must leave the
// application's format as it found it, and dtos always gives 8 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "vm/builtins/datefuncs.h"
#include "vm/env/publicenv.h"

namespace {

tPublicEnv& App() {
  static tPublicEnv* app = new tPublicEnv();
  return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes split the rest into a picture and a text, so that
  // pictures over 1 KB (and of 100,000 runs) come too.
  const size_t rest = size - 2;
  const size_t cut = rest ? (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (rest + 1) : 0;
  const std::string picture(reinterpret_cast<const char*>(data) + 2, cut);
  const std::string text(reinterpret_cast<const char*>(data) + 2 + cut, rest - cut);
  tPublicEnv& app = App();
  tInstrVar format{tString(picture.c_str())};
  app.setDateFormat(format, false);

  const long double date = app.CtoD(text.c_str());
  tString shown;
  app.DtoC(date, shown);

  // The engine reads texts up to their first NUL.
  const std::string seen(text.c_str());
  const long double stored = app.StoD(seen.c_str());
  if (stored != 0) {
    int year = 0, month = 0, day = 0;
    DecodeDate(stored, year, month, day, false);
    if (seen.size() != 8 || atoi(seen.substr(6, 2).c_str()) != day || atoi(seen.substr(4, 2).c_str()) != month)
      abort();
  }

  const tString before(app.DateFormat());
  try {
    // A refused hint is an error the application would report.
    tRtErrorSuppression refused(&app);
    ctod(text.c_str(), picture.c_str(), &app);
  } catch (tRtException* e) {
    delete e;
  }
  if (strcmp(before.Str(), app.DateFormat()) != 0) abort();
  tString stamp;
  dtos(date, &app.baseFrame, stamp);
  if (stamp.Len() != 8) abort();

  tString out;
  tInstrVar value{tString(text.c_str())};
  app.Transform(value, picture.c_str(), out);
  tInstrVar number;
  number = static_cast<double>(text.size()) * 1.25 - 7;
  app.Transform(number, picture.c_str(), out);
  tInstrVar day;
  day = date;
  app.Transform(day, picture.c_str(), out);
  tPublicEnv::cValToChar(day, out, &app);
  return 0;
}
