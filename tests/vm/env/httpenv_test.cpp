// The web request's variable frames and the web session kept between
// requests. The tests play the web job: it sets the session id, lets the
// program's HTTPSESSION-> references run, and writes the session back when
// SESSIONID holds a text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm/env/httpenv.h"
#include "vm/server/initglbs.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/server/srvglobals.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace {

// One request: an application, its web environment with the session id the
// job prepared, and the program's HTTP references.
class Request {
 public:
  explicit Request(const char* id) : web(app.getPublicHttpEnv()) {
    web->SetPBEnv(&app);
    web->sessionId = id;
  }
  // What HTTP<kind>->name finds, as the program's reference runs it.
  tInstrVar& Var(int kind, const char* name) {
    auto ref = std::make_unique<tHttpVarRefIdConst>(app.symTab.getSymTabRef(name, 0));
    ref->kind = kind;
    ref->run(&app.baseFrame, nullptr);
    refs.push_back(std::move(ref));
    return *refs.back()->var;
  }
  tInstrVar& Session(const char* name) { return Var(tHttpEnv::kSession, name); }
  // The job's end of the request.
  void Finish() {
    tNamedVar* id = web->Frame(tHttpEnv::kSession)->VarList()->getVar("SESSIONID", 255, nullptr, 1);
    if (id->Type() == 'C') web->WriteSession();
  }
  int SessionVariables() { return web->Frame(tHttpEnv::kSession)->VarList()->Count(); }

  tPublicEnv app;
  tHttpEnv* web;
  std::vector<std::unique_ptr<tHttpVarRefIdConst>> refs;
};

// A session store of the test's own in place of the server's.
class WebSessionTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    saved = sessionVList;
    sessionVList = &store;
  }
  void TearDown() override { sessionVList = saved; }
  tGlobalList store;
  tGlobalList* saved = nullptr;
};

TEST_F(WebSessionTest, ANewSessionIsKeptAndSeenByTheNextRequest) {
  {
    Request first("S42");
    EXPECT_EQ(first.Session("X").Type(), 'U');
    EXPECT_STREQ(first.Session("SESSIONID").get_tString().Str(), "S42");
    EXPECT_EQ(first.web->sessionLoaded, 1);
    first.Session("X") = 5.0;
    first.Finish();
    EXPECT_EQ(first.web->sessionLoaded, 0);
    EXPECT_EQ(first.SessionVariables(), 0) << "the frame is emptied";
  }
  EXPECT_TRUE(store.HasValue("S42")) << "a written session outlives its environment";
  Request second("S42");
  EXPECT_EQ(second.Session("X").get_vekdouble(), 5.0);
  // The other lists are the request's own, never the session's.
  EXPECT_EQ(second.Var(0, "X").Type(), 'U');
}

TEST_F(WebSessionTest, WhatWriteSessionKeepsOrDrops) {
  const struct {
    const char* what;
    std::function<void(tInstrVar& id)> program;
    bool kept;
  } cases[] = {
      {"SESSIONID left alone", [](tInstrVar&) {}, true},
      {"SESSIONID another text: kept under the id", [](tInstrVar& id) { id = tString("OTHER"); }, true},
      {"SESSIONID set to NIL", [](tInstrVar& id) { id.ValueType('U'); }, false},
      {"SESSIONID a number", [](tInstrVar& id) { id = 1.0; }, false},
  };
  for (const auto& c : cases) {
    store.Clear();
    {
      Request earlier("ID");
      earlier.Session("Y") = tString("saved");
      earlier.web->WriteSession();
    }
    Request request("ID");
    EXPECT_STREQ(request.Session("Y").get_tString().Str(), "saved") << c.what;
    c.program(request.Session("SESSIONID"));
    request.web->WriteSession();
    EXPECT_EQ(store.HasValue("ID"), c.kept) << c.what;
    EXPECT_FALSE(store.HasValue("OTHER")) << c.what;
    EXPECT_EQ(request.SessionVariables(), 0) << c.what;
  }
}

TEST_F(WebSessionTest, ALoadedUnsavedSessionDiesWithItsEnvironment) {
  {
    Request first("S1");
    first.Session("A") = 1.0;
    first.Finish();
  }
  ASSERT_TRUE(store.HasValue("S1"));
  {
    Request request("S1");
    request.Session("A") = 2.0;  // loaded, never written back
  }
  EXPECT_FALSE(store.HasValue("S1"));
}

TEST_F(WebSessionTest, WithoutALoadNothingIsWrittenAndFreeingTwiceIsHarmless) {
  {
    Request first("S7");
    first.Session("A") = 1.0;
    first.Finish();
  }
  {
    Request untouched("S7");
    EXPECT_EQ(untouched.Var(0, "P").Type(), 'U');
    EXPECT_EQ(untouched.web->WriteSession(), 1);
    EXPECT_EQ(untouched.web->sessionLoaded, 0);
  }
  EXPECT_TRUE(store.HasValue("S7")) << "a request that never touched the session leaves it";
  Request request("S7");
  request.Session("A");
  EXPECT_EQ(request.web->FreeSession(), 1);
  EXPECT_EQ(request.web->FreeSession(), 1);
  EXPECT_FALSE(store.HasValue("S7"));
  EXPECT_EQ(request.web->sessionLoaded, 0);
}

TEST_F(WebSessionTest, TheStoreClearsByNameByPatternAndByAge) {
  tLocalEnv frame;
  for (const char* id : {"A1", "A2", "B1"}) store.SaveEnvVars(id, &frame);
  store.clearValue("A*", 0, 0);
  EXPECT_FALSE(store.HasValue("A1"));
  EXPECT_FALSE(store.HasValue("A2"));
  EXPECT_TRUE(store.HasValue("B1"));
  store.clearValue("B1", 0, 3600);
  EXPECT_TRUE(store.HasValue("B1")) << "not older than an hour";
  store.clearValue("B?", 1, 0);
  EXPECT_FALSE(store.HasValue("B1"));
  auto e = CatchAssert([&] { store.SaveEnvVars(nullptr, &frame); });
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->message, "invalid use of httpSession");
}

}  // namespace
