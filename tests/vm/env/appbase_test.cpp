#include "vm/env/appbase.h"

#include <gtest/gtest.h>

#include "fake_protocol.h"
#include "vm/env/protocol.h"

namespace {

// An application base whose session is the fake client (or none).
class TestApp : public tAppAbs {
 public:
  TestApp() : tAppAbs(2) {}
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  tString GetTempDir(bool) override { return tString(); }
  tProtocolHandler handler;
};

// Forms are only compared by address here.
tClassInstance* Form(int n) { return reinterpret_cast<tClassInstance*>(static_cast<uintptr_t>(0x1000 * n)); }

TEST(AppBaseTest, ComponentIdsFollowTheLastOneAndWrapAt16Bits) {
  TestApp app;
  EXPECT_EQ(app.NewID(), 3);
  EXPECT_EQ(app.NewID(), 4);
  app.SetCurrentID(65534);
  EXPECT_EQ(app.NewID(), 65535);
  EXPECT_EQ(app.NewID(), 0);
  EXPECT_EQ(app.NewID(), 1);
  EXPECT_STREQ(app.clName(), "tAppAbs");
}

TEST(AppBaseTest, RemovingAFormMakesTheLastRemainingOneCurrent) {
  TestApp app;
  EXPECT_EQ(app.firstForm(), nullptr);
  EXPECT_EQ(app.CurrentForm(), nullptr);
  app.AddForm(Form(1));
  app.AddForm(Form(2));
  app.AddForm(Form(3));
  EXPECT_EQ(app.CurrentForm(), Form(3));
  EXPECT_EQ(app.firstForm(), Form(1));

  app.CurrentForm(Form(1));
  app.RemoveForm(Form(2));  // not the current one: still the last becomes current
  EXPECT_EQ(app.CurrentForm(), Form(3));
  app.RemoveForm(Form(3));
  EXPECT_EQ(app.CurrentForm(), Form(1));
  EXPECT_EQ(app.FormCount(), 1);

  app.CurrentForm(nullptr);
  app.RemoveForm(Form(9));  // never added: only the current form is reset
  EXPECT_EQ(app.CurrentForm(), Form(1));
  EXPECT_EQ(app.FormCount(), 1);

  app.RemoveForm(Form(1));
  EXPECT_EQ(app.CurrentForm(), nullptr);
  EXPECT_EQ(app.firstForm(), nullptr);
}

TEST(AppBaseTest, AFormAddedTwiceLeavesOneEntryPerRemoval) {
  TestApp app;
  app.AddForm(Form(1));
  app.AddForm(Form(2));
  app.AddForm(Form(1));
  app.RemoveForm(Form(1));  // the first entry goes
  EXPECT_EQ(app.firstForm(), Form(2));
  EXPECT_EQ(app.CurrentForm(), Form(1));
  EXPECT_EQ(app.FormCount(), 2);
}

TEST(AppBaseTest, TheFirstBindingOfAKeyWins) {
  TestApp app;
  EXPECT_EQ(app.FindSetKey(-28), nullptr);
  app.SetKeyList().Add(new tSetKeyItem(-28, "first"));
  app.SetKeyList().Add(new tSetKeyItem(13, "enter"));
  app.SetKeyList().Add(new tSetKeyItem(-28, "second"));
  ASSERT_NE(app.FindSetKey(-28), nullptr);
  EXPECT_STREQ(app.FindSetKey(-28)->cargo.Str(), "first");
  EXPECT_STREQ(app.FindSetKey(13)->cargo.Str(), "enter");
  EXPECT_EQ(app.FindSetKey(27), nullptr);
}

TEST(AppBaseTest, BringToFrontGoesToTheSessionAsItsOwnComponent) {
  TestApp app;
  app.VEKAppBringToFront();  // no session bound: the handle answers -1 and nothing is sent
  EXPECT_EQ(app.handler.SVEK_APPBRINGTOFRONT(0), -1);

  FakeProtocol client;
  client.answers = {0};
  app.handler.setProtocolImpl(&client, 0);
  app.VEKAppBringToFront();
  ASSERT_EQ(client.requests.size(), 1u);
  EXPECT_EQ(client.requests[0], "SVEK_APPBRINGTOFRONT 0 @0");
  EXPECT_EQ(app.handler.SVEK_APPBRINGTOFRONT(0, 7), -1);  // the script ran out
  EXPECT_EQ(client.requests.back(), "SVEK_APPBRINGTOFRONT 0 @7");
}

}  // namespace
