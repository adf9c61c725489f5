// The families of names this server registers without their integrations
// (database gateway, message queue, Btrieve, log) in running programs,
// compiled and saved and read back; Ping against the scripted thin client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib_base/decimal.h"
#include "test_hooks.h"
#include "tests/support/engine_host.h"
#include "tests/vm/fake_protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/sqlca.h"
#include "vm/nodes/statlist.h"
#include "vm/server/builtinreg.h"

namespace {

// TDEC(n): the number as a decimal value.
void Decimal(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* result) {
  result->ValueType('F');
  delete result->Data()->dec;
  result->Data()->dec = new tDecimal(16, 2);
  result->Data()->dec->fromDouble(ArgAt(args, 0)->get_vekdouble());
}

void Prepare(tPublicEnv* app) {
  static const tBuiltinMember member = {"TDEC", "NR", Decimal};
  static tTableFunction decimal(member, 0);
  app->baseFrame.func(&decimal, 0);
}

class StubFamiliesHostTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    EngineHost::prepareApp = Prepare;
  }
  void TearDown() override { EngineHost::prepareApp = nullptr; }
  HostFamilies families{glbAddPirskConnFunctions, glbAddMQFunctions, glbAddBtvFunctions, glbAddLogFunctions};
};

// "~" stands for a line break; an error is checked up to its text.
TEST_F(StubFamiliesHostTest, WhatEachNameDoes) {
  const struct {
    const char* body;
    const char* prints;
  } rows[] = {
      // Inert, after their argument check.
      {"RETURN PXLink('a', 'b', 1)", "NIL"},
      {"RETURN PXSqlExec('select 1')", "NIL"},
      {"RETURN PXGetDB()", "NIL"},
      {"RETURN PXLink(1, 'b')", "error 1: argument #0 error, expected C->N,  function PXLink"},
      {"RETURN PXSetDummy()", "(2) warning W0008 Too few parameters calling PXSetDummy\n"
                              "error 1: argument #0 error, expected L->U,  function PXSetDummy"},
      {"RETURN PXUnique('t')", "-2"},
      {"RETURN OrderBy(1, 2, 3)", ".T."},
      {"RETURN OrderBy()", ".T."},
      {"RETURN PXSrvBuff('a', 1)", "NIL"},
      {"RETURN Ping('x')", "error 1: argument #0 error, expected N->C,  function Ping"},
      // Without a database environment there is no communication area.
      {"RETURN Connect4GLYELK('db', 'x', 1)", "0"},
      {"RETURN Disconnect4GLYELK()", "0"},
      {"RETURN mqput(1, 2, 3, 4, 5, 'x')",
       "error 56: Error: The MQSeries Integration is not available to the Unix plataform at this moment"},
      {"RETURN mqconnect('a', 'b', 'c', 1, 2, 3)",
       "error 56: Error: The MQSeries Integration is not available to the Unix plataform at this moment"},
      {"RETURN mqput(1)", "(2) warning W0008 Too few parameters calling mqput\n"
                          "error 1: argument #1 error, expected N->U,  function mqput"},
      {"RETURN BTVCanOpen('x')", "NIL"},
      {"RETURN BTVTables()", "NIL"},
      {"RETURN BTVCreateDDFs({}, 'x')", "NIL"},
      {"RETURN BTVDropIdxs()", "NIL"},
      {"RETURN BTVDropFileIdxs('x')", ".F."},
      {"RETURN GTMessage(1, 2, 'x')", "NIL"},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const std::string out = host.Run(SourceLines(std::string("FUNCTION T()~") + row.body), "t.gdw", "T");
      const std::string prints(row.prints);
      EXPECT_EQ(prints.rfind("error 56", 0) == 0 ? out.substr(0, prints.size()) : out, prints)
          << row.body << (reloaded ? " (reloaded)" : "");
    }
}

TEST_F(StubFamiliesHostTest, SrvBuffTracesOneBlock) {
  EngineHost host(false);
  EXPECT_EQ(host.Run(SourceLines("FUNCTION T()~RETURN PXSrvBuff('a', 1)"), "t.gdw", "T"), "NIL");
  int blocks = 0;
  for (const std::string& print : testhooks::Prints())
    if (print.find("PXSrvBuff - Statement Ignored - This function was discontinued.") != std::string::npos) ++blocks;
  EXPECT_EQ(blocks, 1);
}

TEST_F(StubFamiliesHostTest, PingSendsItsCountOfRoundTrips) {
  const struct {
    const char* call;
    size_t sent;
    const char* prints;  // null: any count of clock ticks
  } rows[] = {
      {"Ping(3)", 3, nullptr},      {"Ping()", 4, nullptr},     {"Ping(NIL)", 4, nullptr},
      {"Ping(2.9)", 2, nullptr},    {"Ping(TDEC(2))", 4, nullptr},
      // Nothing to send: 0 at once (a count below 1 too, which counted
      // unsigned would have no end).
      {"Ping(0)", 0, "0"},          {"Ping(0.5)", 0, "0"},      {"Ping(-1)", 0, "0"},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      FakeProtocol client;
      EngineHost host(reloaded);
      host.SetClient(&client);
      const std::string out = host.Run(SourceLines(std::string("FUNCTION T()~RETURN ") + row.call), "t.gdw", "T");
      if (row.prints)
        EXPECT_EQ(out, row.prints) << row.call;
      else
        EXPECT_TRUE(!out.empty() && out.find_first_not_of("0123456789") == std::string::npos)
            << row.call << ": " << out;
      EXPECT_EQ(client.requests, std::vector<std::string>(row.sent, "SVEK_ISRMT64 @0")) << row.call;
    }
  // Without a session there is no client to ask.
  EngineHost host(false);
  const std::string out = host.Run(SourceLines("FUNCTION T()~RETURN Ping(1)"), "t.gdw", "T");
  EXPECT_EQ(out.rfind("error 56: method getProtocolHandler is abstract!", 0), 0u) << out;
}

}  // namespace
