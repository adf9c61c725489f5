// The fuzzy matcher that ranks completion candidates against the typed
// prefix. Scores reward matches at word starts and runs of consecutive
// matched characters and charge for skipped word starts and for the text
// left after the last match. All storage is fixed: one matcher serves a
// whole reply and a match allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Role of a character within its word.
enum class CharRole : uint8_t { None = 0, Inside = 1, Start = 2 };

// Fills roles[0..text.size()) and the text's class set (bit 0 other, bit 1
// lower, bit 2 upper; empty for an empty text). `roles` must hold
// text.size() entries.
void CalculateRoles(std::string_view text, CharRole roles[], int* classSet);

class FuzzyMatcher {
 public:
  static constexpr int kMaxPatternLength = 100;
  static constexpr int kMaxTextLength = 200;
  // Score of "no match"; candidates at or below it are dropped.
  static constexpr int32_t kFloorScore = INT32_MIN / 4;

  // Only the first kMaxPatternLength characters of `pattern` are matched;
  // blanks are left out of the pattern.
  explicit FuzzyMatcher(std::string_view pattern);

  // Higher is better. A text longer than kMaxTextLength scores
  // kFloorScore + 1, so it is kept but ranked after every real score.
  int32_t Match(std::string_view text);

 private:
  struct Cell {
    int32_t skip;   // best score with the character before this column unmatched
    int32_t match;  // best score with it matched
  };

  int32_t MissScore(int j, bool last) const;
  int32_t MatchScore(int i, int j, bool last) const;

  std::string pattern_;
  char lowPattern_[kMaxPatternLength];
  CharRole patternRole_[kMaxPatternLength];
  int patternSet_ = 0;

  std::string_view text_;
  char lowText_[kMaxTextLength];
  CharRole textRole_[kMaxTextLength];
  int textSet_ = 0;

  // Rows of consecutive pattern characters, used alternately.
  Cell cells_[2][kMaxTextLength + 1];
};
