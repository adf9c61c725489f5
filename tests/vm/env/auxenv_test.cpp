#include <gtest/gtest.h>

#include "test_hooks.h"
#include "vm/objects/classinst.h"
#include "vm/objects/nativeclasses.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"

namespace {

int madeCount = 0;
class tMadeHere : public tClassInterface {
 public:
  tMadeHere() : tClassInterface("RPO") { ++madeCount; }
};
tClassInterface* MakeHere() { return new tMadeHere(); }

// A map that only counts its deletion.
int mapsDeleted = 0;
class tCountedMap : public tAppMap {
 public:
  ~tCountedMap() override { ++mapsDeleted; }
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*) override { return false; }
  bool ReadApo(const char*, int, void*) override { return false; }
  bool DeleteApo(const char*) override { return false; }
};

TEST(NativeClassMakerTest, ARegisteredMakerMakesTheClassUntilItIsTakenBack) {
  madeCount = 0;
  RegisterNativeClassMaker("tRPOInterface", MakeHere);
  {
    tPublicEnv app;
    EXPECT_NE(dynamic_cast<tMadeHere*>(app.baseFrame.cls("RPO", 1)), nullptr);
    // A 4GL environment declares no Norel classes.
    tPublicEnv other(2, tPublicEnv::e4GL);
  }
  EXPECT_EQ(madeCount, 1);
  RegisterNativeClassMaker("tRPOInterface", nullptr);
  tPublicEnv app;
  tClassInterface* bare = app.baseFrame.cls("RPO", 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(dynamic_cast<tMadeHere*>(bare), nullptr);
  EXPECT_EQ(madeCount, 1);
}

TEST(AuxiliaryEnvironmentTest, MadeOnceWithTheNameAndEndedWithItsMap) {
  mapsDeleted = 0;
  tPublicEnv app;
  app.serverName = "ENV";
  tPublicEnv* aux = app.AuxPbEnv();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(app.AuxPbEnv("ignored"), aux);
  EXPECT_EQ(app.auxiliaryEnv, aux);
  EXPECT_STREQ(aux->EnvServer(), "ENV");
  EXPECT_TRUE(aux->auxiliary);
  EXPECT_EQ(aux->auxMapSlot, nullptr);
  aux->auxMapSlot = new tCountedMap();
  app.RemAuxPbEnv();
  EXPECT_EQ(app.auxiliaryEnv, nullptr);
  EXPECT_EQ(mapsDeleted, 1);
  app.RemAuxPbEnv();

  // An owner that ends with its auxiliary environment ends that too.
  {
    tPublicEnv owner;
    owner.AuxPbEnv()->auxMapSlot = new tCountedMap();
  }
  EXPECT_EQ(mapsDeleted, 2);
}

}  // namespace
