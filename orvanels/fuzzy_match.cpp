#include "orvanels/fuzzy_match.h"

#include <algorithm>

namespace {

// Cell value of a position that cannot end in a match.
constexpr int32_t kUnreachable = INT32_MIN / 2;

enum CharClass { kOther = 0, kLower = 1, kUpper = 2 };

CharClass GetCharClass(char c) {
  if (c >= 'a' && c <= 'z') return kLower;
  if (c >= 'A' && c <= 'Z') return kUpper;
  return kOther;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

CharRole RoleOf(CharClass p, CharClass c, CharClass n) {
  if (c == kOther) return CharRole::None;
  if (p == kOther) return CharRole::Start;
  if (c == kLower) return CharRole::Inside;
  if (p == kLower) return CharRole::Start;
  return n == kUpper ? CharRole::Inside : CharRole::Start;
}

}  // namespace

void CalculateRoles(std::string_view text, CharRole roles[], int* classSet) {
  *classSet = 0;
  if (text.empty()) return;
  CharClass prev = kOther;
  CharClass cur = GetCharClass(text[0]);
  for (size_t i = 0; i < text.size(); ++i) {
    CharClass next = i + 1 < text.size() ? GetCharClass(text[i + 1]) : cur;
    *classSet |= 1 << cur;
    roles[i] = RoleOf(prev, cur, next);
    prev = cur;
    cur = next;
  }
}

FuzzyMatcher::FuzzyMatcher(std::string_view pattern) {
  pattern = pattern.substr(0, std::min<size_t>(pattern.size(), kMaxPatternLength));
  CharRole roles[kMaxPatternLength];
  CalculateRoles(pattern, roles, &patternSet_);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == ' ') continue;
    lowPattern_[pattern_.size()] = ToLowerAscii(pattern[i]);
    patternRole_[pattern_.size()] = roles[i];
    pattern_ += pattern[i];
  }
}

int32_t FuzzyMatcher::MissScore(int j, bool last) const {
  int32_t s = last ? -10 : 0;
  if (textRole_[j] == CharRole::Start) s -= 10;
  return s;
}

int32_t FuzzyMatcher::MatchScore(int i, int j, bool last) const {
  int32_t s = 0;
  if (pattern_[i] == text_[j]) {
    ++s;
    if ((patternSet_ & (1 << kUpper)) || i == j) ++s;
  }
  if (patternRole_[i] == CharRole::Start) {
    if (textRole_[j] == CharRole::Start)
      s += 30;
    else if (textRole_[j] == CharRole::Inside)
      s -= 10;
  }
  if (textRole_[j] == CharRole::Inside) {
    if (i == 0)
      s -= 40;
    else if (!last)
      s -= 30;
  }
  return s;
}

int32_t FuzzyMatcher::Match(std::string_view text) {
  const int n = static_cast<int>(text.size());
  if (text.size() > static_cast<size_t>(kMaxTextLength)) return kFloorScore + 1;
  const int m = static_cast<int>(pattern_.size());
  text_ = text;
  for (int j = 0; j < n; ++j) lowText_[j] = ToLowerAscii(text[j]);
  CalculateRoles(text, textRole_, &textSet_);

  cells_[0][0] = {0, 0};
  for (int j = 0; j < n; ++j) cells_[0][j + 1] = {cells_[0][j].skip + MissScore(j, false), kUnreachable};

  for (int i = 0; i < m; ++i) {
    const Cell* pre = cells_[i & 1];
    Cell* cur = cells_[(i + 1) & 1];
    cur[i] = {kFloorScore, kFloorScore};
    for (int j = i; j < n; ++j) {
      cur[j + 1].skip = std::max(cur[j].skip + MissScore(j, false), cur[j].match + MissScore(j, true));
      if (lowPattern_[i] == lowText_[j] &&
          (i > 0 || textRole_[j] != CharRole::Inside || pattern_[i] == text_[j])) {
        cur[j + 1].match =
            std::max(pre[j].skip + MatchScore(i, j, false), pre[j].match + MatchScore(i, j, true));
      } else {
        cur[j + 1].match = kUnreachable;
      }
    }
  }

  if (m > n) return kFloorScore;
  int32_t best = kFloorScore;
  const Cell* last = cells_[m & 1];
  for (int j = m; j <= n; ++j) best = std::max(best, last[j].match - 3 * (n - j));
  return best;
}
