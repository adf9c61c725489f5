// The environment's file services: path sides, the same operations on the
// server and on a thin client keeping real files, client handles, failed
// exchanges, the lock-server guard and the wait for c-tree files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client_files.h"
#include "lib_base/assertexp.h"
#include "lib_base/servername.h"
#include "loopback_client.h"
#include "test_hooks.h"
#include "tests/support/files.h"
#include "vm/env/fileserverclient.h"
#include "vm/server/initglbs.h"

namespace {

using testsupport::Exists;

std::string Slurp(const std::string& path) { return testsupport::ReadFile(path); }

class EnvFilesTest : public HookedTest {
 protected:
  std::string Root() const { return server / "root"; }

  testsupport::TempDir server;
  ClientFiles client;
  FileSession env{client, server};
};

TEST_F(EnvFilesTest, ExpandPathAnswersTheSideAndTheFullName) {
  const std::string root = Root();
  const struct {
    const char* path;
    VEKLocalDir side;
    bool lower;
    int answer;
    std::string out;
  } cases[] = {
      {"C:\\Dir\\File.TXT", ldAuto, false, ldClient, "C:/Dir/File.TXT"},
      {"C:\\Dir\\File.TXT", ldAuto, true, ldClient, "c:/dir/file.txt"},
      {"c:\\..\\x.txt", ldAuto, false, ldClient, "c:/../x.txt"},  // the server's root does not judge client names
      {"lpt1", ldAuto, false, ldClient, "lpt1"},
      {"COM3", ldAuto, false, ldClient, "COM3"},
      {"serverlpt1", ldAuto, false, ldServer, "lpt1"},
      {"servercom4", ldAuto, false, ldServer, "com4"},
      {"serverlpt5", ldAuto, false, ldServer, root + "/serverlpt5"},
      {"data.txt", ldAuto, false, ldServer, root + "/data.txt"},
      {"Sub/Data.TXT", ldAuto, true, ldServer, root + "/sub/data.txt"},
      {"Data.TXT", ldServer, true, ldServer, "data.txt"},
      {"Data.TXT", ldServer, false, ldServer, "Data.TXT"},
      {"C:\\x", ldServer, false, ldServer, "C:\\x"},
      {"x.txt", ldClient, false, ldClient, "x.txt"},
      {"X.txt", ldServerAsIs, true, ldServerAsIs, "x.txt"},
  };
  for (const auto& c : cases) {
    tString out;
    EXPECT_EQ(env.ExpandPath(c.path, out, c.side, c.lower), c.answer) << c.path;
    EXPECT_EQ(std::string(out.Str()), c.out) << c.path;
  }
}

TEST_F(EnvFilesTest, ClientHandlesCarryBit30AndGoBackWithout) {
  std::ofstream(client.Host("c:/a.txt")) << "abc";
  client.nextHandle = 7;
  const int handle = env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false);
  EXPECT_EQ(handle, 0x40000007);
  EXPECT_EQ(client.requests.back(), "FILEOPEN c:/a.txt 0 NULL") << "an absent extra text travels as NULL";
  EXPECT_TRUE(env.FileClose(handle));
  EXPECT_EQ(client.requests.back(), "FILECLOSE 7");

  // The client's answer and what the environment makes of it.
  const struct {
    int issued;  // the client's handle; 0 or below: the open failed there
    bool refused;
    int expected;
  } cases[] = {{9, false, 0x40000009}, {0, false, -1}, {-4, false, -1}, {3, true, -1}};
  for (const auto& c : cases) {
    client.nextHandle = c.issued;
    client.failing.clear();
    if (c.refused) client.failing.insert("FILECREATE");
    const int created = env.FileCreate("c:/b.txt", 0, ldAuto, false);
    EXPECT_EQ(created, c.expected) << c.issued;
    if (created != -1) env.FileClose(created);
  }

  client.requests.clear();
  EXPECT_FALSE(env.FileClose(0));
  EXPECT_FALSE(env.FileClose(-1));
  EXPECT_EQ(env.FileRead(-1, nullptr, 4), -1);
  EXPECT_EQ(env.FileSeek64(-1, 0, vsFromEnd), -1);
  EXPECT_TRUE(client.requests.empty());
}

// The same sequence of operations on either side ends in the same bytes.
TEST_F(EnvFilesTest, OneSetOfOperationsOnEitherSide) {
  const struct {
    const char* folder;
    std::string host;  // where the folder lies on disk
    bool onClient;
  } sides[] = {{"c:/docs", client.Host("c:/docs"), true}, {"docs", Root() + "/docs", false}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.folder);
    const std::string folder = side.folder;
    const std::string file = folder + "/a.txt";
    EXPECT_EQ(env.MakeDir(side.folder, ldAuto, false), 0);
    EXPECT_TRUE(env.ExistDir(side.folder, ldAuto, false));
    EXPECT_EQ(env.fileOnClient, side.onClient ? 1 : 0);

    const int handle = env.FileCreate(file.c_str(), 0, ldAuto, false);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(IsClientHandle(handle), side.onClient);
    EXPECT_EQ(env.FileWriteString(handle, "first line\r\n"), 12);
    EXPECT_EQ(env.FileWrite(handle, "second\nrest", 11), 11);
    EXPECT_EQ(env.FileSeek(handle, 0, vsFromBeginning), 0);
    char line[64];
    EXPECT_GT(env.FileReadLine(handle, line, sizeof line), 0);
    EXPECT_EQ(std::string(line).substr(0, 10), "first line");
    EXPECT_EQ(env.FileSeek64(handle, 12, vsFromBeginning), 12);
    tString text;
    EXPECT_EQ(env.FileReadString(handle, text, 6), 6);
    EXPECT_STREQ(text.Str(), "second");
    char bytes[16] = {};
    EXPECT_EQ(env.FileRead(handle, bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "\nrest");
    EXPECT_EQ(env.FileSize(handle), 23);
    EXPECT_TRUE(env.FileClose(handle));
    EXPECT_EQ(Slurp(side.host + "/a.txt"), "first line\r\nsecond\nrest");

    EXPECT_TRUE(env.FileExists(file.c_str(), ldAuto, false));
    const std::string renamed = folder + "/b.txt";
    EXPECT_EQ(env.FileRename(file.c_str(), renamed.c_str(), ldAuto, false, false), 0);
    EXPECT_TRUE(env.FileSetTime(renamed.c_str(), 1000000000LL, false));
    struct stat info;
    ASSERT_EQ(stat((side.host + "/b.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);
    tFileList list;
    const std::string mask = folder + "/*.txt";
    EXPECT_EQ(env.GetDirList(mask.c_str(), "", list, ldAuto, false, true), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list[0]->getName().Str(), "b.txt");
    EXPECT_EQ(list[0]->getSize(), 23);
    EXPECT_EQ(env.FileDelete(renamed.c_str(), ldAuto, false), 0);
    EXPECT_FALSE(env.FileExists(renamed.c_str(), ldAuto, false));
    EXPECT_EQ(env.RemoveDir(side.folder, ldAuto, false), 0);
    EXPECT_FALSE(Exists(side.host));
  }
}

TEST_F(EnvFilesTest, RenameAcrossTheSidesIsRefused) {
  std::ofstream(Root() + "/a.txt") << "x";
  client.requests.clear();
  EXPECT_EQ(env.FileRename("a.txt", "c:/a.txt", ldAuto, false, false), -1);
  EXPECT_EQ(env.FileRename("c:/a.txt", "a.txt", ldAuto, false, false), -1);
  EXPECT_TRUE(Exists(Root() + "/a.txt"));
  EXPECT_TRUE(client.requests.empty());
  client.failing.insert("FILERENAME");
  EXPECT_EQ(env.FileRename("c:/a.txt", "c:/b.txt", ldAuto, false, false), -1);
}

TEST_F(EnvFilesTest, AClientReadClaimingMoreBytesThanAskedOrSentIsAMismatch) {
  std::ofstream(client.Host("c:/a.txt")) << "0123456789";
  const int handle = env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false);
  char buffer[4];
  client.extraRead = 2;  // four read, six claimed: more than asked
  EXPECT_EQ(env.FileRead(handle, buffer, 4), -1);
  EXPECT_NE(testhooks::AllLogText().find("[ERROR][SERVER] Mismatch in client and server file"), std::string::npos);
  // A short answer claiming more bytes than it carries.
  class ShortReads : public ClientFiles {
   public:
    int SVEK_FILEREAD(int, unsigned, int& read, tBinaryBuffer& data, unsigned short) override {
      data.SetLen(2);
      read = 3;
      return 0;
    }
  } liar;
  FileSession other(liar, server);
  char small[8];
  EXPECT_EQ(other.FileRead(0x40000001, small, sizeof small), -1);
  env.FileClose(handle);
}

TEST_F(EnvFilesTest, FailedExchanges) {
  std::ofstream(client.Host("c:/a.txt")) << "abc";
  const int handle = env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false);
  for (const char* request : {"GETFILESIZE", "FILEREAD"}) {
    client.failing = {request};
    char buffer[4];
    auto thrown = CatchAssert([&] {
      if (strcmp(request, "GETFILESIZE") == 0)
        env.FileSize(handle);
      else
        env.FileRead(handle, buffer, 4);
    });
    ASSERT_NE(thrown, nullptr) << request;
    EXPECT_STREQ(thrown->message, kRemoteSendFailure);
  }
  client.failing = {"FILEWRITE", "FILEWRITESTRING", "FILESEEK", "FILESEEK64", "FILEREADSTRING", "FILEEXISTS",
                    "FILEOPEN", "FILECLOSE", "GETDISKSPACE", "CHKSUM32", "FILEDELETE", "MAKEDIR", "EXISTDIR",
                    "FILEDIR", "FILESETTIME", "FILEERROR"};
  tString text;
  char line[8];
  tFileList list;
  EXPECT_EQ(env.FileWrite(handle, "x", 1), -1);
  EXPECT_EQ(env.FileWriteString(handle, "x"), -1);
  EXPECT_EQ(env.FileSeek(handle, 0, vsFromEnd), -1);
  EXPECT_EQ(env.FileSeek64(handle, 0, vsFromEnd), -1);
  EXPECT_EQ(env.FileReadString(handle, text, 2), -1);
  EXPECT_EQ(env.FileReadLine(handle, line, sizeof line), -1);
  EXPECT_EQ(env.FileError(), -1) << "the last operation ran on the client";
  EXPECT_FALSE(env.FileExists("c:/a.txt", ldAuto, false));
  EXPECT_EQ(env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false), -1);
  EXPECT_FALSE(env.FileClose(handle));
  EXPECT_EQ(env.GetFreeDiskSpace(3), -1.0);
  EXPECT_EQ(env.FileChkSum(handle), 0u);
  EXPECT_EQ(env.FileDelete("c:/a.txt", ldAuto, false), -1);
  EXPECT_EQ(env.MakeDir("c:/d", ldAuto, false), -1);
  EXPECT_FALSE(env.ExistDir("c:/", ldAuto, false));
  EXPECT_EQ(env.GetDirList("c:/*", "", list, ldAuto, false, true), 0);
  EXPECT_FALSE(env.FileSetTime("c:/a.txt", 5, false));
  EXPECT_TRUE(Exists(client.Host("c:/a.txt")));
}

TEST_F(EnvFilesTest, ClientStringReadsKeepOnlyWhatFits) {
  class Answers : public ClientFiles {
   public:
    int SVEK_FILEREADSTRING(int, unsigned, tString& text, int& read, unsigned short) override {
      text = sent.c_str();
      read = claimed;
      return 0;
    }
    std::string sent;
    int claimed = 0;
  } answers;
  FileSession other(answers, server);
  const struct {
    std::string sent;
    int claimed;
    unsigned asked;
    int answer;
    std::string kept;
  } cases[] = {
      {"abcdef", 3, 4, 3, "abc"},  // the first n characters
      {"abcdef", 5, 4, 0, ""},     // more than asked: nothing
      {"abcdef", 0, 4, 0, ""},
      {"ab", 5, 8, 2, "ab"},  // claimed more than sent: only what arrived
  };
  for (const auto& c : cases) {
    answers.sent = c.sent;
    answers.claimed = c.claimed;
    tString text("old");
    EXPECT_EQ(other.FileReadString(0x40000001, text, c.asked), c.answer) << c.sent << " " << c.claimed;
    EXPECT_EQ(std::string(text.Str()), c.kept);
    char line[8];
    memset(line, 'z', sizeof line);
    EXPECT_EQ(other.FileReadLine(0x40000001, line, c.asked), c.answer);
    EXPECT_EQ(std::string(line, strnlen(line, c.asked)), c.kept);
  }
}

TEST_F(EnvFilesTest, FileErrorAsksTheSideOfTheLastOperation) {
  std::ofstream(client.Host("c:/a.txt")) << "abc";
  env.FileExists("c:/a.txt", ldAuto, false);
  client.requests.clear();
  EXPECT_GE(env.FileError(), 900);
  EXPECT_EQ(client.requests, std::vector<std::string>{"FILEERROR "});

  // Size and checksum of a client file leave the flag clear.
  const int handle = env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false);
  EXPECT_EQ(env.FileSize(handle), 3);
  client.requests.clear();
  env.FileError();
  EXPECT_TRUE(client.requests.empty());
  EXPECT_EQ(env.FileChkSum(handle), 0xC1C1C1C1u);
  env.FileError();
  EXPECT_EQ(client.requests, std::vector<std::string>{"CHKSUM32 1"});
  env.FileClose(handle);

  EXPECT_FALSE(env.FileExists("missing.txt", ldAuto, false));
  client.requests.clear();
  EXPECT_NE(env.FileError(), 0);
  EXPECT_TRUE(client.requests.empty());
}

TEST_F(EnvFilesTest, ServerChecksumIsTheCrcOfTheWholeFile) {
  const struct {
    std::string content;
    unsigned crc;
  } cases[] = {{"123456789", 0xCBF43926u}, {"", 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    std::ofstream(Root() + "/sum.txt", std::ios::trunc) << c.content;
    const int handle = env.FileOpen("sum.txt", 0, ldAuto, nullptr, false);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(env.FileChkSum(handle), c.crc) << c.content;
    env.FileClose(handle);
  }
  auto thrown = CatchAssert([&] { env.FileChkSum(-1); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_STREQ(thrown->message, "tPublicEnv::FileChkSum( vekhandleF aFile ): invalid file handle.");
}

TEST_F(EnvFilesTest, FreeDiskSpaceAsksTheClientForADriveNumber) {
  const struct {
    const char* path;  // null: by drive number
    int drive;
    double answer;
    const char* request;
  } cases[] = {
      {nullptr, 3, 1003.0, "GETDISKSPACE 3"}, {nullptr, 0, 1000.0, "GETDISKSPACE 0"},
      {"c:/", 0, 1003.0, "GETDISKSPACE 3"},   {"A:/x", 0, 1001.0, "GETDISKSPACE 1"},
      {"", 0, 1000.0, "GETDISKSPACE 0"},
  };
  for (const auto& c : cases) {
    client.requests.clear();
    const double space = c.path ? env.GetFreeDiskSpace(c.path) : env.GetFreeDiskSpace(c.drive);
    EXPECT_EQ(space, c.answer) << c.request;
    EXPECT_EQ(client.requests, std::vector<std::string>{c.request});
    EXPECT_EQ(env.fileOnClient, 1);
  }
  client.requests.clear();
  EXPECT_NE(env.GetFreeDiskSpace(static_cast<const char*>(nullptr)), 1000.0);
  EXPECT_TRUE(client.requests.empty());
  EXPECT_EQ(env.fileOnClient, 0);
}

TEST_F(EnvFilesTest, ExistDirAdjustsTheNameForAnExplicitSide) {
  std::filesystem::create_directories(client.Host("c:/docs"));
  const struct {
    const char* name;
    VEKLocalDir side;
    bool exists;
    const char* request;  // "" when nothing is sent
  } cases[] = {
      {"c:\\docs", ldClient, true, "EXISTDIR c:/docs"},
      {"c:\\docs\\", ldAuto, true, "EXISTDIR c:/docs/"},
      {"c:\\docs", ldClientAsIs, false, ""},
      {"c:\\nothing", ldClient, false, "EXISTDIR c:/nothing"},
  };
  for (const auto& c : cases) {
    client.requests.clear();
    EXPECT_EQ(env.ExistDir(c.name, c.side, false), c.exists) << c.name;
    EXPECT_EQ(client.requests.empty() ? std::string() : client.requests[0], c.request);
  }
}

TEST_F(EnvFilesTest, ClientListingsAppendAndSortOnlyWhatArrived) {
  std::filesystem::create_directories(client.Host("c:/l"));
  std::ofstream(client.Host("c:/l/b.txt")) << "1";
  std::ofstream(client.Host("c:/l/a.txt")) << "22";
  tFileList list;
  auto* kept = new tFileInfo;
  kept->setName("z.txt");
  list.Add(kept);
  EXPECT_EQ(env.GetDirList("c:/none/*", "", list, ldAuto, false, true), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(env.GetDirListEx("c:/l/*.txt", "", list, ldAuto, false, true), 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_STREQ(list[0]->getName().Str(), "a.txt");
  EXPECT_EQ(list[0]->getSize(), 2);
  EXPECT_STREQ(list[2]->getName().Str(), "z.txt");
}

TEST_F(EnvFilesTest, DBExtensionFromTheSectionOrItsDefault) {
  const std::string fallback = getQBversion() >= '8' ? ".dtc" : ".dbf";
  const struct {
    const char* value;  // null: the key is absent
    std::string answer;
    bool warned;
  } cases[] = {{".DTC", ".dtc", false}, {"db", fallback, true}, {"  .Abc ", ".abc", false}, {nullptr, fallback, false}};
  for (const auto& c : cases) {
    testhooks::Clear();
    testsupport::TempDir folder;
    ClientFiles other;
    FileSession fresh(other, folder);
    fresh.SetLocalFiles(2);
    if (c.value)
      fresh.OpenIni(folder.Write("server.ini", std::string("[ENV]\nLOCALDBEXTENSION=") + c.value + "\n").c_str(), "ENV");
    EXPECT_EQ(std::string(fresh.GetDBExtension().Str()), c.answer) << (c.value ? c.value : "absent");
    EXPECT_EQ(testhooks::AllLogText().find("Invalid LocalDBExtension") != std::string::npos, c.warned);
  }
}

// A lock-server client that records what it is asked.
class RecordingLocks : public tFileServerClient {
 public:
  RecordingLocks() : tFileServerClient("", 0, false, nullptr) {}
  bool LockArq(const char* name, int exclusive) override {
    calls.push_back("lock " + std::string(name) + " " + std::to_string(exclusive));
    return grant;
  }
  void UnlockArq(const char* name) override { calls.push_back("unlock " + std::string(name)); }
  std::vector<std::string> calls;
  bool grant = true;
};

TEST_F(EnvFilesTest, TheLockServerGuardsServerFiles) {
  RecordingLocks locks;
  env.lockServer.client = &locks;
  const std::string name = Root() + "/a.txt";
  const int created = env.FileCreate("a.txt", 0, ldAuto, false);
  ASSERT_GT(created, 0);
  env.FileClose(created);
  const int opened = env.FileOpen("a.txt", 0x10 | 1, ldAuto, nullptr, false);
  ASSERT_GT(opened, 0);
  env.FileClose(opened);
  EXPECT_EQ(env.FileOpen("missing.txt", 0, ldAuto, nullptr, false), -1);
  EXPECT_EQ(env.FileDelete("a.txt", ldAuto, false), 0);
  const std::string missing = Root() + "/missing.txt";
  EXPECT_EQ(locks.calls, (std::vector<std::string>{"lock " + name + " 16", "unlock " + name, "lock " + name + " 16",
                                                   "unlock " + name, "lock " + missing + " 0", "unlock " + missing,
                                                   "lock " + name + " 16", "unlock " + name}));

  // A refusal touches nothing.
  std::ofstream(name) << "keep";
  locks.grant = false;
  locks.calls.clear();
  EXPECT_EQ(env.FileOpen("a.txt", 0, ldAuto, nullptr, false), -1);
  EXPECT_EQ(env.FileCreate("a.txt", 0, ldAuto, false), -1);
  EXPECT_EQ(env.FileDelete("a.txt", ldAuto, false), -1);
  EXPECT_EQ(Slurp(name), "keep");
  EXPECT_EQ(locks.calls.size(), 3u);

  // Only a Norel server asks, and client files never.
  locks.calls.clear();
  env.serverType = 14;
  EXPECT_EQ(env.FileDelete("a.txt", ldAuto, false), 0);
  env.serverType = 13;
  std::ofstream(client.Host("c:/a.txt")) << "x";
  env.FileClose(env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false));
  EXPECT_TRUE(locks.calls.empty());
  env.lockServer.client = nullptr;
}

class KnownToCtree : public tCTDriver {
 public:
  bool ExistCtreeFile(const char* name) override { return known == name; }
  std::string known;
};

TEST_F(EnvFilesTest, WaitFlushRetriesFortyTimesForAFileTheCtreeEngineKnows) {
  static std::vector<unsigned> sleeps;
  sleeps.clear();
  KnownToCtree ctree;
  ctree.known = Root() + "/late.dat";
  env.ctree = &ctree;
  env.SetLocalFiles(2);
  env.flushSleep = [](unsigned ms) { sleeps.push_back(ms); };
  EXPECT_EQ(env.FileOpen("late.dat", 0, ldAuto, nullptr, false), -1);
  ASSERT_EQ(sleeps.size(), 40u);
  EXPECT_EQ(sleeps.front(), 100u);
  EXPECT_EQ(sleeps.back(), 4000u);
  const std::string prints = [] {
    std::string all;
    for (const auto& p : testhooks::Prints()) all += p;
    return all;
  }();
  EXPECT_NE(prints.find("[WARNING] WaitFlush - File " + ctree.known + " NOT FOUND - Called from publicenv:"),
            std::string::npos);

  // The file appearing ends the wait.
  sleeps.clear();
  static std::string appearing;
  appearing = ctree.known;
  env.flushSleep = [](unsigned ms) {
    sleeps.push_back(ms);
    if (sleeps.size() == 3) std::ofstream(appearing) << "x";
  };
  const int handle = env.FileOpen("late.dat", 0, ldAuto, nullptr, false);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(sleeps.size(), 3u);
  env.FileClose(handle);

  // Unknown to the engine, or another local-files kind: no wait.
  sleeps.clear();
  env.FileOpen("other.dat", 0, ldAuto, nullptr, false);
  env.SetLocalFiles(4);
  env.FileOpen("late2.dat", 0, ldAuto, nullptr, false);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(EnvFilesTest, AtSessionEndClientDeletesAndClosesAreNotDone) {
  std::ofstream(client.Host("c:/a.txt")) << "x";
  const int handle = env.FileOpen("c:/a.txt", 0, ldAuto, nullptr, false);
  client.requests.clear();
  env.SetDeleting(1);
  EXPECT_EQ(env.FileDelete("c:/a.txt", ldAuto, false), -1);
  EXPECT_FALSE(env.FileClose(handle));
  env.SetDeleting(0);
  EXPECT_TRUE(client.requests.empty());
  EXPECT_TRUE(Exists(client.Host("c:/a.txt")));
  const std::string log = testhooks::AllLogText();
  EXPECT_NE(log.find("File Delete IGNORED due thread end - File [c:/a.txt]"), std::string::npos);
  EXPECT_NE(log.find("] File Close IGNORED due thread end"), std::string::npos);
  env.FileClose(handle);

  // A client whose connection is gone.
  class Connected : public ClientFiles {
   public:
    explicit Connected(uint16_t port) : connection(port) {}
    tConnection* Connection() override { return &connection; }
    loopback::Connection connection;
  };
  loopback::Peer peer(0);
  Connected lost(peer.port);
  FileSession session(lost, server);
  std::ofstream(lost.Host("c:/b.txt")) << "x";
  EXPECT_EQ(session.FileDelete("c:/b.txt", ldAuto, false), 0) << "deleted while connected";
  std::ofstream(lost.Host("c:/b.txt")) << "x";
  peer.Stop();
  for (int i = 0; i < 200 && lost.connection.Connected(); ++i) usleep(1000);
  lost.requests.clear();
  EXPECT_EQ(session.FileDelete("c:/b.txt", ldAuto, false), -1);
  EXPECT_TRUE(lost.requests.empty());
  EXPECT_TRUE(Exists(lost.Host("c:/b.txt")));
}

TEST_F(EnvFilesTest, ClientOnlyAndServerOnlyOperations) {
  std::ofstream(client.Host("c:/a.txt")) << "x";
  std::ofstream(Root() + "/s.txt") << "x";
  long long time = 0;
  EXPECT_FALSE(env.FileGetTime("c:/a.txt", time, ldAuto, false));
  EXPECT_TRUE(env.FileGetTime("s.txt", time, ldAuto, false));
  EXPECT_GT(time, 0);
  std::filesystem::create_directories(client.Host("c:/tree/x"));
  std::filesystem::create_directories(Root() + "/tree/x");
  EXPECT_FALSE(env.DelTree("c:/tree", ldAuto, false));
  EXPECT_TRUE(Exists(client.Host("c:/tree/x")));
  EXPECT_TRUE(env.DelTree("tree", ldAuto, false));
  EXPECT_FALSE(Exists(Root() + "/tree"));

  // chmod: the disk manager for side 1 only; the client unless it has no type.
  EXPECT_TRUE(env.chmod((Root() + "/s.txt").c_str(), 0600, ldServer, false));
  struct stat info;
  stat((Root() + "/s.txt").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(env.chmod("c:/a.txt", 0640, ldAuto, false));
  EXPECT_EQ(client.requests.back(), "FILECHMOD c:/a.txt 416");
  env.remote = 0;
  client.requests.clear();
  EXPECT_FALSE(env.chmod("c:/a.txt", 0640, ldAuto, false));
  EXPECT_TRUE(client.requests.empty());
}

}  // namespace
