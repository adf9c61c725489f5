// A fingerprint of a list of texts (FNV-1a over the texts joined by line
// feeds): pins a long list's content and order in a test without restating it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline uint64_t TextFingerprint(const std::vector<std::string>& texts) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string text = i ? "\n" + texts[i] : texts[i];
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  }
  return hash;
}
