// Run-time errors in compiled programs: the error block's value, CATCH and
// its error object, RTErrHandler from the repository and the error log of an
// unhandled error.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_host.h"
#include "vm/values/codeblock.h"
#include "vm/env/env.h"
#include "vm/objects/errorobj.h"
#include "vm/nodes/function.h"
#include "vm/nodes/statlist.h"

namespace {

// TSETERRBLOCK(block): installs the application's error block, as the
// error-block built-in will.
class SetErrorBlock : public tFunction {
 public:
  const char* name() override { return "TSETERRBLOCK"; }
  bool isVariadic() override { return true; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) override {
    tCodeBlock* block = args && args->Count() > 0 ? (*args)[0]->get_tCodeBlock() : nullptr;
    if (block) app->setErrorBlock(block);
    result->setNil();
  }
};

// TERRTEXT(e): the description and code of an error object, "?" for any
// other value.
class ErrorText : public tFunction {
 public:
  const char* name() override { return "TERRTEXT"; }
  bool isVariadic() override { return true; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) override {
    tInstrVar* value = args && args->Count() > 0 ? (*args)[0] : nullptr;
    auto* error = value && value->currentLetter() == 'O' ? dynamic_cast<tError*>(value->get_tClassInstance()) : nullptr;
    if (!error) {
      *result = tString("?");
      return;
    }
    tString text = error->getErrorDescription();
    text.sprintf("%s/%g/%g", error->getErrorDescription().Str(), error->getErrorGenCode(), error->getErrorSeverity());
    *result = text;
  }
};

void RegisterBuiltins(tPublicEnv* app) {
  static SetErrorBlock* setBlock = new SetErrorBlock;
  static ErrorText* text = new ErrorText;
  app->baseFrame.func(setBlock, 0);
  app->baseFrame.func(text, 0);
}

class ErrorsHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
};

TEST_F(ErrorsHostTest, HandledAndUnhandledErrors) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"the error block's value replaces the failing expression's",
       "FUNCTION U_T()~LOCAL r, s := \"x\"~TSETERRBLOCK({|e| 99})~r := 1 + s~RETURN r + 1", "100"},
      {"the block gets the error object", "FUNCTION U_T()~LOCAL s := \"x\"~TSETERRBLOCK({|e| TERRTEXT(e)})~RETURN 1 + s",
       "type mismatch on + /33/2"},
      {"CATCH binds the error object",
       "FUNCTION U_T()~LOCAL r := 0, s := \"x\"~TRY~r := 1 + s~CATCH e~r := TERRTEXT(e)~ENDTRY~RETURN r",
       "type mismatch on + /33/2"},
      {"unhandled, the default report ends the run", "FUNCTION U_T()~LOCAL s := \"x\"~RETURN 1 + s",
       "error 33: type mismatch on + "},
      {"the caught error's properties read by name",
       "FUNCTION U_T()~LOCAL r := \"\", s := \"x\"~TRY~r := 1 + s~CATCH e~r := e:description~ENDTRY~RETURN r",
       "type mismatch on + "},
      {"a program's own error object, thrown and caught",
       "FUNCTION U_T()~LOCAL r := 0~TRY~THROW ErrorClass():New(42, \"boom\")~CATCH e~r := e:genCode~ENDTRY~RETURN r",
       "42"},
  };
  for (const auto& c : cases) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(c.source), "errors.yelk", "U_T"), c.prints) << c.what << (reloaded ? " reloaded" : "");
    }
  }
}

TEST_F(ErrorsHostTest, AnUnhandledErrorWritesTheErrorLog) {
  EngineHost host;
  EXPECT_EQ(host.Run(SourceLines("FUNCTION U_T()~LOCAL a := 2, s := \"x\"~RETURN a * s"), "fails.gdw", "U_T"),
            "error 33: type mismatch on * ");
  const std::string log = host.ErrorLog();
  EXPECT_EQ(log.rfind(std::string(73, '*') + "\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\nTHREAD ERROR (["), std::string::npos) << log;
  EXPECT_NE(log.find("type mismatch on *"), std::string::npos) << log;
}

TEST_F(ErrorsHostTest, RtErrHandlerFromTheRepository) {
  const struct {
    const char* handler;
    const char* prints;
  } cases[] = {
      // True ends the flow: the failing expression answers it.
      {"FUNCTION RtErrHandler(e)~RETURN .T.", ".T."},
      // False falls through to the error block.
      {"FUNCTION RtErrHandler(e)~RETURN .F.", "7"},
  };
  for (const auto& c : cases) {
    EngineHost host(true);
    ASSERT_EQ(host.Store(SourceLines(c.handler), "handler.gdw"), "");
    EXPECT_EQ(host.Run(SourceLines("FUNCTION U_T()~LOCAL s := \"x\"~TSETERRBLOCK({|e| 7})~RETURN 1 + s"), "main.gdw", "U_T"),
              c.prints)
        << c.handler;
  }
}

}  // namespace
