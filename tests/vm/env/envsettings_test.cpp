// The environment's settings read from the server INI file: values, bounds,
// defaults and the exact lines that report them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "lib_base/memacct.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/env/publicenv.h"

namespace {

// A TCP listener on 127.0.0.2 standing for the lock server; closed, its
// port refuses connections.
class LockServerStandIn {
 public:
  LockServerStandIn() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listener on 127.0.0.2";
    port = ntohs(address.sin_port);
  }
  ~LockServerStandIn() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int port = 0;

 private:
  int fd = -1;
};

class SettingsTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    savedPage = glbUsedEncodingVar;
  }
  void TearDown() override {
    glbUsedEncodingVar = savedPage;
    vekSetMemUsedActived(false);
    tFileServerClientShared::Release();
  }

  // A fresh environment named ENV reading the text as its server INI file.
  std::unique_ptr<tPublicEnv> Env(const std::string& ini) {
    auto env = std::make_unique<tPublicEnv>();
    env->serverName = "ENV";
    env->OpenIni(dir.Write("server" + std::to_string(++files) + ".ini", ini).c_str(), nullptr);
    return env;
  }
  // The environment after reading its settings, with an assertion's message
  // (empty when none).
  std::unique_ptr<tPublicEnv> Read(const std::string& ini, std::string* refusal = nullptr) {
    auto env = Env(ini);
    auto failure = CatchAssert([&] { env->InitIniVariables(); });
    if (refusal) *refusal = failure && failure->message ? failure->message : "";
    EXPECT_TRUE(refusal || !failure) << failure->message;
    return env;
  }
  static std::string Everything() {
    std::string all = testhooks::AllLogText();
    for (const std::string& print : testhooks::Prints()) all += print;
    return all;
  }

  testsupport::TempDir dir;
  int files = 0;
  int savedPage = 0;
};

// ---- Values, bounds and their lines ---------------------------------------------------------

TEST_F(SettingsTest, EachKeyEndsAtItsValueDefaultOrBoundWithItsLine) {
  using Check = std::function<long long(tPublicEnv&)>;
  const Check querySize = [](tPublicEnv& e) { return e.maxQuerySize; };
  const Check localFiles = [](tPublicEnv& e) { return e.LocalFiles(); };
  const Check warning = [](tPublicEnv& e) { return static_cast<long long>(e.settings.threadMemWarning); };
  const Check limit = [](tPublicEnv& e) { return static_cast<long long>(e.settings.threadMemLimit); };
  const Check page = [](tPublicEnv&) { return glbUsedEncodingVar; };
  const Check serverType = [](tPublicEnv& e) { return e.serverType; };
  const Check ctreeMode = [](tPublicEnv& e) { return e.settings.ctreeMode; };
  const struct Case {
    const char* what;
    std::string ini;
    bool accounting;
    Check value;
    long long expected;
    const char* line;  // a text the logs or the console must hold ("" for none expected)
  } cases[] = {
      {"query size too high", "[ENV]\nMAXQUERYSIZE=70000\n", false, querySize, 65536,
       "] MAXQUERYSIZE (70000) TOO HIGH - Considering 65536 byte(s).\n"},
      {"query size too low", "[ENV]\nMAXQUERYSIZE=1023\n", false, querySize, 1024,
       "] MAXQUERYSIZE (1023) TOO LOW - Considering 1024 byte(s).\n"},
      {"query size at the bound", "[ENV]\nMAXQUERYSIZE=1024\n", false, querySize, 1024, ""},
      {"query size absent", "[ENV]\n", false, querySize, 32768, ""},
      {"query size of [GENERAL]", "[GENERAL]\nMAXQUERYSIZE=2048\n[ENV]\n", false, querySize, 2048, ""},
      {"query size of the environment first", "[GENERAL]\nMAXQUERYSIZE=2048\n[ENV]\nMAXQUERYSIZE=4096\n", false,
       querySize, 4096, ""},
      {"error size of [GENERAL]", "[GENERAL]\nERRORMAXSIZE=500\n[ENV]\n", false,
       [](tPublicEnv& e) { return e.errorMaxSize; }, 500, ""},
      {"local files in lower case", "[ENV]\nLocalFiles= sqlite \n", false, localFiles, 4, ""},
      {"local files unknown", "[ENV]\nLocalFiles=xyz\n", false, localFiles, 2,
       "WARNING: Invalid LOCALFILES configuration on Environment [ENV]. Using default value (LOCALFILES=CTREE)\n"},
      {"local files empty", "[ENV]\n", false, localFiles, 2, ""},
      {"local files c-tree server", "[ENV]\nLocalFiles=ctreeserver\n", false, localFiles, 3, ""},
      {"local files SQLite client", "[ENV]\nLocalFiles=SQLITECLI\n", false, localFiles, 5, ""},
      {"local files on a 4GL server", "[GENERAL]\nSERVERTYPE=4gl\n[ENV]\nLocalFiles=xyz\n", false, localFiles, 4,
       "\n[WARN ][SERVER] Server configured to use localfiles XYZ. Changing to the default configuration localfiles "
       "set to SQLITE.\n"},
      {"no local files on a 4GL server", "[GENERAL]\nSERVERTYPE=4GL\n[ENV]\n", false, localFiles, 4,
       "\n[WARN ][SERVER] Localfiles not defined. Changing to the default configuration localfiles set to SQLITE.\n"},
      {"memory warning without accounting", "[ENV]\nThreadMemWarning=10\n", false, warning, 0,
       "] Env [ENV] Thread memory WARNING IGNORED. DebugThreadUsedMemory must be active.\n"},
      {"memory warning with accounting", "[ENV]\nThreadMemWarning=10\nThreadMemStep=2\n", true, warning, 10485760,
       "] Env [ENV] Thread memory WARNING set to [10] MB - Step [2] MB\n"},
      {"memory limit without accounting", "[ENV]\nThreadMemLimit=3\n", false, limit, 0,
       "] Env [ENV] Thread memory LIMIT IGNORED. DebugThreadUsedMemory must be active.\n"},
      {"memory limit with accounting", "[ENV]\nThreadMemLimit=3\n", true, limit, 3145728,
       "] Env [ENV] Thread memory LIMIT set to [3] MB\n"},
      {"code page too high", "[ENV]\nStringCodePage=5\n", false, page, 0,
       "] Invalid CodePage (5). Using default set to CP1252.\n"},
      {"negative code page", "[ENV]\nStringCodePage=-1\n", false, page, 0,
       "] Invalid CodePage (4294967295). Using default set to CP1252.\n"},
      {"another code page", "[ENV]\nStringCodePage=1\n", false, page, 1, "] USING ALTERNATIVE CODEPAGE 1\n"},
      {"4GL server", "[GENERAL]\nSERVERTYPE=4gl\n", false, serverType, 14, ""},
      {"unknown server type", "[GENERAL]\nSERVERTYPE=other\n", false, serverType, 13, ""},
      {"c-tree server mode", "[GENERAL]\nCTREEMODE=myserver\n", false, ctreeMode, 1, ""},
      {"bound server without master", "[GENERAL]\nCTREEMODE=BOUNDSERVER\n", false, ctreeMode, 2, ""},
      {"bound server with master", "[GENERAL]\nCTREEMODE=BOUNDSERVER\n[CTREESERVERMASTER]\nCTSERVERNAME=m\n", false,
       ctreeMode, 3, ""},
      {"bound client", "[GENERAL]\nCTREEMODE= boundclient\n", false, ctreeMode, 4, ""},
      {"instruction rate", "[ENV]\nCheckInstrCall=500\n", false,
       [](tPublicEnv& e) { return e.settings.instrCallRate; }, 500,
       "] Env [ENV] Instruction call refresh rate set to [500]\n"},
      {"pulse of [STRANDEL]", "[STRANDEL]\nPULSE=30\n", false, [](tPublicEnv& e) { return e.settings.dbPulse; }, 30,
       "] Env [ENV] Strandel Connection Pulse Interval set to [30] seconds.\n"},
      {"both profilers", "[ENV]\nLOGPROFILER=1\nLINEPROFILER=1\n", false,
       [](tPublicEnv& e) { return e.settings.lineProfiler * 10 + e.getLogProfile(); }, 1,
       "] Env [ENV] Line profiler and Log Profiler enabled. Line profiler ignored.\n"},
      {"alias tracing", "[ENV]\nTRACELOCKALIAS=cli*, ord\n", false,
       [](tPublicEnv& e) { return e.traceLockAliases.GetCount(); }, 2,
       "\n[INFO ][SERVER] Environment [ENV] Trace Lock operations set for ALIAS(es) [CLI*, ORD]\n"},
      {"all locks traced", "[ENV]\nTRACELOCKS=1\n", false, [](tPublicEnv& e) { return e.isTraceLocks("x", "y"); }, 1,
       "\n[INFO ][SERVER] [TRACELOCKS] Environment [ENV] TRACE ALL LOCK OPERATIONS ENABLED.\n"},
      {"unreleased locks", "[ENV]\nTRACKUNRELEASEDLOCKS=1\n", false,
       [](tPublicEnv& e) { return e.settings.trackUnreleasedLocks; }, 1,
       "\n[WARN ][SERVER] Environment [ENV] TRACK UNRELEASED LOCKS ENABLED.\n*** THIS MAY LEAD TO LOW PERFORMANCE"},
      {"trace depth default", "[ENV]\n", false, [](tPublicEnv& e) { return e.GetTraceStackDepth(); }, 10, ""},
      {"encoding of [GENERAL]", "[GENERAL]\nChangeEncodingBehavior=1\n", false,
       [](tPublicEnv& e) { return e.changeEncodingBehavior; }, 1,
       "] Env [ENV] using alternative Encoding/Decoding behavior.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testhooks::Clear();
    glbUsedEncodingVar = 0;
    vekSetMemUsedActived(c.accounting);
    auto env = Read(c.ini);
    EXPECT_EQ(c.value(*env), c.expected);
    if (*c.line) EXPECT_NE(Everything().find(c.line), std::string::npos) << Everything();
  }
}

TEST_F(SettingsTest, TheCodePageBelongsToTheEnvironmentsThread) {
  glbUsedEncodingVar = 0;
  Read("[ENV]\nStringCodePage=1\n");
  EXPECT_EQ(glbUsedEncodingVar, 1);
  int elsewhere = -1;
  std::thread other([&] { elsewhere = glbUsedEncodingVar; });
  other.join();
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(SettingsTest, TheSettingsAreReadOnce) {
  const std::string path = dir.Write("once.ini", "[ENV]\nMAXQUERYSIZE=2000\n");
  tPublicEnv env;
  env.serverName = "ENV";
  env.OpenIni(path.c_str(), nullptr);
  env.InitIniVariables();
  dir.Write("once.ini", "[ENV]\nMAXQUERYSIZE=3000\nCisaSync=1\n");
  env.InitIniVariables();
  EXPECT_EQ(env.maxQuerySize, 2000);
}

TEST_F(SettingsTest, AReusedEnvironmentStartsTheNextCallClean) {
  tPublicEnv env;
  tLocalEnv frame(nullptr, &env, nullptr, 4);
  env.DoAppKill();
  env.killed = 1;
  env.callStack->processingError = 1;
  env.disableDbSearch();
  env.setMainProgram(reinterpret_cast<tProgramAbs*>(&frame));
  env.setCurrentEnv(&frame);
  env.LockStack("SVEK_GETCLIENTWIDTH");
  env.Debugger(reinterpret_cast<tDebugger*>(&frame));
  env.setBuilding(1);
  env.getCountBldMap() = 3;
  env.InitRpcVars();
  EXPECT_EQ(env.appKilled + env.killed + env.callStack->processingError + env.getDisableDBSearchCount(), 0);
  EXPECT_EQ(env.getMainProgram(), nullptr);
  EXPECT_EQ(env.getCurrentEnv(), nullptr);
  EXPECT_FALSE(env.isStackLocked());
  EXPECT_EQ(env.Debugger(), nullptr);
  EXPECT_EQ(env.getBuilding() + env.getCountBldMap(), 0);
}

// ---- Settings that refuse the start -------------------------------------------------------

TEST_F(SettingsTest, SettingsThatRefuseTheStart) {
  LockServerStandIn closed;
  closed.Close();
  const struct {
    const char* what;
    std::string ini;
    const char* refusal;
    std::string line;
  } cases[] = {
      {"CisaSync", "[ENV]\nCisaSync=1\n", "CisaSync not available in Application Server", ""},
      {"ADS local files", "[ENV]\nLocalFiles=ads\n", "Driver ACE/DBF not supported on Build x64", ""},
      {"ADS server local files", "[ENV]\nLocalFiles=ADSSERVER\n", "Driver ACE/DBF not supported on Build x64", ""},
      {"lock server on 127.0.0.1", "[LOCKSERVER]\nServer=127.0.0.1\nport=7000\n",
       "Invalid configuration on LockServer Session",
       "\n *** WARNING!!!! Invalid configuration on LockServer Session"},
      {"lock server on localhost", "[LOCKSERVER]\nServer=localhost\nport=7000\n",
       "Invalid configuration on LockServer Session", "\n *** Invalid Server IP Configuration for Lock Server\n"},
      {"lock server without port", "[LOCKSERVER]\nServer=127.0.0.2\n", "Invalid configuration on LockServer Session",
       ""},
      {"closed lock server", "[LOCKSERVER]\nServer=127.0.0.2\nport=" + std::to_string(closed.port) + "\n",
       "Cant connect on Lock Server",
       "\n[ERROR][SERVER] *** Cant connect on Lock Server: 127.0.0.2:" + std::to_string(closed.port) + "\n"},
      {"closed lock server, own connection",
       "[LOCKSERVER]\nServer=127.0.0.2\nSingleConnection=0\nport=" + std::to_string(closed.port) + "\n",
       "Cant connect on Lock Server", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testhooks::Clear();
    std::string refusal;
    auto env = Read(c.ini, &refusal);
    EXPECT_EQ(refusal, c.refusal);
    if (!c.line.empty()) EXPECT_NE(Everything().find(c.line), std::string::npos) << Everything();
    EXPECT_EQ(env->lockServer.client, nullptr);
  }
}

TEST_F(SettingsTest, TheLockServerClientIsSharedOrTheEnvironmentsOwn) {
  LockServerStandIn server;
  const std::string section = "[LOCKSERVER]\nServer=127.0.0.2\nport=" + std::to_string(server.port) + "\n";
  auto first = Read(section);
  auto second = Read(section + "SingleConnection=1\n");
  ASSERT_NE(first->lockServer.client, nullptr);
  EXPECT_TRUE(first->lockServer.client->isConnected());
  EXPECT_FALSE(first->lockServer.owned);
  EXPECT_EQ(second->lockServer.client, first->lockServer.client);
  auto own = Read(section + "SingleConnection=0\n");
  ASSERT_NE(own->lockServer.client, nullptr);
  EXPECT_TRUE(own->lockServer.owned);
  EXPECT_NE(own->lockServer.client, first->lockServer.client);

  auto none = Read("[LOCKSERVER]\nServer=NOCONFIG\nport=1\nSingleConnection=0\n");
  EXPECT_EQ(none->lockServer.client, nullptr);
  EXPECT_EQ(none->settings.lockServerPort, 0);  // nothing after NOCONFIG is read
  EXPECT_EQ(Read("[ENV]\n")->lockServer.client, nullptr);  // no lock server configured
}

}  // namespace
