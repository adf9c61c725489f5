#include "vm/server/initglbs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "lib_base/assertexp.h"
#include "lib_base/ipclist.h"
#include "lib_base/symtab.h"
#include "lib_base/threads.h"
#include "test_hooks.h"
#include "thread_helpers.h"
#include "vm/server/builtinreg.h"
#include "vm/env/rpomanager.h"

namespace {

class NamedBuiltin : public tFunction {
 public:
  explicit NamedBuiltin(const char* n) : text(n) {}
  const char* name() override { return text.c_str(); }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  std::string text;
};

// Puts test routines into places of the family table and restores it.
class FamilyTable {
 public:
  FamilyTable() { std::copy(std::begin(glbFuncFamilies), std::end(glbFuncFamilies), saved); }
  ~FamilyTable() { std::copy(std::begin(saved), std::end(saved), glbFuncFamilies); }
  void Set(int place, void (*routine)(int)) { glbFuncFamilies[place].routine = routine; }

 private:
  tFuncFamily saved[26];
};

int gDateBase = -1;
void DateFamily(int base) {
  gDateBase = base;
  glbIntFuncLst->Add(new NamedBuiltin("DToS"));
  glbIntFuncLst->Add(new NamedBuiltin("CToD"));
}
void ArrayFamily(int) { glbIntFuncLst->Add(new NamedBuiltin("AScan")); }
void RudexFamily(int) { glbInt4GLFuncLst->Add(new NamedBuiltin("fgl_getenv")); }
void DbFamily(int) { glbIntFuncLst->Add(new NamedBuiltin("DbSkip")); }
void ThrowingFamily(int) { DoAssert("family", 42, "family broke"); }
void ThrowingOther(int) { throw 7; }

class InitGlbsTest : public HookedTest {};

TEST_F(InitGlbsTest, OwnsTheRegistryAndTheRendezvousList) {
  std::atomic<bool> stopped{false};
  FnThread* worker = nullptr;
  {
    InitGlbs init;
    ASSERT_NE(glbThreadList, nullptr);
    ASSERT_NE(glbIPCList, nullptr);
    worker = new FnThread(
        glbThreadList,
        [&](FnThread& self) {
          self.stopAsked.Wait();
          stopped = true;
        },
        ttJobThread);
    unsigned id = 0;
    ASSERT_TRUE(worker->Resume(rmWaitStarted, id));
    EXPECT_EQ(glbThreadList->FindThread(id), worker);
  }  // stops every registered thread, then deletes both
  EXPECT_TRUE(stopped);
  EXPECT_EQ(glbThreadList, nullptr);
  EXPECT_EQ(glbIPCList, nullptr);
  EXPECT_NE(testhooks::AllLogText().find("All Threads Stopped Successfully"), std::string::npos);
  EXPECT_NE(testhooks::AllLogText().find("Application SHUTDOWN in progress..."), std::string::npos);
  delete worker;
}

TEST_F(InitGlbsTest, ConstructDestroyAndConstructAgain) {
  for (int round = 0; round < 2; ++round) {
    auto* init = new InitGlbs();
    EXPECT_EQ(glbFuncNameLen, 255);
    ASSERT_NE(symTab, nullptr);
    ASSERT_NE(glbIntFuncLst, nullptr);
    ASSERT_NE(instrVarNull, nullptr);
    EXPECT_STREQ(glbLockServerIP.Str(), "NOCONFIG");
    EXPECT_EQ(pGlbQManager, StaticQueueManager());
    EXPECT_TRUE(init->Ok("/bin/norels"));
    EXPECT_EQ(glbIntFuncLstOneParm->Count(), 12);
    delete init;
    EXPECT_EQ(symTab, nullptr);
    EXPECT_EQ(glbIntFuncLst, nullptr);
    EXPECT_EQ(imapVList, nullptr);
    EXPECT_EQ(instrVarNull, nullptr);
  }
  // Existing objects are kept.
  symTab = new tSymTab();
  tSymTab* mine = symTab;
  glbIntFuncLst = new tIntFunctionList(4);
  tIntFunctionList* list = glbIntFuncLst;
  InitGlbs init;
  EXPECT_EQ(symTab, mine);
  EXPECT_EQ(glbIntFuncLst, list);
}

TEST_F(InitGlbsTest, OkFindsEveryRegisteredBuiltinInAnyCase) {
  FamilyTable table;
  table.Set(0, DateFamily);
  table.Set(2, ArrayFamily);
  table.Set(21, RudexFamily);
  InitGlbs init;
  ASSERT_TRUE(init.Ok(nullptr));
  EXPECT_EQ(gDateBase, 0);
  for (const char* name : {"dtos", "DTOS", "DToS", "ctod", "ascan", "AScan"}) {
    tFunction* f = glbIntFuncLst->Find(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(strcasecmp(f->name(), name), 0);
  }
  EXPECT_EQ(glbIntFuncLst->Find("FGL_GETENV"), nullptr);
  EXPECT_NE(glbInt4GLFuncLst->Find("FGL_GETENV"), nullptr);
  EXPECT_EQ(glbIntFuncLst->Find("nothing"), nullptr);
  // The inline prototypes, sorted by name and found in any case; names that
  // agree in their significant characters are equal.
  const char* const sorted[] = {"alltrim", "dbselectarea", "len", "lower", "ltrim", "round", "rtrim",
                                "strzero", "substr", "substr", "upper", "val"};
  ASSERT_EQ(glbIntFuncLstOneParm->Count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(glbIntFuncLstOneParm->Get(i)->name(), sorted[i]);
  int at = -1;
  for (const char* name : {"ALLTRIM", "alltrim", "AllTrim"}) {
    ASSERT_TRUE(glbIntFuncLstOneParm->Find(name, at)) << name;
    EXPECT_EQ(glbIntFuncLstOneParm->Get(at)->eType(), 82);
  }
  EXPECT_TRUE(glbIntFuncLstOneParm->Find("STRZERO_AND_MORE", at, 7));
  EXPECT_STREQ(glbIntFuncLstOneParm->Get(at)->name(), "strzero");
  EXPECT_FALSE(glbIntFuncLstOneParm->Find("mid", at));
  EXPECT_STREQ(glbIntFuncLstOneParm->Get(at)->name(), "round");
}

TEST_F(InitGlbsTest, AThrowingRoutineStopsOkAndKeepsEarlierFamilies) {
  const struct {
    void (*routine)(int);
    const char* banner;
  } cases[] = {
      {ThrowingFamily, "family broke in file family at line 42\n"},
      {ThrowingOther, "*** Unexpected exception found initializing global funcs ***"},
  };
  for (const auto& c : cases) {
    testhooks::Clear();
    FamilyTable table;
    table.Set(0, DateFamily);
    table.Set(4, c.routine);  // miscellaneous, fifth
    table.Set(6, DbFamily);   // database, after it
    InitGlbs init;
    EXPECT_FALSE(init.Ok(nullptr));
    EXPECT_NE(glbIntFuncLst->Find("dtos"), nullptr);
    EXPECT_EQ(glbIntFuncLst->Find("dbskip"), nullptr);
    int banners = 0;
    for (const std::string& p : testhooks::Prints())
      if (p.find(c.banner) != std::string::npos) ++banners;
    EXPECT_EQ(banners, 1) << c.banner;
  }
  const std::vector<std::string> prints = testhooks::Prints();
  EXPECT_NE(prints.front().find(std::string("\n") + std::string(60, '*') + "\n*** "), std::string::npos);
  EXPECT_NE(prints.front().find("Please, contact Orvane Technology Department.\n"), std::string::npos);
}

class NoMap : public tAppMap {
 public:
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*) override { return false; }
  bool ReadApo(const char*, int, void*) override { return false; }
  bool DeleteApo(const char*) override { return false; }
};

TEST_F(InitGlbsTest, TheLastFreeEnvEmptiesTheSharedLists) {
  InitGlbs init;
  InitEnv();
  InitEnv();
  for (tGlobalList* list : {imapVList, glbVList, tcpVList, sessionVList}) list->Add("K", "V");
  FreeEnv();  // one environment is still alive
  EXPECT_EQ(usrCnt, 1);
  EXPECT_EQ(glbVList->Count(), 1);
  NoMap map;
  tManagerRpo::allmaps.Add(&map);
  FreeEnv();
  EXPECT_EQ(usrCnt, 0);
  for (tGlobalList* list : {imapVList, glbVList, tcpVList}) EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(sessionVList->Count(), 1);
  EXPECT_NE(testhooks::AllLogText().find("*** 1 RPO MAP(s) STILL REMAIN IN MEMORY ***"), std::string::npos);
  EXPECT_EQ(tManagerRpo::allmaps.Count(), 1);
  tManagerRpo::allmaps.Destroy();
}

int FailingTerm() { return 17; }

TEST_F(InitGlbsTest, ShutdownWarnsOfAnEngineThatWouldNotStop) {
  ctThrdTermClient = FailingTerm;
  { InitGlbs init; }
  ctThrdTermClient = nullptr;
  bool warned = false;
  for (const std::string& p : testhooks::Prints())
    warned |= p == "\nClientCtree Warning - Could not terminate threading support: Error 17\n";
  EXPECT_TRUE(warned);
}

}  // namespace
