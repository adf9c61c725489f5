#include "vm/values/instrvarcache.h"

#include "lib_base/sortedfind.h"
#include "lib_base/stringz.h"
#include "vm/values/instrvar.h"

// The text a shared value points at without counting it, kept here so that
// the value's own string can be marked constant.
struct tInstrVarCache::tShared {
  explicit tShared(const char* s) : text(s ? s : "") {
    value = new tInstrVar(tString(""));
    value->Content()->data.str->SetConstRef(*text.Ref());
  }
  ~tShared() { delete value; }
  tString text;
  tInstrVar* value;
};

tInstrVarCache::~tInstrVarCache() {
  for (int i = 0; i < numbers.Count(); ++i) delete numbers[i];
  for (int i = 0; i < identifiers.Count(); ++i) delete identifiers[i];
}

tInstrVar* tInstrVarCache::GetInstrvarIdentifierCache(const char* text) {
  tCSLocker hold(lock);
  const unsigned char* key = reinterpret_cast<const unsigned char*>(text ? text : "");
  int lo = 0;
  if (SortedFind(identifiers.Count(),
                 [&](int i) { return strcmp(identifiers[i]->text.Str(), reinterpret_cast<const char*>(key)); }, lo))
    return identifiers[lo]->value;
  tShared* shared = new tShared(text);
  if (lo >= identifiers.Count())
    identifiers.Add(shared);
  else
    identifiers.Insert(shared, lo);
  return shared->value;
}

tInstrVar* tInstrVarCache::GetInstrvarNumberCache(int number) {
  if (number < 0 || number > 255) return nullptr;
  tCSLocker hold(lock);
  if (numbers.Count() == 0) numbers.SetCount(256);
  if (!numbers[number]) {
    tInstrVar* value = new tInstrVar();
    *value = static_cast<double>(number);
    numbers.Items()[number] = value;
  }
  return numbers[number];
}
