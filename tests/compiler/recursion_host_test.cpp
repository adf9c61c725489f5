// Endless recursion through the engine test host, which handles no error:
// the calls' own depth check ends it before the call stack is full.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"

namespace {

TEST(RecursionHostTest, EndlessRecursionStopsWithTheDepthError) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"direct", "FUNCTION F()\nRETURN F()\n", "error 56: stack depth overflow in function F"},
      {"through a second function", "FUNCTION F()\nRETURN G()\nFUNCTION G()\nRETURN F()\n",
       "error 56: stack depth overflow in function "},
  };
  for (bool reloaded : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (reloaded ? " (reloaded)" : ""));
      EngineHost host(reloaded);
      const std::string out = host.Run(c.source, "R.PRG", "F");
      EXPECT_EQ(out.rfind(c.prints, 0), 0u) << out;
    }
  }
}

}  // namespace
