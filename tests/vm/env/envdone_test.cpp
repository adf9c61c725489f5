// The end of an application: Done's guarded blocks, their failure lines and
// where the shutdown goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/quitexception.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/env/appbase.h"
#include "vm/env/connerror.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"

namespace {

enum class Fault { Assert, Quit, Connection, Other };

// An application whose Done raises the fault as the chosen block begins,
// and records the blocks it began.
class FailingEnd : public tPublicEnv {
 public:
  void DoneBlock(const char* block) override {
    begun.push_back(block);
    if (block != failIn || skip-- > 0) return;
    switch (fault) {
      case Fault::Assert:
        DoAssert("unit", 12, "broken", 1);
        break;
      case Fault::Quit:
        throw new tQuitException();
      case Fault::Connection:
        throw new tConnnErrorException(2, "lost", nullptr, 9);
      case Fault::Other:
        throw 5;
    }
  }
  unsigned ThreadID() override { return 77; }

  std::string failIn;
  int skip = 0;  // the chosen block's beginnings to let pass first
  Fault fault = Fault::Other;
  std::vector<std::string> begun;
};

const char* const kBlocks[] = {"1", "2", "3", "4", "4.A", "5", "6", "8", "9", "11"};

// The failure line after the date, for a block and a fault ("" where the
// block logs one line for every fault).
std::string Expected(const std::string& block, Fault fault) {
  const std::string on = "on Block " + block + "!";
  if (block == "4.A" || block == "9" || block == "11") return "[Thread 77] tPublicEnv::Done() Error on Block " + block + "!\n";
  if (block == "5") {
    // At the block's start the step text is still empty.
    switch (fault) {
      case Fault::Assert:
        return "[Thread 77][OP ] tPublicEnv::Done() Assert [broken in file unit at line 12\n] on Block 5!\n";
      case Fault::Quit:
        return "[Thread 77][OP ] tPublicEnv::Done() tQuitException on Block 5!\n";
      case Fault::Connection:
        return "[Thread 77][OP ] tPublicEnv::Done() tConnnErrorException lost in file NULL line 9 on "
               "Block 5!\n";
      case Fault::Other:
        return "[Thread 77] [OP  ] tPublicEnv::Done() UNEXPECTED EXCEPTION on Block 5!\n";
    }
  }
  switch (fault) {
    case Fault::Assert:
      if (block == "2") return "[Thread 77] tPublicEnv::Done() Assert broken in file unit at line 12\n " + on + "\n";
      if (block == "6") return "[Thread 77] [tPublicEnv::Done() Assert broken in file unit at line 12\n] " + on + "\n";
      return "[Thread 77] tPublicEnv::Done() Assert [broken in file unit at line 12\n] " + on + "\n";
    case Fault::Quit:
      return "[Thread 77] tPublicEnv::Done() tQuitException " + on + "\n";
    case Fault::Connection:
      return "[Thread 77] tPublicEnv::Done() tConnnErrorException lost in file NULL line 9 " + on + "\n";
    case Fault::Other:
      return "[Thread 77] tPublicEnv::Done() UNEXPECTED EXCEPTION " + on + "\n";
  }
  return "";
}

TEST(DoneTest, EachFaultInEachBlockLogsItsLineAndTheEndGoesOnAfterTheBlock) {
  for (const char* block : kBlocks) {
    for (Fault fault : {Fault::Assert, Fault::Quit, Fault::Connection, Fault::Other}) {
      SCOPED_TRACE(std::string(block) + " fault " + std::to_string(static_cast<int>(fault)));
      testhooks::Clear();
      FailingEnd env;
      env.failIn = block;
      env.fault = fault;
      EXPECT_TRUE(env.Done());
      const std::vector<CapturedLog> logs = testhooks::Logs();
      ASSERT_EQ(logs.size(), 1u) << testhooks::AllLogText();
      EXPECT_EQ(logs[0].level, 0);
      // "\n[FATAL][SERVER] [<date>]" then the block's own text.
      const std::string& line = logs[0].text;
      ASSERT_EQ(line.rfind("\n[FATAL][SERVER] [", 0), 0u) << line;
      const size_t afterDate = line.find(']', 18) + 1;
      EXPECT_EQ(line.substr(afterDate), Expected(block, fault));
      // Every later block still began.
      std::vector<std::string> blocks;
      for (const std::string& b : env.begun)
        if (b != "5:program") blocks.push_back(b);
      EXPECT_EQ(blocks, std::vector<std::string>(std::begin(kBlocks), std::end(kBlocks)));
    }
  }
}

TEST(DoneTest, AFailureInBlock5SkipsTheRestOfIt) {
  FailingEnd env;
  env.SetKeyList().Add(new tSetKeyItem(1, "a"));
  env.failIn = "5";
  env.Done();
  EXPECT_EQ(env.SetKeyList().Count(), 1);
}

TEST(DoneTest, ListsEmptyFromTheLastAndTheStepTextNamesTheProgram) {
  FailingEnd env;
  std::vector<std::unique_ptr<tProgram>> programs;
  for (const char* name : {"P0.PRG", "P1.PRG", "P2.PRG", "P3.PRG", "P4.PRG"}) {
    programs.push_back(std::make_unique<tProgram>(name, &env));
    if (env.getProgramList().Count() < static_cast<int>(programs.size())) env.getProgramList().Add(programs.back().get());
  }
  ASSERT_EQ(env.getProgramList().Count(), 5);
  for (short key : {10, 20, 30}) env.SetKeyList().Add(new tSetKeyItem(key, "cargo"));
  // Programs go from the last: the third one handled is at position 2.
  env.failIn = "5:program";
  env.skip = 2;
  testhooks::Clear();
  EXPECT_TRUE(env.Done());
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("[OP  Cleaning Program 2:P2.PRG] tPublicEnv::Done() UNEXPECTED EXCEPTION on Block 5!"),
            std::string::npos)
      << log;
  // The key list went first, from its last entry.
  EXPECT_EQ(env.SetKeyList().Count(), 0);
  EXPECT_EQ(env.getProgramList().Count(), 3);
  env.getProgramList().Destroy();
}

TEST(DoneTest, TheSecondCallIsRefusedAndTheDestructorDoesNotRunItAgain) {
  testhooks::Clear();
  {
    FailingEnd env;
    EXPECT_TRUE(env.Done());
    EXPECT_EQ(env.getMustDone(), 0);
    EXPECT_TRUE(env.IsDeleting());
    EXPECT_TRUE(env.GetNoError());
    EXPECT_FALSE(env.Done());
    const std::vector<CapturedLog> logs = testhooks::Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, "\n[ERROR][SERVER] [Thread 77] tPublicEnv::Done() - INVALID CALL - ALREADY DONE !!!\n");
    env.begun.clear();
  }
  EXPECT_EQ(testhooks::Logs().size(), 1u) << "the destructor ran Done again";
  // Without Done the destructor runs it: the environment's programs leave
  // the list.
  tProgram program("KEPT.PRG", nullptr);
  {
    tPublicEnv env;
    env.getProgramList().Add(&program);
  }
  SUCCEED();
}

// The print driver is released once, inside block 4 (after the auxiliary
// environment, before the error blocks).
TEST(DoneTest, ThePrintDriverIsReleasedInBlock4) {
  struct PrintingEnd : FailingEnd {
    void ClearDriver() override { begun.push_back("ClearDriver"); }
  } env;
  EXPECT_TRUE(env.Done());
  const std::vector<std::string> expected = {"1", "2", "3", "4", "ClearDriver", "4.A", "5", "6", "8", "9", "11"};
  EXPECT_EQ(env.begun, expected);
  env.begun.clear();
  EXPECT_FALSE(env.Done());
  EXPECT_TRUE(env.begun.empty());
}

TEST(DoneTest, TheErrorBlocksAndErrorObjectGoAndErrorsAfterwardsOnlyLog) {
  FailingEnd env;
  env.getErroClass();
  env.Done();
  EXPECT_EQ(env.errorVar.currentLetter(), 'U');
  testhooks::Clear();
  EXPECT_NE(env.RecoverableException(2, 1, "late", 0), nullptr);
  EXPECT_NE(testhooks::AllLogText().find("PublicEnv::DONE - (2) late"), std::string::npos);
}

TEST(DoneTest, TheCallbackNameGoesToTheConsoleHook) {
  testsupport::TempDir folder;
  const std::string ini = folder.path() + "/srv.ini";
  std::ofstream(ini) << "[NorelCallback]\nNorelCallbackName=after_end\n";
  testhooks::Clear();
  tPublicEnv env;
  env.OpenIni(ini.c_str(), nullptr);
  env.Done();
  const std::vector<std::string> prints = testhooks::Prints();
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0], "Calling NorelCallback : after_end");
}

}  // namespace
