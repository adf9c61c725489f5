// Outside JSON text through the JSON object: parsing may fail only with the
// "Json Error: >>...<<" text, never overrun or recurse without bound, and
// what a parsed object writes must parse again and write back the same
// text. The host hooks are the language server's silent ones.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"

namespace {

bool StartsAndEnds(const char* text, const char* head, const char* tail) {
  const size_t n = strlen(text), h = strlen(head), t = strlen(tail);
  return n >= h + t && strncmp(text, head, h) == 0 && strcmp(text + n - t, tail) == 0;
}

// The JSON text of a parsed object; aborts when the text does not parse.
std::string Written(const std::string& input) {
  tInstrVar holder;
  holder = new tHashMap(nullptr);
  tHashMap* object = holder.get_tJsonObj();
  tInstrVar source{tString(input.c_str())};
  tInstrVar result;
  if (!object->fromJSON(source, result, 1)) abort();
  tInstrVar text;
  object->toJSON(text);
  return text.get_tString().Str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  try {
    tInstrVar holder;
    holder = new tHashMap(nullptr);
    tHashMap* object = holder.get_tJsonObj();
    tInstrVar source{tString(input.c_str())};
    tInstrVar result;
    if (!object->fromJSON(source, result, 1)) {
      if (!StartsAndEnds(result.get_tString().Str(), "Json Error: >>", "<<")) abort();
      return 0;
    }
    tInstrVar formatted, pairs, names, text;
    object->toJSONFormatted(formatted);
    object->getList(pairs);
    object->getProperties(names);
    object->toJSON(text);
    const std::string first = text.get_tString().Str();
    if (Written(first) != first) abort();
    tInstrVar copy;
    object->createCopy(copy);
  } catch (tAssertException* e) {
    delete e;
    abort();  // nothing read from text may be refused on the way back out
  }
  return 0;
}
