// Applications started from real repositories: programs compiled, stored by
// a build into RPO files named by the server INI file, then bound as main
// functions, start-up and exit calls by tApplication.
#include "vm/env/application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "repositoryset_fixture.h"
#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/managerrpo.h"
#include "lib_base/quitexception.h"
#include "tests/vm/fake_protocol.h"
#include "vm/builtins/funcs.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/ivstream.h"
#include "vm/objects/classinst.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/server/serverlog.h"

namespace {

using namespace maptest;
using Set = Halvor::RPO::tManagerRpo;

// A built-in main function candidate.
class BuiltIn : public tFunction {
 public:
  explicit BuiltIn(const char* name_) : text(name_) {}
  const char* name() override { return text.c_str(); }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) override { *result = 9.0; }
  std::string text;
};

// An application on a scripted thread kind, talking to the fake client.
class TestApp : public tApplication {
 public:
  explicit TestApp(int kind) : tApplication(2, eNorel), threadKind(kind) { handler.setProtocolImpl(&client, 0); }
  int ThreadType() override { return threadKind; }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  int EnvironmentDone() override {
    ++shutdowns;
    return tApplication::EnvironmentDone();
  }
  tProgram* Root() { return getProgram(); }

  int threadKind;
  FakeProtocol client;
  tProtocolHandler handler;
  int shutdowns = 0;
};

// A repository set whose opening answers a scripted result.
class ScriptedSet : public tManagerRpo {
 public:
  static int& result() {
    static int r = 0;
    return r;
  }
  int loadrpos(tPublicEnv*, tString& err, unsigned char, unsigned char, unsigned char, eRpoType) override {
    err = "why";
    return result();
  }
  bool GetApoInfo(const char*, long double*, eBuildType* build, eBinaryType*, int*, int*, int*, eRpoType*) override {
    *build = BUILD_NONE;
    return false;
  }
  bool ReadApo(const char*, int, void*, eRpoType) override { return false; }
  eRpoType CurrentCompilingType() override { return eRpoDefault; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
};

class AppTest : public RepositorySetTest {
 protected:
  void SetUp() override {
    RepositorySetTest::SetUp();
    tApplication::acceptedMainNames.clear();
  }
  void TearDown() override {
    tApplication::acceptedMainNames.clear();
    RepositorySetTest::TearDown();
  }

  // The server INI file: the environment ENV with its three repositories
  // in the test's folder, then `extra`.
  void Ini(const std::string& extra = "") {
    const std::string path = dir / ("server" + std::to_string(++inis) + ".ini");
    std::ofstream(path) << "[ENV]\nSOURCEPATH=" << dir.path() << "\nRPOPREFIX=app\nRPOCUSTOM=" << (dir / "custom.rpo")
                        << "\nRPOYELK=" << (dir / "yelk.rpo") << "\n"
                        << extra;
    strcpy(IniName(), path.c_str());
  }

  // Compiles the sources and stores them, with the program lists, in the
  // default repository by one build.
  void Store(const std::vector<std::pair<const char*, const char*>>& sources,
             const std::vector<const char*>& initPrograms = {}, const std::vector<const char*>& exitPrograms = {},
             const std::vector<const char*>& unstored = {}) {
    tPublicEnv builder;
    Set set("ENV");
    tString err, errors;
    ASSERT_EQ(set.loadrpos(nullptr, err, 1, 1, 0, eRpoNone), 0) << err.Str();
    Map* map = set.DefaultAppMap();
    for (const auto& [source, text] : sources) {
      tProgram program(source, &builder);
      int line = 0, column = 0;
      ASSERT_TRUE(program.compile(text, &builder, line, column, errors, 0, 0, 0)) << source << errors.Str();
      tInstrVarStream stream(&builder, 256);
      program.save(&stream);
      bool keep = true;
      for (const char* gone : unstored) keep = keep && strcmp(gone, source) != 0;
      if (keep) {
        ASSERT_TRUE(map->WriteApo(source, 45000, BUILD_FULL, eBinProgram, 0, static_cast<int>(stream.DataLength()), 0,
                                  stream.Data()));
      }
      builder.getProgramList().Add(&program);
      ASSERT_TRUE(map->replacePrgs(&builder, errors)) << errors.Str();
    }
    for (const auto& [object, programs] : {std::make_pair("pelminit.map", initPrograms),
                                           std::make_pair("pelmexit.map", exitPrograms)}) {
      if (programs.empty()) continue;
      tInstrVarStream stream(&builder, 256);
      stream.WriteVEKInt(static_cast<int>(programs.size()), -1);
      for (const char* name : programs) stream.WriteVEKString(tString(name));
      ASSERT_TRUE(map->WriteApo(object, 45000, BUILD_FULL, eBinProgram, 0, static_cast<int>(stream.DataLength()), 0,
                                stream.Data()));
    }
    ASSERT_TRUE(map->save(&builder, err)) << err.Str();
    ASSERT_TRUE(map->EndBuild());
    set.releaseMap();
  }

  // The names the root program calls, in order.
  static std::vector<std::string> Calls(TestApp& app) {
    std::vector<std::string> names;
    tProgram* root = app.Root();
    for (int i = 0; i < root->Count(); ++i) {
      auto* call = dynamic_cast<tFunctionCall*>((*root)[i]);
      auto* direct = dynamic_cast<tDirectFunctionCall*>((*root)[i]);
      if (call && call->funcName)
        names.push_back(call->funcName);
      else if (direct && direct->function)
        names.push_back(std::string("direct ") + direct->function->name());
    }
    return names;
  }

  int inis = 0;
};

// ---- Starting --------------------------------------------------------------------------------

TEST_F(AppTest, WithoutMainNameOnlyPathsAndSettingsAreRead) {
  Ini("ROOTPATH=/srv/root\nMAXQUERYSIZE=5000\n");
  TestApp app(0);
  EXPECT_EQ(app.Init("ENV", nullptr, nullptr, 0, 0, 0), 1);
  EXPECT_EQ(app.rpoManager, nullptr);
  EXPECT_STREQ(app.EnvServer(), "ENV");
  EXPECT_STREQ(app.RootPath().Str(), "/srv/root");
  EXPECT_STREQ(app.StartPath().Str(), "NIL");
  EXPECT_EQ(app.maxQuerySize, 5000);
  EXPECT_EQ(app.getAppType(), 0);
}

TEST_F(AppTest, ARepositoryThatFailsToLoadNamesItselfInTheStartError) {
  Ini();
  glbManagerRpoFactory = [](const char*) -> tManagerRpo* { return new ScriptedSet(); };
  const struct {
    int result;
    const char* ending;
  } cases[] = {{-1, " RPO DEFAULT"}, {-2, " RPO YELK"}, {-3, " RPO CUSTOM"}, {-4, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    ScriptedSet::result() = c.result;
    TestApp app(0);
    EXPECT_EQ(app.Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(std::string(app.StartError().Str()),
              std::string("\nFailed to load APPMAP - Environment why ENV ") + c.ending);
  }
  // A process without repositories names none.
  glbManagerRpoFactory = nullptr;
  TestApp app(0);
  EXPECT_EQ(app.Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 0);
  EXPECT_STREQ(app.StartError().Str(), "\nFailed to load APPMAP - Environment  ENV ");
}

TEST_F(AppTest, AnUnreadableCustomRepositoryFailsTheStart) {
  Ini();
  Store({{"M.PRG", "FUNCTION U_MAIN()\nRETURN 4\n"}});
  std::ofstream(dir / "custom.rpo") << "not a repository";
  TestApp app(0);
  EXPECT_EQ(app.Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 0);
  const std::string error = app.StartError().Str();
  EXPECT_EQ(error.rfind("\nFailed to load APPMAP - Environment ", 0), 0u) << error;
  EXPECT_EQ(error.substr(error.size() - 15), "ENV  RPO CUSTOM") << error;
}

TEST_F(AppTest, WhichMainFunctionsMayStartWhere) {
  Ini();
  Store({{"M.PRG",
          "FUNCTION U_MAIN()\nRETURN 4\nFUNCTION TEST()\nRETURN 5\nMAIN FUNCTION ENTRY()\nRETURN 6\n"
          "FUNCTION START()\nRETURN 7\nFUNCTION STARTER()\nRETURN 8\nFUNCTION X.B_RUN()\nRETURN 9\n"},
         {"LONG.PRG", "FUNCTION U_ABCDEFGHIJ()\nRETURN 10\n"}});
  tApplication::acceptedMainNames = {"start", "OTHER"};
  const struct {
    const char* main;
    int threadKind;
    int started;
    const char* error;
  } cases[] = {
      {"U_MAIN", 0, 1, ""},
      {"u_main", 0, 1, ""},
      {"TEST", 0, 0, "\nfunction TEST must be declared as main or user"},
      {"TEST", 4, 1, ""},
      {"TEST", 17, 1, ""},
      {"TEST", 3, 0, "\nfunction TEST must be declared as main or user"},
      {"ENTRY", 0, 1, ""},
      {"START", 0, 1, ""},
      // An accepted name is never matched as a part of another name.
      {"STARTER", 0, 0, "\nfunction STARTER must be declared as main or user"},
      {"X.B_RUN", 0, 1, ""},
      {"U_ABCDEFGHIJXYZ", 0, 1, ""},  // a classic program's name counts to 10
      {"NOPE", 0, 0, "\nInvalid function call : NOPE"},
      {"date", 0, 1, ""},
      {"Time", 0, 1, ""},
      {"LEN", 0, 0, "\nInvalid function call : LEN"},
      {"LEN", 4, 1, ""},
      {"LEN", 17, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.main) + " in thread kind " + std::to_string(c.threadKind));
    TestApp app(c.threadKind);
    BuiltIn date("DATE"), time("TIME"), len("LEN");
    for (tFunction* f : {static_cast<tFunction*>(&date), static_cast<tFunction*>(&time), static_cast<tFunction*>(&len)})
      app.baseFrame.func(f, 255);
    EXPECT_EQ(app.Init("ENV", c.main, nullptr, 0, 0, 0), c.started);
    EXPECT_STREQ(app.StartError().Str(), c.error);
    if (c.started) {
      EXPECT_EQ(app.getAppType(), 1);
      ASSERT_EQ(Calls(app).size(), 1u);
    }
    app.Done();
    for (tFunction* f : {static_cast<tFunction*>(&date), static_cast<tFunction*>(&time), static_cast<tFunction*>(&len)})
      app.baseFrame.unregister(f);
  }
}

TEST_F(AppTest, AMissing4GLMainLosesItsExtension) {
  Ini();
  Store({{"M.PRG", "FUNCTION U_MAIN()\nRETURN 4\n"}});
  TestApp app(0);
  EXPECT_EQ(app.Init("ENV", "prog.4gl", nullptr, 0, 0, 0), 0);
  EXPECT_STREQ(app.MainName(), "PROG@");
  EXPECT_STREQ(app.StartError().Str(), "\nInvalid function call : prog.4gl");
}

TEST_F(AppTest, AListedSourceWithoutItsProgramIsFatal) {
  Ini();
  Store({{"GONE.PRG", "FUNCTION U_GONE()\nRETURN 1\n"}}, {}, {}, {"GONE.PRG"});
  TestApp app(0);
  auto fatal = CatchAssert([&] { app.Init("ENV", "U_GONE", nullptr, 0, 0, 0); });
  ASSERT_TRUE(fatal);
  EXPECT_STREQ(fatal->message,
               "\n### FATAL EXCEPTION ###\r\nFUNCTION U_GONE NOT FOUND.\r\n### END OF EXCEPTION ###\r\n");
  EXPECT_STREQ(fatal->file, "application");
  EXPECT_EQ(fatal->line, 456u);
}

TEST_F(AppTest, TheRootProgramCallsErrorSysStartUpMainAndExitInOrder) {
  Ini();
  Store({{"ERR.PRG", "FUNCTION ErrorSys()\nRETURN 1\n"},
         {"A.PRG", "INIT FUNCTION AINIT()\nRETURN 2\n"},
         {"B.PRG", "EXIT FUNCTION BEXIT()\nRETURN 3\n"},
         {"C.PRG", "FUNCTION CPLAIN()\nRETURN 0\n"},
         {"M.PRG", "FUNCTION U_MAIN(n)\nRETURN n * 2\n"}},
        {"A.PRG", "C.PRG"}, {"B.PRG"});
  TestApp app(0);
  auto* args = new tStatList(0u);
  args->Add(new tConst(0u, eConstNumber, "21"));
  ASSERT_EQ(app.Init("ENV", "U_MAIN", args, 0, 0, 0), 1) << app.StartError().Str();
  EXPECT_EQ(args->Count(), 0);  // the arguments moved into the main call
  delete args;
  EXPECT_EQ(Calls(app), (std::vector<std::string>{"ErrorSys", "AINIT", "U_MAIN", "BEXIT"}));
  app.run(&app.baseFrame, nullptr);
  std::vector<std::string> values;
  tProgram* root = app.Root();
  for (int i = 0; i < root->Count(); ++i) values.push_back(convStr(&app.baseFrame, (*root)[i]).Str());
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "42", "3"}));

  // A second start in the same environment reuses the root program.
  tProgram* first = app.Root();
  ASSERT_EQ(app.InitNorel(nullptr, -1), 1);
  EXPECT_EQ(app.Root(), first);
  EXPECT_EQ(Calls(app).size(), 4u);
}

// ---- The client update -----------------------------------------------------------------------

TEST_F(AppTest, TheClientUpdateCheckAndSiteGoThroughTheProtocol) {
  const struct {
    const char* what;
    const char* ini;
    const char* version;
    unsigned char clientEnds;
    std::vector<std::string> requests;
  } cases[] = {
      {"no check", "", "21.0.0.0", 0, {}},
      {"check", "[UPDATE]\nENABLE=1\n", "21.0.0.0", 0, {"SVEK_CHECKFORUPDATE @0"}},
      {"forced for a new client", "[UPDATE]\nENABLE=1\nFORCEUPDATE=1\n", "20.3.0.0", 0,
       {"SVEK_RMTUPDFORCEUPDATE @0", "SVEK_CHECKFORUPDATE @0"}},
      {"not forced for an old client", "[UPDATE]\nENABLE=1\nFORCEUPDATE=1\n", "20.2.9.9", 0,
       {"SVEK_CHECKFORUPDATE @0"}},
      {"not forced for an unknown client", "[UPDATE]\nENABLE=1\nFORCEUPDATE=1\n", "", 0, {"SVEK_CHECKFORUPDATE @0"}},
      {"the client ends the session", "[UPDATE]\nENABLE=1\n", "21.0.0.0", 1, {"SVEK_CHECKFORUPDATE @0"}},
      {"update site and file", "[GENERAL]\nCLIENTUPDATESITE=http://g\nCLIENTUPDATEFILE=u.json\n", "21.0.0.0", 0,
       {"SVEK_WRITEPROFILESTR Config UpdateSite=http://g [] @0",
        "SVEK_WRITEPROFILESTR Config JSONUPDATEFILE=u.json [] @0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(c.ini);
    TestApp app(0);
    app.setGlobalClientVersion(c.version);
    app.client.flags.push_back(c.clientEnds);
    bool quit = false;
    try {
      EXPECT_EQ(app.Init("ENV", nullptr, nullptr, 0, 0, 1), 1);
    } catch (tQuitException* e) {
      delete e;
      quit = true;
    }
    EXPECT_EQ(quit, c.clientEnds != 0);
    EXPECT_EQ(app.client.requests, c.requests);
  }
}

// ---- Finishing -------------------------------------------------------------------------------

TEST_F(AppTest, TheFinishHandlerRunsOnceLoadedAndReportsItsFailures) {
  Ini();
  Store({{"M.PRG", "FUNCTION U_MAIN()\nRETURN 4\n"},
         {"F.PRG", "FUNCTION ONFINISH(n)\nRETURN n\nFUNCTION BADFINISH()\nRETURN 1 + \"x\"\n"}});
  const struct {
    const char* handler;
    bool withArgument;
    int answer;
    bool fails;
  } cases[] = {
      {"", false, 0, false},
      {"ONFINISH", false, 1, false},
      {"ONFINISH", true, 1, false},
      // An unhandled error ends the application with its report: the run
      // is over, as after a quit.
      {"BADFINISH", false, 1, true},
      {"NOWHERE", false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    testhooks::Clear();
    TestApp app(0);
    ASSERT_EQ(app.Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 1) << app.StartError().Str();
    tStatList* args = nullptr;
    if (c.withArgument) {
      args = new tStatList(0u);
      args->Add(new tConst(0u, eConstNumber, "5"));
    }
    app.setFinishAppHandler(c.handler, args);
    EXPECT_EQ(app.hasFinishAppHandler(), *c.handler != 0);
    EXPECT_EQ(app.runFinishAppHandler(), c.answer);
    EXPECT_EQ(app.IsQuitting(), c.fails);
    EXPECT_EQ(app.errorCount > 0, c.fails);
    // The stored arguments outlive the run, and a second run finds them.
    if (*c.handler) {
      EXPECT_EQ(app.runFinishAppHandler(), c.answer);
    }
  }
}

TEST_F(AppTest, DoneEndsTheApplicationOnce) {
  Ini();
  Store({{"M.PRG", "FUNCTION U_MAIN()\nRETURN 4\n"}});
  auto app = std::make_unique<TestApp>(0);
  ASSERT_EQ(app->Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 1);
  EXPECT_EQ(app->Done(), 1);
  EXPECT_EQ(app->shutdowns, 1);
  EXPECT_EQ(app->Done(), 1);
  EXPECT_EQ(app->shutdowns, 1);
  EXPECT_EQ(app->Root()->Count(), 0);  // the root program went with the first
}

TEST_F(AppTest, DoneDeletesDynamicClassesBeforeTheRootProgram) {
  struct Watched : tClassInterface {
    Watched(const char* name, unsigned char dynamic_, std::vector<std::string>* order_)
        : tClassInterface(name, nullptr, 0, nullptr, dynamic_, nullptr, nullptr), order(order_) {}
    ~Watched() override { order->push_back(className.Str()); }
    std::vector<std::string>* order;
  };
  Ini();
  Store({{"M.PRG", "FUNCTION U_MAIN()\nRETURN 4\n"}});
  auto app = std::make_unique<TestApp>(0);
  ASSERT_EQ(app->Init("ENV", "U_MAIN", nullptr, 0, 0, 0), 1);
  std::vector<std::string> order;
  tClassInterfaceList& classes = app->Root()->staticEnv()->ClassList();
  classes.Add(new Watched("A_DYN", 1, &order));   // listed first: the program alone would delete it last
  classes.Add(new Watched("B_PLAIN", 0, &order));
  EXPECT_EQ(app->Done(), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"A_DYN", "B_PLAIN"}));
}

}  // namespace
