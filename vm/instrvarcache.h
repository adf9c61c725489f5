// The shared values that the constants and identifiers of loaded programs
// borrow instead of owning copies: one value per text and one per whole
// number from 0 to 255. A cache belongs to one environment; the values live
// as long as the cache.
#pragma once

#include <string>
#include <unordered_map>

class tInstrVar;

// Placeholder: the object repository's value cache replaces this class.
class tInstrVarCache {
 public:
  tInstrVarCache() = default;
  ~tInstrVarCache();
  tInstrVarCache(const tInstrVarCache&) = delete;
  tInstrVarCache& operator=(const tInstrVarCache&) = delete;

  // The shared character value holding the text, made on first request.
  tInstrVar* GetInstrvarIdentifierCache(const char* text);
  // The shared numeric value of a number from 0 to 255, made on first request.
  tInstrVar* GetInstrvarNumberCache(int number);

 private:
  std::unordered_map<std::string, tInstrVar*> texts;
  tInstrVar* numbers[256] = {};
};
