// Copies within and between the sides, the compressed crossing, masks, the
// hand-over to a web client, temporary copies, archives of server files and
// the folders a build type may reach.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client_files.h"
#include "lib_base/stringlist.h"
#include "test_hooks.h"
#include "tests/support/files.h"

namespace {

using testsupport::Exists;

std::string Slurp(const std::string& path) { return testsupport::ReadFile(path); }

std::string Bytes(size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

std::string PrintedText() {
  std::string all;
  for (const auto& p : testhooks::Prints()) all += p;
  return all;
}

class EnvCopyTest : public HookedTest {
 protected:
  std::string Root() const { return server / "root"; }
  void WriteServer(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Root() + "/" + name).parent_path());
    std::ofstream(Root() + "/" + name, std::ios::binary) << bytes;
  }
  void WriteClient(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(client.Host(name.c_str())).parent_path());
    std::ofstream(client.Host(name.c_str()), std::ios::binary) << bytes;
  }
  // The requests whose name begins with the prefix.
  std::vector<std::string> Sent(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& r : client.requests)
      if (r.compare(0, prefix.size(), prefix) == 0) out.push_back(r);
    return out;
  }

  testsupport::TempDir server;
  ClientFiles client;
  FileSession env{client, server};
};

TEST_F(EnvCopyTest, ACopyOntoItselfTouchesNothing) {
  WriteServer("a.txt", "keep");
  WriteClient("c:/a.txt", "keep");
  EXPECT_TRUE(env.FileCopy("a.txt", "a.txt", false, true, ldAuto, ldAuto, false));
  EXPECT_TRUE(env.FileCopy("c:/a.txt", "c:/a.txt", true, true, ldAuto, ldAuto, false));
  EXPECT_TRUE(client.requests.empty());
  EXPECT_EQ(Slurp(Root() + "/a.txt"), "keep");
}

TEST_F(EnvCopyTest, BytesCrossTheSidesInBlocks) {
  const struct {
    size_t size;
    bool toClient;
    std::vector<std::string> blocks;  // the client requests that carry bytes
  } cases[] = {
      {30000, true, {"FILEWRITE 1 12288", "FILEWRITE 1 12288", "FILEWRITE 1 5424"}},
      {12288, true, {"FILEWRITE 1 12288"}},
      {0, true, {}},
      // The client's first handle went to the size of the source.
      {30000, false, {"FILEREAD 2 12288", "FILEREAD 2 12288", "FILEREAD 2 12288", "FILEREAD 2 12288"}},
      {100, false, {"FILEREAD 2 12288", "FILEREAD 2 12288"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.toClient ? " to the client" : " to the server"));
    const std::string bytes = Bytes(c.size);
    std::filesystem::create_directories(client.Host("c:/in"));
    std::filesystem::create_directories(Root() + "/in");
    client.requests.clear();
    client.nextHandle = 1;
    bool copied;
    std::string arrived;
    if (c.toClient) {
      WriteServer("data.bin", bytes);
      copied = env.FileCopy("data.bin", "c:/in/", false, false, ldAuto, ldAuto, false);
      arrived = Slurp(client.Host("c:/in/data.bin"));
    } else {
      WriteClient("c:/src/data.bin", bytes);
      copied = env.FileCopy("c:/src/data.bin", "in/", false, false, ldAuto, ldAuto, false);
      arrived = Slurp(Root() + "/in/data.bin");
    }
    EXPECT_TRUE(copied);
    EXPECT_TRUE(arrived == bytes);
    EXPECT_EQ(Sent(c.toClient ? "FILEWRITE" : "FILEREAD"), c.blocks);
    std::filesystem::remove_all(client.Host("c:/in"));
    std::filesystem::remove_all(Root() + "/in");
  }
}

TEST_F(EnvCopyTest, EveryByteReadIsWrittenAndAShortTargetFails) {
  // A client that reads at most 1,000 bytes at a time.
  class ShortReads : public ClientFiles {
   public:
    int SVEK_FILEREAD(int handle, unsigned count, int& read, tBinaryBuffer& data, unsigned short c) override {
      return ClientFiles::SVEK_FILEREAD(handle, std::min(count, 1000u), read, data, c);
    }
    int SVEK_FILEWRITE(int handle, const void* data, unsigned count, int& written, unsigned short c) override {
      const int result = ClientFiles::SVEK_FILEWRITE(handle, data, count / dropWrites, written, c);
      return result;
    }
    unsigned dropWrites = 1;
  } slow;
  FileSession session(slow, server);
  const std::string bytes = Bytes(5000);
  std::filesystem::create_directories(slow.Host("c:/src"));
  std::ofstream(slow.Host("c:/src/s.bin"), std::ios::binary) << bytes;
  std::filesystem::create_directories(Root() + "/in");
  EXPECT_TRUE(session.FileCopy("c:/src/s.bin", "in/", false, false, ldAuto, ldAuto, false));
  EXPECT_TRUE(Slurp(Root() + "/in/s.bin") == bytes);

  // The client writes only half of each block: the target ends short.
  slow.dropWrites = 2;
  WriteServer("big.bin", bytes);
  EXPECT_FALSE(session.FileCopy("big.bin", "c:/src/", false, false, ldAuto, ldAuto, false));
  EXPECT_LT(Slurp(slow.Host("c:/src/big.bin")).size(), bytes.size());
}

TEST_F(EnvCopyTest, ACompressedCrossingGoesThroughTwoTemporaryArchives) {
  tString serverTemp;
  tDiskManLocalAbs("", "").getTempPath(serverTemp);
  std::filesystem::create_directories(client.Host("c:/temp"));
  const std::string bytes = Bytes(40000);

  for (bool toClient : {true, false}) {
    SCOPED_TRACE(toClient ? "to the client" : "to the server");
    client.requests.clear();
    bool copied;
    std::string arrived;
    if (toClient) {
      WriteServer("data.bin", bytes);
      std::filesystem::create_directories(client.Host("c:/in"));
      copied = env.FileCopy("data.bin", "c:/in/", true, false, ldAuto, ldAuto, false);
      arrived = Slurp(client.Host("c:/in/data.bin"));
    } else {
      WriteClient("c:/src/data.bin", bytes);
      std::filesystem::create_directories(Root() + "/in");
      copied = env.FileCopy("c:/src/data.bin", "in/", true, false, ldAuto, ldAuto, false);
      arrived = Slurp(Root() + "/in/data.bin");
    }
    EXPECT_TRUE(copied);
    EXPECT_TRUE(arrived == bytes);

    // The client's temporary archive: its folder, "QB", six characters, "_".
    const auto archives = Sent(toClient ? "UNZIPFILE" : "ZIPFILE");
    ASSERT_EQ(archives.size(), 1u);
    const std::string clientArchive = archives[0].substr(archives[0].find(' ') + 1, 17);
    EXPECT_EQ(clientArchive.substr(0, 10), "c:/temp/QB");
    EXPECT_EQ(clientArchive.back(), '_');
    EXPECT_EQ(archives[0], toClient ? "UNZIPFILE " + clientArchive + " c:/in/"
                                    : "ZIPFILE " + clientArchive + " c:/src/data.bin");
    EXPECT_EQ(Sent(toClient ? "FILECREATE" : "FILEOPEN").back(),
              toClient ? "FILECREATE " + clientArchive : "FILEOPEN " + clientArchive + " 64 NULL");
    // Both archives are gone.
    EXPECT_FALSE(Exists(client.Host(clientArchive.c_str())));
    const std::string serverArchive = std::string(serverTemp.Str()) + "/" + clientArchive.substr(8, 8);
    EXPECT_FALSE(Exists(serverArchive));
    EXPECT_EQ(Sent("FILEDELETE"), std::vector<std::string>{"FILEDELETE " + clientArchive});
  }

  // With destIsFile the bytes cross as they are.
  client.requests.clear();
  EXPECT_TRUE(env.FileCopy("data.bin", "c:/in/named.bin", true, true, ldAuto, ldAuto, false));
  EXPECT_TRUE(Sent("ZIPFILE").empty() && Sent("UNZIPFILE").empty());
  EXPECT_TRUE(Slurp(client.Host("c:/in/named.bin")) == bytes);

  // A client that cannot pack: its temporary twin on the server goes too.
  for (bool answered : {true, false}) {
    client.failing.clear();
    if (!answered) client.failing.insert("ZIPFILE");
    client.requests.clear();
    std::filesystem::remove_all(client.Host("c:/temp"));  // the client cannot write its archive
    auto thrown = CatchAssert([&] {
      EXPECT_FALSE(env.FileCopy("c:/src/data.bin", "in2/", true, false, ldAuto, ldAuto, false));
    });
    EXPECT_EQ(thrown != nullptr, !answered);
    if (thrown) EXPECT_STREQ(thrown->message, kRemoteSendFailure);
    const auto zipped = Sent("ZIPFILE");
    ASSERT_EQ(zipped.size(), 1u);
    EXPECT_FALSE(Exists(std::string(serverTemp.Str()) + "/" + zipped[0].substr(16, 8)));
  }
}

TEST_F(EnvCopyTest, AMaskCopiesItsFirstMatchWithTheLegacyWarning) {
  for (const char* name : {"m/a1.txt", "m/a2.txt", "m/a3.txt"}) WriteServer(name, name);
  std::filesystem::create_directories(Root() + "/out");
  EXPECT_TRUE(env.FileCopy("m/a*.txt", "out/", false, false, ldAuto, ldAuto, false));
  std::vector<std::string> copied;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/out"))
    copied.push_back(entry.path().filename().string());
  ASSERT_EQ(copied.size(), 1u);
  const std::string first = copied[0];
  EXPECT_EQ(Slurp(Root() + "/out/" + first), "m/" + first);
  const std::string printed = PrintedText();
  EXPECT_NE(printed.find("[WARNING] - tPublicEnv::FileCopy() - LEGACY FILEMASK BEHAVIOUR WILL NOT BE SUPPORTED IN "
                         "FUTURE VERSIONS\nFile [m/a*.txt] Copy [m/" +
                         first + "]  To [out/" + first + "]"),
            std::string::npos);

  testhooks::Clear();
  EXPECT_FALSE(env.FileCopy("m/z*.txt", "out/", false, false, ldAuto, ldAuto, false));
  EXPECT_NE(PrintedText().find("File [m/z*.txt]  -- FILE NOT FOUND"), std::string::npos);
}

TEST_F(EnvCopyTest, HandingAFileToAWebClient) {
  WriteServer("reports/r.txt", "report");
  std::filesystem::create_directories(client.Host("c:/reports"));
  const struct {
    int remote;
    const char* name;
    const char* failing;  // a request the client refuses
    bool shown;
    int answer;
  } cases[] = {
      {1, "reports/r.txt", "", true, -5},   {5, "c:/reports/r.txt", "", true, -1},
      {5, "reports/none.txt", "", true, -2}, {5, "reports/r.txt", "FILECREATE", true, -3},
      {5, "reports/r.txt", "", false, -4},  {5, "reports/r.txt", "", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::filesystem::remove(client.Host("c:/reports/r.txt"));
    client.requests.clear();
    client.failing = {c.failing};
    client.showFiles = c.shown;
    env.remote = c.remote;
    EXPECT_EQ(env.FileCopyWeb(c.name, true, false), c.answer);
    if (c.answer == -5 || c.answer == -1 || c.answer == -2) EXPECT_TRUE(client.requests.empty());
    if (c.answer == 0 || c.answer == -4) {
      EXPECT_EQ(Slurp(client.Host("c:/reports/r.txt")), "report");
      EXPECT_EQ(Sent("SENDFILETOREMOTEHTML"), std::vector<std::string>{"SENDFILETOREMOTEHTML C:/reports/r.txt"});
    }
  }
}

TEST_F(EnvCopyTest, CopiesIntoTheTemporaryFolder) {
  WriteServer("data.txt", "bytes");
  std::filesystem::create_directories(client.Host("c:/temp"));
  EXPECT_STREQ(env.CopyToTempDir("data.txt", 0, tString("x.pdf"), false, false).Str(), (Root() + "/data.txt").c_str());
  EXPECT_TRUE(client.requests.empty());
  EXPECT_STREQ(env.CopyToTempDir("data.txt", 1, tString("rep/print.pdf"), false, false).Str(),
               "c:/temp/print_data.txt");
  EXPECT_EQ(Slurp(client.Host("c:/temp/print_data.txt")), "bytes");
  EXPECT_STREQ(env.CopyToTempDir("data.txt", 1, tString("given.bin"), true, false).Str(), "c:/temp/given.bin");
  EXPECT_EQ(Slurp(client.Host("c:/temp/given.bin")), "bytes");
  EXPECT_TRUE(Sent("ZIPFILE").empty());
}

TEST_F(EnvCopyTest, ArchivesOfServerFiles) {
  const std::string a = Root() + "/a.txt", b = Root() + "/b.txt";
  WriteServer("a.txt", Bytes(3000));
  WriteServer("b.txt", "second");
  tStringList both;
  both.AddString(a.c_str());
  both.AddString(b.c_str());

  const std::string zip = Root() + "/pack.zip";
  EXPECT_TRUE(env.ZipServerFiles(zip.c_str(), "secret", both, false));
  EXPECT_FALSE(env.UnzipServerFile(zip.c_str(), "wrong", (Root() + "/x").c_str(), false));
  EXPECT_FALSE(Exists(Root() + "/x/a.txt"));
  EXPECT_TRUE(env.UnzipServerFile(zip.c_str(), "secret", (Root() + "/x").c_str(), false));
  EXPECT_EQ(Slurp(Root() + "/x/a.txt"), Slurp(a));
  EXPECT_EQ(Slurp(Root() + "/x/b.txt"), "second");
  EXPECT_FALSE(env.ZipServerFiles(zip.c_str(), "other", both, false)) << "an existing archive of another password";
  EXPECT_EQ(Slurp(zip).find("secret"), std::string::npos) << "the password is not kept";

  // gzip takes only the first name.
  const std::string gz = Root() + "/a.gz";
  EXPECT_TRUE(env.GZipServerFiles(gz.c_str(), both, ldServer, false));
  EXPECT_EQ(Slurp(gz).substr(0, 2), "\x1f\x8b");
  EXPECT_TRUE(env.GUnzipServerFile(gz.c_str(), (Root() + "/back.txt").c_str(), ldServer, false));
  EXPECT_EQ(Slurp(Root() + "/back.txt"), Slurp(a));
  tStringList none;
  EXPECT_FALSE(env.GZipServerFiles(gz.c_str(), none, ldServer, false));
  EXPECT_FALSE(env.GUnzipServerFile((Root() + "/missing.gz").c_str(), (Root() + "/m").c_str(), ldServer, false));

  // tar: a folder with its contents and a file.
  WriteServer("tree/sub/c.txt", "deep");
  tStringList entries;
  entries.AddString((Root() + "/tree").c_str());
  entries.AddString(b.c_str());
  const std::string tar = Root() + "/t.tar";
  EXPECT_TRUE(env.TarServerFiles(tar.c_str(), entries, &env, ldServer, false));
  int count = 0;
  EXPECT_TRUE(env.UntarServerFile(tar.c_str(), (Root() + "/untar").c_str(), &env, ldServer, count, false));
  EXPECT_EQ(count, 4);  // tree/, tree/sub/, tree/sub/c.txt, b.txt
  EXPECT_EQ(Slurp(Root() + "/untar/tree/sub/c.txt"), "deep");
  EXPECT_EQ(Slurp(Root() + "/untar/b.txt"), "second");
  EXPECT_FALSE(env.UntarServerFile((Root() + "/none.tar").c_str(), (Root() + "/u").c_str(), &env, ldServer, count,
                                   false));
}

TEST_F(EnvCopyTest, ArchiveEntriesCannotLeaveTheTargetFolder) {
  // A tar entry climbing out with "..".
  char header[512] = {};
  strcpy(header, "../evil.txt");
  memcpy(header + 100, "0000644", 7);
  memcpy(header + 124, "00000000004", 11);
  header[156] = '0';
  memcpy(header + 257, "ustar", 6);
  std::string tarBytes(header, sizeof header);
  tarBytes += std::string("evil") + std::string(508, '\0') + std::string(1024, '\0');
  const std::string tar = Root() + "/evil.tar";
  std::filesystem::create_directories(Root() + "/target");
  std::ofstream(tar, std::ios::binary) << tarBytes;
  int count = 0;
  EXPECT_FALSE(env.UntarServerFile(tar.c_str(), (Root() + "/target").c_str(), &env, ldServer, count, false));
  EXPECT_FALSE(Exists(Root() + "/evil.txt"));

  // A zip entry named with a folder.
  std::string zipBytes("NRZ1", 4);
  const unsigned check = 0;  // the CRC-32 of an empty password
  zipBytes.append(reinterpret_cast<const char*>(&check), 4);
  const std::string name = "../evil.txt";
  const unsigned length = static_cast<unsigned>(name.size()), plain = 0, packed = 0;
  zipBytes.append(reinterpret_cast<const char*>(&length), 4);
  zipBytes += name;
  zipBytes.append(reinterpret_cast<const char*>(&plain), 4);
  zipBytes.append(reinterpret_cast<const char*>(&packed), 4);
  const std::string zip = Root() + "/evil.zip";
  std::ofstream(zip, std::ios::binary) << zipBytes;
  EXPECT_FALSE(env.UnzipServerFile(zip.c_str(), "", (Root() + "/target").c_str(), false));
  EXPECT_FALSE(Exists(Root() + "/evil.txt"));

  // A plain size no deflated entry of that length can have is refused
  // before anything is reserved for it.
  std::string huge(zipBytes.data(), 8);
  const std::string plainName = "big.bin";
  const unsigned plainLength = static_cast<unsigned>(plainName.size()), claimed = 0x7FFFFF00u, few = 4;
  huge.append(reinterpret_cast<const char*>(&plainLength), 4);
  huge += plainName;
  huge.append(reinterpret_cast<const char*>(&claimed), 4);
  huge.append(reinterpret_cast<const char*>(&few), 4);
  huge += "abcd";
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << huge;
  EXPECT_FALSE(env.UnzipServerFile(zip.c_str(), "", (Root() + "/target").c_str(), false));
  EXPECT_FALSE(Exists(Root() + "/target/big.bin"));
}

TEST_F(EnvCopyTest, WhichServerFoldersABuildTypeMayReach) {
  const std::string root = Root();
  const struct {
    VEKLocalDir side;
    std::string path;
    int buildType;
    int serverType;
    bool allowed;
  } cases[] = {
      {ldServer, root + "/x", 1, 13, true},
      {ldServer, root, 1, 13, true},
      {ldServer, root + "/a/../b", 1, 13, true},
      {ldServer, "/elsewhere/x", 1, 13, false},
      {ldServer, root + "X/y", 1, 13, false},     // the root matches only at a separator
      {ldServer, root + "/../x", 1, 13, false},   // ".." is resolved
      {ldServer, "C:/data/x", 1, 13, false},
      {ldServer, "/elsewhere/x", 0, 13, true},    // a full build
      {ldServer, "/elsewhere/x", 3, 14, true},    // a 4GL server
      {ldClient, "/elsewhere/x", 1, 13, true},
      {ldServer, "relative/x", 1, 13, true},
  };
  for (const auto& c : cases) {
    env.serverType = c.serverType;
    EXPECT_EQ(env.canAccessDirectory(c.side, c.path.c_str(), c.buildType), c.allowed) << c.path;
  }
}

}  // namespace
