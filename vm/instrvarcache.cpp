#include "vm/instrvarcache.h"

#include "vm/instrvar.h"

tInstrVarCache::~tInstrVarCache() {
  for (auto& entry : texts) delete entry.second;
  for (tInstrVar* number : numbers) delete number;
}

tInstrVar* tInstrVarCache::GetInstrvarIdentifierCache(const char* text) {
  tInstrVar*& value = texts[text ? text : ""];
  if (!value) value = new tInstrVar(tString(text ? text : ""));
  return value;
}

tInstrVar* tInstrVarCache::GetInstrvarNumberCache(int number) {
  if (number < 0 || number > 255) return nullptr;
  if (!numbers[number]) {
    numbers[number] = new tInstrVar();
    *numbers[number] = static_cast<double>(number);
  }
  return numbers[number];
}
