// A field's window width: the characters it shows by type, length, picture
// and title, and the factor table that turns characters into window units.
#include <gtest/gtest.h>

#include <string>

#include "vm/env/publicenv.h"
#include "vm/builtins/strfmt.h"

namespace {

TEST(TextSize2WinSizeTest, TheFactorShrinksByBandsAndTheProductIsCut) {
  const struct {
    int count;
    int width;
  } cases[] = {
      {0, 0},     {1, 4},     {4, 16},    // 4.0
      {5, 19},    {9, 34},                // 3.8: 34.2 cut
      {10, 36},   {14, 50},               // 3.6: 36 exactly despite binary noise; 50.4 cut
      {15, 52},   {19, 66},               // 3.5: 52.5 and 66.5 cut, not rounded
      {20, 72},   {34, 122},              // 3.6 again
      {35, 119},  {100, 340},             // 3.4
  };
  for (const auto& c : cases) EXPECT_EQ(TextSize2WinSize(c.count), c.width) << c.count;
}

TEST(CalcFieldSizeTest, CharactersBySampleAndTitle) {
  tPublicEnv app;
  const struct {
    const char* what;
    const char* type;
    int length;
    const char* picture;
    const char* title;
    int characters;
    std::string sample;
  } cases[] = {
      {"text without picture", "C", 10, "", "", 10, std::string(10, 'B')},
      {"@S with a width", "C", 10, "@S25", "", 25, std::string(25, 'B')},
      {"@S in lower case, picture trimmed", "C", 10, "  @s12 ", "", 12, std::string(12, 'B')},
      {"@S without digits", "C", 10, "@S", "", 40, std::string(40, 'B')},
      {"@S with zero", "C", 10, "@S0", "", 40, std::string(40, 'B')},
      {"a picture function keeps the field", "C", 6, "@!", "", 6, std::string(6, 'B')},
      {"date", "D", 8, "@E", "", 11, "99/99/9999"},
      {"number without picture", "N", 6, "", "", 7, std::string(7, '9')},
      {"number picture without function", "N", 6, "999,999.99", "", 10, std::string(10, '9')},
      {"number picture cut at its first 9", "N", 6, "@E 999.99", "", 6, std::string(6, '9')},
      {"number function without digits", "N", 6, "@E", "", 2, "99"},
      {"logical", "L", 1, "", "", 4, "WWWW"},
      {"a longer type text is no text type", "C ", 10, "", "", 4, "WWWW"},
      {"no type", "", 10, "", "", 4, "WWWW"},
      {"a longer title widens", "C", 3, "", "  Customer name ", 13, "Customer name"},
      {"a title as long as the field does not", "N", 3, "", "abcd", 4, "9999"},
      {"a longer title widens a date", "D", 8, "", "Date of the order", 17, "Date of the order"},
  };
  for (const auto& c : cases) {
    tString sample("stale");
    const int width = app.CalcFieldSize(c.type, c.length, 2, c.picture, c.title, sample);
    EXPECT_EQ(std::string(sample.Str()), c.sample) << c.what;
    EXPECT_EQ(width, TextSize2WinSize(c.characters)) << c.what;
  }
}

}  // namespace
