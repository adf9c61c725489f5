// The run-time error flow of an application, its error object and the
// default report.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "error_answer.h"
#include "known_functions.h"
#include "loopback_client.h"
#include "lib_base/quitexception.h"
#include "quiet_client.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/values/codeblock.h"
#include "vm/objects/errorobj.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/server/serverlog.h"
#include "vm/nodes/throw.h"
#include "vm_fixtures.h"

namespace {

// A thin client that records the message boxes and whether the stack lock
// was held while one was open.
class BoxClient : public QuietClient {
 public:
  explicit BoxClient(tPublicEnv& app_) : app(app_) {}
  int SVEK_MESSAGEBOX(const char* text, const char* caption, int style, int& answer, unsigned short) override {
    boxes.push_back({text, caption, style, app.isStackLocked() ? app.ownStackLocked().Str() : ""});
    answer = 1;
    return 0;
  }
  bool Connected() override { return connected; }
  void setInactiveTimeout(int seconds) override { timeout = seconds; }

  struct Box {
    std::string text, caption;
    int style;
    std::string lockOwner;
  };
  tPublicEnv& app;
  std::vector<Box> boxes;
  bool connected = true;
  int timeout = -1;
};

// An application of a thin-client session, its INI file in a folder of its
// own (ROOTPATH there).
class SessionApp : public tPublicEnv {
 public:
  SessionApp() : client(*this) {
    handler.setProtocolImpl(&client, 0);
    serverName = "ENV";
  }
  int remoteType() override { return remote; }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  void UseIni(const std::string& text) {
    const std::string path = folder.path() + "/srv.ini";
    std::ofstream(path) << text;
    OpenIni(path.c_str(), "ENV");
  }

  testsupport::TempDir folder;
  BoxClient client;
  tProtocolHandler handler;
  int remote = 1;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ErrorFlowTest : public ::testing::Test {
 public:
  void SetUp() override {
    testhooks::Clear();
    app.UseIni("[ENV]\nROOTPATH=" + app.folder.path() + "\n");
  }
  // The block records its calls and answers `answer`: "" nil, "#" the
  // number 1, else the text.
  void SetBlock(bool system, std::string answer) {
    auto* block = MakeBlock([this, system, answer](tArray<tInstrVar>* args, tInstrVar& result) {
      tInstrVar* object = args && args->Count() > 1 ? (*args)[1] : nullptr;
      auto* error = object ? dynamic_cast<tError*>(object->get_tClassInstance()) : nullptr;
      ran.push_back(std::string(system ? "sys:" : "error:") + (error ? error->getErrorDescription().Str() : "?"));
      if (answer == "#")
        result = 1.0;
      else if (!answer.empty())
        result = tString(answer.c_str());
    });
    if (system)
      app.setSysBlock(block);
    else
      app.setErrorBlock(block);
    delete block;
  }
  std::string Logged() { return testhooks::AllLogText(); }
  std::string Printed() {
    std::string all;
    for (const std::string& p : testhooks::Prints()) all += p;
    return all;
  }

  SessionApp app;
  std::vector<std::string> ran;
};

// How one error ended.
enum class End { Returned, RtException, Quit, NorelThrow };

End Raise(tPublicEnv& app, int severity, const char* description = "bad") {
  try {
    app.RecoverableException(severity, 33, description, 4);
    return End::Returned;
  } catch (tRtException* e) {
    delete e;
    return End::RtException;
  } catch (tQuitException* e) {
    delete e;
    return End::Quit;
  } catch (tNorelThrow* e) {
    delete e;
    return End::NorelThrow;
  }
}

TEST_F(ErrorFlowTest, EachStepOfTheFlowEndsItsOwnWay) {
  struct Case {
    const char* name;
    std::function<void(ErrorFlowTest&)> setUp;
    int severity;
    End end;
    const char* logged;      // a line the server log must hold ("" none)
    const char* handlerRan;  // the handler that ran ("" none)
    bool reported;           // the default report was printed
  } cases[] = {
      {"whenever error continue", [](ErrorFlowTest& t) { t.app.SetWheneverErrorContinue(1); }, 3, End::Returned, "",
       "", false},
      {"no-error mode without its handler goes on, not nested",
       [](ErrorFlowTest& t) {
         t.app.SetNoError(1);
         t.app.setCurrentEnv(&t.app.baseFrame);
         AnswerErrors(t.app);
       },
       2, End::Returned, "", "", false},
      {"suppressed below 3", [](ErrorFlowTest& t) { ++t.app.getCountRtError(); }, 2, End::RtException, "", "", false},
      {"suppressed from 3 logs", [](ErrorFlowTest& t) { ++t.app.getCountRtError(); }, 3, End::RtException,
       "] High Severity Error inside DisableRtError block - (3) bad\n", "", false},
      {"deleting", [](ErrorFlowTest& t) { t.app.SetDeleting(1); }, 2, End::Returned,
       "] Unexpected Error on PublicEnv::DONE - (2) bad\n", "", false},
      {"quitting", [](ErrorFlowTest& t) { t.app.quitting = 1; }, 2, End::Returned,
       "] Unexpected Error on tPublicEnv::QUIT - (2) bad\n", "", false},
      {"nested", [](ErrorFlowTest& t) { t.app.processingError = 1; }, 2, End::Quit, "", "", true},
      {"debugger first for 3 even with an error block",
       [](ErrorFlowTest& t) {
         AnswerErrors(t.app);
         t.SetBlock(false, "");
       },
       3, End::Returned, "", "", false},
      {"TRY, THROW returns", [](ErrorFlowTest& t) { t.app.tryDepth = t.app.protectionMode = 1; }, 7, End::Returned,
       "", "", false},
      {"TRY, severity 2 throws", [](ErrorFlowTest& t) { t.app.tryDepth = t.app.protectionMode = 1; }, 2,
       End::NorelThrow, "", "", false},
      {"TRY with RTErrHandler in the repository still reaches CATCH",
       [](ErrorFlowTest& t) {
         t.app.tryDepth = t.app.protectionMode = 1;
         t.app.setCurrentEnv(&t.app.baseFrame);
         t.app.rpoManager = new KnownFunctions({"RTErrHandler"}, "HANDLERS.PRG");
       },
       2, End::NorelThrow, "", "", false},
      {"error block handles", [](ErrorFlowTest& t) { t.SetBlock(false, "done"); }, 2,
       End::Returned, "", "error:bad", false},
      {"error block skipped for 5", [](ErrorFlowTest& t) { t.SetBlock(false, "done"); }, 5,
       End::Quit, "", "", true},
      {"error block asks the default report without a box",
       [](ErrorFlowTest& t) { t.SetBlock(false, "NoDialogDefErrorProc"); }, 2, End::Quit, "",
       "error:bad", true},
      {"error block asks the default report",
       [](ErrorFlowTest& t) { t.SetBlock(false, "defaulterrorproc"); }, 2, End::Quit, "",
       "error:bad", true},
      {"system block with a current frame",
       [](ErrorFlowTest& t) {
         t.app.setCurrentEnv(&t.app.baseFrame);
         t.SetBlock(true, "#");
       },
       2, End::Returned, "", "sys:bad", false},
      // A system block counts as set even where it cannot run.
      {"system block without a current frame", [](ErrorFlowTest& t) { t.SetBlock(true, "#"); }, 2,
       End::Returned, "", "", false},
      {"the error block wins over the system block",
       [](ErrorFlowTest& t) {
         t.app.setCurrentEnv(&t.app.baseFrame);
         t.SetBlock(true, "#");
         t.SetBlock(false, "#");
       },
       2, End::Returned, "", "error:bad", false},
      {"nothing set: the default report", [](ErrorFlowTest&) {}, 2, End::Quit, "", "", true},
      {"severity 0: reported, the application goes on", [](ErrorFlowTest&) {}, 0, End::Returned, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::Clear();
    ran.clear();
    app.processingError = 0;
    app.quitting = 0;
    app.setCurrentEnv(nullptr);
    app.getCountRtError() = 0;
    app.tryDepth = app.protectionMode = 0;
    app.errorPending = 0;
    app.getErrorBlock().cbUnlink();
    app.getSysBlock().cbUnlink();
    c.setUp(*this);
    EXPECT_EQ(Raise(app, c.severity), c.end);
    if (*c.logged) {
      EXPECT_NE(Logged().find(c.logged), std::string::npos) << Logged();
    } else {
      EXPECT_EQ(Logged(), "");
    }
    EXPECT_EQ(ran, *c.handlerRan ? std::vector<std::string>{c.handlerRan} : std::vector<std::string>{});
    EXPECT_EQ(Printed().find("\n/*----") != std::string::npos, c.reported) << Printed();
    // Every way on clears the processing flag; the application's end sets
    // the quitting flag.
    EXPECT_EQ(app.processingError, 0);
    if (c.end == End::Quit) {
      EXPECT_TRUE(app.IsQuitting());
    }
    delete app.rpoManager;
    app.rpoManager = nullptr;
    StopAnsweringErrors(app);
    app.SetWheneverErrorContinue(0);
    app.SetNoError(0);
    app.SetDeleting(0);
  }
  app.getErrorBlock().cbUnlink();
  app.getSysBlock().cbUnlink();
}

TEST_F(ErrorFlowTest, TheErrorObjectHoldsTheErrorAndCatchGetsIt) {
  app.tryDepth = app.protectionMode = 1;
  try {
    app.RecoverableException(2, 45, "broken", 12, "BASE", "DIVIDE", nullptr, 3);
    ADD_FAILURE() << "no throw inside TRY";
  } catch (tNorelThrow* e) {
    delete e;
  }
  EXPECT_EQ(app.errorPending, 1);
  tError* error = app.getErroClass();
  EXPECT_EQ(app.getErroClass(), error) << "one object, refilled";
  EXPECT_EQ(error->getErrorSeverity(), 2);
  EXPECT_EQ(error->getErrorGenCode(), 45);
  EXPECT_EQ(std::string(error->getErrorDescription().Str()), "broken");
  EXPECT_EQ(std::string(error->getErrorSubSystem().Str()), "BASE");
  EXPECT_EQ(std::string(error->getErrorOperation().Str()), "DIVIDE");
  EXPECT_EQ(error->getErrorSubCode(), 3);
  EXPECT_EQ(error->Property(tError::kFilename)->currentLetter(), 'C');
  EXPECT_EQ(error->Property(tError::kCargo)->currentLetter(), 'U');
  EXPECT_EQ(error->getErrorSourceLine(), 12);
  EXPECT_NE(std::string(error->getErrorStack().Str()).find("\nTHREAD ERROR (["), std::string::npos);
  EXPECT_NE(std::string(error->getErrorStack().Str()).find(")   "), std::string::npos);
  // An absent description is an empty text.
  app.fillErrorClasss(2, 1, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(error->Property(tError::kDescription)->currentLetter(), 'C');
  EXPECT_EQ(std::string(error->getErrorDescription().Str()), "");
}

TEST_F(ErrorFlowTest, ANestedErrorNamesThePreviousOne) {
  for (const char* previous : {"first", ""}) {
    SCOPED_TRACE(previous);
    testhooks::Clear();
    app.quitting = 0;
    app.fillErrorClasss(2, 1, previous, 0, nullptr, nullptr);
    app.processingError = 1;
    EXPECT_EQ(Raise(app, 2, "second"), End::Quit);
    const std::string expected =
        std::string("second\n( PREVIOUS ERROR : ") + (*previous ? previous : "NOT REGISTERED") + " )\n";
    EXPECT_NE(Printed().find(expected), std::string::npos) << Printed();
  }
  // With a debugger the nested error goes there, and still ends the run.
  app.quitting = 0;
  app.processingError = 1;
  AnsweringDebugger& debugger = AnswerErrors(app);
  const int before = debugger.errors;
  EXPECT_EQ(Raise(app, 2, "third"), End::Quit);
  EXPECT_EQ(debugger.errors, before + 1);
  StopAnsweringErrors(app);
}

TEST_F(ErrorFlowTest, AHandlerThatRaisesLeavesTheFlowAndClearsTheFlag) {
  auto* block = MakeBlock([](tArray<tInstrVar>*, tInstrVar&) { throw 7; });
  app.setErrorBlock(block);
  delete block;
  EXPECT_THROW(app.RecoverableException(2, 1, "x", 1), int);
  EXPECT_EQ(app.processingError, 0);
  app.getErrorBlock().cbUnlink();
}

TEST_F(ErrorFlowTest, UnrecoverableErrorsAreError56AtSeverity3) {
  AnsweringDebugger& debugger = AnswerErrors(app);
  app.UnRecoverableException(2, 12, "gone", 8);
  EXPECT_EQ(app.lastError.severity, 3);
  EXPECT_EQ(app.lastError.genCode, 56);
  EXPECT_EQ(app.lastError.line, 0);
  // An evaluating debugger takes it itself.
  debugger.evaluating = 1;
  const int errors = app.errorCount;
  app.UnRecoverableException(2, 12, "gone", 8);
  EXPECT_EQ(app.errorCount, errors);
  StopAnsweringErrors(app);
}

// ---- The default report ----------------------------------------------------------------------

TEST_F(ErrorFlowTest, TheReportIsPrintedLoggedAndShown) {
  app.initialised = 1;
  app.endMsgTime = 0;
  EXPECT_EQ(Raise(app, 2, "division by zero"), End::Quit);
  const std::string printed = Printed();
  const std::string dashes(55, '-');
  ASSERT_EQ(printed.rfind("\n/*" + dashes + "\nTHREAD ERROR ([", 0), 0u) << printed;
  EXPECT_NE(printed.find(dashes + "*/\n"), std::string::npos);
  EXPECT_NE(printed.find("\n\nVariables in use\nPublicas\n"), std::string::npos);
  EXPECT_NE(printed.find("\nStack : \n"), std::string::npos);
  const std::string log = ReadFile(app.folder.path() + "/error.log");
  ASSERT_EQ(log.rfind(std::string(73, '*') + "\r\n" + GetQBBuild() + "\nTHREAD ERROR ([", 0), 0u) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  ASSERT_EQ(app.client.boxes.size(), 1u);
  const BoxClient::Box& box = app.client.boxes[0];
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.style, 8208);
  EXPECT_EQ(box.lockOwner, "SVEK_MESSAGEBOX");
  EXPECT_EQ(app.client.timeout, 5);
  EXPECT_NE(box.text.find("\n\nMore details at " + app.folder.path() + "/error.log on server"), std::string::npos);
  EXPECT_EQ(box.text.find("Variables in use"), std::string::npos) << "the user sees no variables";
  EXPECT_FALSE(app.isStackLocked());
}

TEST_F(ErrorFlowTest, WhatTheReportLeavesOut) {
  struct Case {
    const char* name;
    int severity;
    int remote;
    bool connected;
    unsigned char noDialog;
    const char* ini;  // more lines of the environment's section
    bool variables, box, quits;
  } cases[] = {
      {"severity 3: no variables", 3, 1, true, 0, "", false, true, true},
      {"severity 6: no variables", 6, 1, true, 0, "", false, true, true},
      {"ShowFullLog off", 2, 1, true, 0, "[GENERAL]\nShowFullLog=0\n", false, true, true},
      {"no dialog", 2, 1, true, 1, "", true, false, true},
      {"no thin client", 2, -1, true, 0, "", true, false, true},
      {"not connected", 2, 1, false, 0, "", true, false, true},
      {"severity 0", 0, 1, true, 0, "", true, false, false},
  };
  app.initialised = 1;  // an environment not yet initialised reports no stack and no variables
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::Clear();
    app.client.boxes.clear();
    app.remote = c.remote;
    app.client.connected = c.connected;
    app.quitting = 0;
    app.UseIni(std::string("[ENV]\nROOTPATH=") + app.folder.path() + "\n" + c.ini);
    bool quit = false;
    try {
      app.showException("failed", c.severity, 3, c.noDialog);
    } catch (tQuitException* e) {
      delete e;
      quit = true;
    }
    EXPECT_EQ(quit, c.quits);
    EXPECT_EQ(Printed().find("Variables in use") != std::string::npos, c.variables);
    EXPECT_EQ(app.client.boxes.size(), c.box ? 1u : 0u);
    EXPECT_NE(ReadFile(app.folder.path() + "/error.log").find("failed"), std::string::npos);
  }
}

TEST_F(ErrorFlowTest, AReportInsideAReportIsIgnoredAndAnOutputTextOnlyFillsIt) {
  tString out;
  app.showException("quiet", 2, 1, 0, &out);
  EXPECT_NE(std::string(out.Str()).find("quiet"), std::string::npos);
  EXPECT_TRUE(testhooks::Prints().empty());
  app.reportGuard = 1;
  app.showException("ignored", 2, 1, 0);
  EXPECT_TRUE(testhooks::Prints().empty());
  app.reportGuard = 0;
}

TEST(ErrorLogPathTest, RootAndStartPathsAreJoinedWithOneSlash) {
  struct Case {
    const char* root;
    const char* start;
    const char* expected;
  } cases[] = {
      {"/srv/root", "apps/one", "/srv/root/apps/one/error.log"},
      {"/srv/root/", "/apps/one/", "/srv/root/apps/one/error.log"},
      {"/srv/root", "", "/srv/root/error.log"},
      {"", "apps", "apps/error.log"},
      {"", "", "error.log"},
  };
  testsupport::TempDir folder;
  for (const Case& c : cases) {
    tPublicEnv app;
    app.serverName = "ENV";
    const std::string path = folder.path() + "/srv.ini";
    std::ofstream(path) << "[ENV]\nROOTPATH=" << c.root << "\nSTARTPATH=" << c.start << "\n";
    app.OpenIni(path.c_str(), "ENV");
    EXPECT_EQ(std::string(app.ErrorLogPath().Str()), c.expected) << c.root << " | " << c.start;
  }
}

// ---- User messages --------------------------------------------------------------------------

TEST_F(ErrorFlowTest, UserMessagesKeepTheLastFiveDistinctOnes) {
  for (const char* text : {"a", "b", "a", "c", "d", "e", "f"}) app.SendUserMsg(text);
  app.ProcessUserMsg();
  std::vector<std::string> shown;
  for (const BoxClient::Box& box : app.client.boxes) {
    EXPECT_EQ(box.caption, "Message from the Administrator");
    EXPECT_EQ(box.style, 8208);
    shown.push_back(box.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"b", "c", "d", "e", "f"}));
  app.client.boxes.clear();
  app.ProcessUserMsg();
  EXPECT_TRUE(app.client.boxes.empty());
  app.SendUserMsg("x");
  app.ClearUserMsgList();
  app.ProcessUserMsg();
  EXPECT_TRUE(app.client.boxes.empty());
}

}  // namespace

namespace {

TEST(MemoryReportTest, TheSummaryListsTenFrameKindsAndTheMemoryStackItsFrame) {
  tPublicEnv app;
  stackMemInfo summary;
  summary.kinds[4] = {3, 216};
  tString text;
  app.GetExtraInfo(text, &summary);
  const std::string out = text.Str();
  EXPECT_EQ(out.rfind("\n------------------------ ADITIONAL MEMORY INFO - RUNNING ENV ----------\n", 0), 0u);
  EXPECT_NE(out.find("Program List Count ...... " + std::string(7, ' ') + "0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Local .......... " + std::string(7, ' ') + "3 Size " + std::string(7, ' ') + "216 Bytes\n"),
            std::string::npos)
      << out;
  // The tenth kind repeats the ninth's label.
  size_t macroLines = 0;
  for (size_t at = out.find("Local Macro ...."); at != std::string::npos; at = out.find("Local Macro ....", at + 1))
    ++macroLines;
  EXPECT_EQ(macroLines, 2u);
  EXPECT_EQ(out.substr(out.size() - 72), std::string(71, '-') + "\n");
  tString none;
  app.GetExtraInfo(none, nullptr);
  EXPECT_EQ(std::string(none.Str()).find("SUMMARY"), std::string::npos);
  EXPECT_EQ(std::string(app.getMemoryStack().Str()),
            "\n------------------------ MEMORY STACK ---------------------------------\n" + std::string(71, '-') +
                "\n");
  const std::string dump = app.getExceptionEnv(true).Str();
  EXPECT_EQ(dump.rfind("Publicas\n", 0), 0u);
  EXPECT_NE(dump.find("SUMMARY MEMORY INFO"), std::string::npos);
}

}  // namespace

namespace {

// A session whose thin client is a peer on the loopback interface.
class LoopbackSession : public tPublicEnv {
 public:
  explicit LoopbackSession(uint16_t port) : client(port) {
    handler.setProtocolImpl(&client, 0);
    serverName = "ENV";
    const std::string ini = folder.path() + "/srv.ini";
    std::ofstream(ini) << "[ENV]\nROOTPATH=" << folder.path() << "\nLOGPROFILERPATH=" << folder.path()
                       << "/profile.txt\n";
    OpenIni(ini.c_str(), "ENV");
    initialised = 1;
    endMsgTime = 0;
  }
  int remoteType() override { return 1; }
  tProtocolHandler* getProtocolHandler() override { return &handler; }

  testsupport::TempDir folder;
  loopback::Client client;
  tProtocolHandler handler;
};

bool Quits(tPublicEnv& app, const char* description) {
  try {
    app.showException(description, 2, 7, 0);
  } catch (tQuitException* e) {
    delete e;
    return true;
  }
  return false;
}

TEST(LoopbackSessionTest, TheBoxTravelsToTheClientWhileItIsConnected) {
  testhooks::Clear();
  loopback::Peer peer(1);
  LoopbackSession app(peer.port);
  ASSERT_TRUE(app.client.Connected());
  EXPECT_TRUE(Quits(app, "disk full"));
  const std::vector<std::string> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("MESSAGEBOX\x1f" "Error\x1f" "8208\x1f" "disk full", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("\n\nMore details at " + app.folder.path() + "/error.log on server"), std::string::npos);
  EXPECT_EQ(app.client.inactiveErrorOff, 1);
  EXPECT_EQ(app.client.timeout, 5);
  EXPECT_EQ(app.client.connection.iosOut, 1);
  EXPECT_EQ(app.client.connection.iosIn, 1);
  EXPECT_EQ(app.client.connection.bytesIn, 4);

  // The session's profile names the connection's traffic.
  app.setLogProfile(1);
  app.ShowLogProfile("JOB", &app.client, nullptr);
  const std::string profile = ReadFile(app.folder.path() + "/profile.txt");
  char counters[200];
  snprintf(counters, sizeof counters, "\n[conn_ios_in: 1]\n[conn_bytes_in: 4]\n[conn_peakbytes_in: 4]\n"
           "[conn_ios_out: 1]\n[conn_bytes_out: %d]\n[conn_peakbytes_out: %d]\n",
           app.client.connection.bytesOut, app.client.connection.bytesOut);
  EXPECT_NE(profile.find(counters), std::string::npos) << profile;

  // Once the client is gone no box is tried; the application still ends.
  peer.Stop();
  for (int i = 0; i < 200 && app.client.Connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(app.client.Connected());
  app.quitting = 0;
  EXPECT_TRUE(Quits(app, "second"));
  EXPECT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(app.client.connection.iosOut, 1);
}

}  // namespace
