// The gateway's 4GL connection pass-through against the frame's database
// environment: the status of the communication area it answers, and no
// area read when it answers none.
#include <gtest/gtest.h>

#include "vm/env/dbenvabs.h"
#include "vm/env/publicenv.h"
#include "vm/env/sqlca.h"
#include "vm/nodes/statlist.h"
#include "vm/server/builtinreg.h"

namespace {

// A database environment whose disconnect answers an area of its own and
// which records the connect's arguments.
class Database : public tDBEnv {
 public:
  explicit Database(tPublicEnv* app) : tDBEnv(app, nullptr) {}
  tSQLCA* m4GLConnect(const char* name, unsigned char flag, int number, tLocalEnv* frame) override {
    connected = name;
    flags = flag;
    numbers = number;
    by = frame;
    return tDBEnv::m4GLConnect(name, flag, number, frame);
  }
  tSQLCA* m4GLDisconnect(tLocalEnv* frame) override {
    by = frame;
    return disconnectArea ? &area : nullptr;
  }
  std::string connected;
  int flags = -1, numbers = -1;
  tLocalEnv* by = nullptr;
  bool disconnectArea = false;
  tSQLCA area;
};

class GatewayConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = glbIntFuncLst;
    glbIntFuncLst = &list;
    glbAddPirskConnFunctions(0x800);
    app.baseFrame.dbEnv = &db;
  }
  void TearDown() override {
    app.baseFrame.dbEnv = nullptr;
    glbIntFuncLst = saved;
    SQLCA().sqlcode = 0;
  }
  double Call(const char* name, tStatList* args) {
    tInstrVar result;
    tFunction* f = list.Find(name);
    EXPECT_TRUE(f->checkParms(&app.baseFrame, args, 1));
    f->execute(&app, &app.baseFrame, args, &result);
    EXPECT_EQ(result.currentLetter(), 'N');
    return result.get_vekdouble();
  }

  tIntFunctionList list{128};
  tIntFunctionList* saved = nullptr;
  tPublicEnv app;
  Database db{&app};
};

TEST_F(GatewayConnectionTest, ConnectAnswersTheAreasStatusAndLeavesIt) {
  SQLCA().sqlcode = -25;
  tStatList args(1u);
  args.Add(new tInstrVar(tString("stores")));
  args.Add(new tInstrVar(tString("unused")));
  auto* number = new tInstrVar();
  *number = 7.0;
  args.Add(number);
  EXPECT_EQ(Call("Connect4GLYELK", &args), -25);
  EXPECT_EQ(SQLCA().sqlcode, -25);
  EXPECT_EQ(db.connected, "stores");
  EXPECT_EQ(db.flags, 0);
  EXPECT_EQ(db.numbers, 0);
  EXPECT_EQ(db.by, &app.baseFrame);
}

TEST_F(GatewayConnectionTest, DisconnectAnswersZeroWithoutAnArea) {
  tStatList none(1u);
  EXPECT_EQ(Call("Disconnect4GLYELK", &none), 0);
  EXPECT_EQ(db.by, &app.baseFrame);
  db.disconnectArea = true;
  db.area.sqlcode = 100;
  EXPECT_EQ(Call("Disconnect4GLYELK", &none), 100);
}

}  // namespace
