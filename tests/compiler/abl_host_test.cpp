// The ABL built-ins called by name from running programs, as compiled and
// as saved and read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"
#include "vm/builtins/ablfuncs.h"
#include "vm/env/localenv.h"
#include "vm/env/publicenv.h"

namespace {

// The miscellaneous family's ABL built-ins, where the compiler and the
// reader of each application look them up.
void RegisterBuiltins(tPublicEnv* app) {
  static tFunction* all[] = {new tHaltAbl(0x5C7), new tAblRecoverableException(0x5C8), new tAblAvailable(0x5C9)};
  for (tFunction* f : all) app->baseFrame.func(f, 0);
}

class AblHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
};

TEST_F(AblHostTest, BuiltinsByName) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;  // a prefix of what the run prints
  } cases[] = {
      // The engine's assertion ends the program, carrying the message.
      {"HaltAbl without message", "FUNCTION U_T()~HaltAbl()~RETURN 1", "error 56: halt abl in file ablfuncs.cpp"},
      {"HaltAbl with a message", "FUNCTION U_T()~HaltAbl('stop')~RETURN 1", "error 56: stop in file ablfuncs.cpp"},
      {"AblRecoverableException unhandled", "FUNCTION U_T()~AblRecoverableException('boom', 5)~RETURN 1",
       "error 10005: boom"},
      {"AblRecoverableException without arguments", "FUNCTION U_T()~AblRecoverableException()~RETURN 1",
       "error 10000: "},
      {"AblRecoverableException caught",
       "FUNCTION U_T()~LOCAL r := 0~TRY~AblRecoverableException('boom', 5)~r := 1~CATCH e~r := 7~ENDTRY~"
       "RETURN r",
       "7"},
      {"AblAvailable without a buffer", "FUNCTION U_T()~RETURN AblAvailable()", ".F."},
  };
  for (const auto& c : cases) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const std::string out = host.Run(SourceLines(c.source), "abl.yelk", "U_T");
      EXPECT_EQ(out.rfind(c.prints, 0), 0u) << c.what << (reloaded ? " reloaded: " : ": ") << out;
    }
  }
}

// MEMPTR through the object syntax: the native class's methods reached by
// method calls on the object a creation made.
TEST_F(AblHostTest, MemPtrThroughMethodCalls) {
  const struct {
    const char* what;
    const char* body;
    const char* prints;
  } cases[] = {
      {"a text put and read back", "m:Set_Size(8)~m:Put_String('abc', 2)~RETURN m:Get_String(2)", "abc"},
      {"the size set", "m:Set_Size(8)~RETURN m:Get_Size()", "8"},
      {"a read below position 1", "m:Set_Size(4)~m:Put_Byte(1, 65)~RETURN m:Get_Byte(0)", "0"},
      {"a read past the data", "m:Set_Size(2)~RETURN m:Get_Byte(9)", "0"},
  };
  for (const auto& c : cases) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const std::string source = std::string("FUNCTION U_T()~LOCAL m := MEMPTR():New(0)~") + c.body;
      const std::string out = host.Run(SourceLines(source), "abl.yelk", "U_T");
      EXPECT_EQ(out, c.prints) << c.what << (reloaded ? " (reloaded)" : "");
    }
  }
}

}  // namespace
