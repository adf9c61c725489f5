// The compiler test binary's own host hooks: they capture every engine log
// line and console print so that tests can check the exact texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"

struct CapturedLog {
  std::string category;
  int origin;
  int level;
  int thread;
  std::string text;  // the formatted line
};

namespace testhooks {
void Clear();
std::vector<CapturedLog> Logs();
std::vector<std::string> Prints();
// All captured log texts joined, for substring checks.
std::string AllLogText();
// The answer of caseSensitive() (true by default).
void SetCaseSensitive(bool on);
// Also echo every line to stderr (for death tests, whose child output is
// all the parent sees).
void SetEcho(bool on);
}  // namespace testhooks

// Runs f and returns the assertion it threw, or null when none was thrown.
template <class F>
std::unique_ptr<tAssertException> CatchAssert(F&& f) {
  try {
    f();
  } catch (tAssertException* e) {
    return std::unique_ptr<tAssertException>(e);
  }
  return nullptr;
}

// A test that starts with empty captures.
class HookedTest : public ::testing::Test {
 protected:
  void SetUp() override { testhooks::Clear(); }
};
