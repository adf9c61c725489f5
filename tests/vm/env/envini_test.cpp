// INI files read and written for programs: the server INI, files of any name
// in its folder, and the thin client's files through its requests.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "lib_base/servername.h"
#include "quiet_client.h"
#include "tests/support/temp_dir.h"
#include "test_hooks.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/values/varlist.h"

namespace {

// A thin client whose INI requests are recorded; each answers the next
// scripted code (0 once the script runs out) with the scripted values.
class IniClient : public QuietClient {
 public:
  int SVEK_GETPROFILESTR(const char* section, const char* key, const char* def, const char* file, int number,
                         tString& out, unsigned short) override {
    Record(std::string("GETPROFILESTR ") + section + " " + key + " " + def + " [" + file + "] " +
           std::to_string(number));
    out = text.c_str();
    return Next();
  }
  int SVEK_GETPROFILEINT(const char* section, const char* key, int def, const char* file, int, int& out,
                         unsigned short) override {
    Record(std::string("GETPROFILEINT ") + section + " " + key + " " + std::to_string(def) + " [" + file + "]");
    out = number;
    return Next();
  }
  int SVEK_WRITEPROFILESTR(const char* section, const char* key, const char* value, const char* file, bool& ok,
                           unsigned short) override {
    Record(std::string("WRITEPROFILESTR ") + section + " " + key + "=" + value + " [" + file + "]");
    ok = writeOk;
    return Next();
  }
  int SVEK_GETSECTIONSINIFILE(const char* file, tStringList& out, unsigned short) override {
    Record(std::string("GETSECTIONSINIFILE [") + file + "]");
    for (const std::string& name : list) out.AddString(name.c_str());
    return Next();
  }
  int SVEK_GETREMOTEINIFILE(tString& out, unsigned short) override {
    Record("GETREMOTEINIFILE");
    out = text.c_str();
    return Next();
  }
  int SVEK_GETTCPACTIVECONN(tString& out, unsigned short) override {
    Record("GETTCPACTIVECONN");
    out = text.c_str();
    return Next();
  }

  std::deque<int> answers;
  std::string text;
  int number = 0;
  bool writeOk = true;
  std::vector<std::string> list;
  std::vector<std::string> requests;

 private:
  void Record(const std::string& request) { requests.push_back(request); }
  int Next() {
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class Session : public tPublicEnv {
 public:
  Session() {
    handler.setProtocolImpl(&client, 0);
    serverName = "ENV";
  }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  IniClient client;
  tProtocolHandler handler;
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

// A server INI in a folder of its own, with a second INI file beside it and
// a third elsewhere.
class IniTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    setQBversion('O');
    bare = getQBIniName();
    std::strncpy(savedIni, IniName(), sizeof savedIni - 1);
    serverIni = server.path() + "/" + bare;
    std::strncpy(IniName(), serverIni.c_str(), 1023);
    Write(serverIni, "[GENERAL]\nA=1\n[ENV]\nColor=blue\nDepth=7\n[Other]\nColor=red\n");
    Write(server.path() + "/app.ini", "[Main]\nName=server folder\nCount=12\n");
    Write(elsewhere.path() + "/app.ini", "[Main]\nName=elsewhere\nCount=3\n");
  }
  void TearDown() override { std::strncpy(IniName(), savedIni, 1023); }

  testsupport::TempDir server, elsewhere;
  std::string bare, serverIni;
  char savedIni[1024] = {};
};

TEST_F(IniTest, ReadsPickTheFileOfTheLocation) {
  Session app;
  app.client.text = "from client";
  app.client.number = 44;
  const struct {
    const char* what;
    std::string file;
    int location;
    const char* text;  // GetProfStr's answer for [Main] Name
    int count;         // GetProfInt's answer for [Main] Count
  } cases[] = {
      {"another folder, decided from the name: the server INI's folder", elsewhere.path() + "/app.ini", -1,
       "server folder", 12},
      {"a bare name: the server INI's folder", "app.ini", -1, "server folder", 12},
      {"the server, as given", elsewhere.path() + "/app.ini", 1, "elsewhere", 3},
      {"expanded on the server", elsewhere.path() + "/app.ini", 0, "elsewhere", 3},
      {"a drive name: the client's file", "C:\\Cfg\\App.ini", -1, "from client", 44},
      {"the client, said explicitly", "app.ini", 2, "from client", 44},
      {"a missing file: the defaults", "none.ini", -1, "dflt", -5},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(app.GetProfStr("Main", "Name", "dflt", c.file.c_str(), 0, c.location).Str(), c.text) << c.what;
    EXPECT_EQ(app.GetProfInt("Main", "Count", -5, c.file.c_str(), 0, c.location), c.count) << c.what;
  }
  // The server INI itself, whatever the root path says.
  EXPECT_STREQ(app.GetSrvStr("Color", "none").Str(), "blue");
  EXPECT_STREQ(app.GetProfStr("Other", "Color", "", bare.c_str(), 0, -1).Str(), "red");
}

TEST_F(IniTest, ClientReadsSendTheNameAndGiveTheDefaultWhenNoAnswerComes) {
  Session app;
  app.client.text = "blue";
  testhooks::SetCaseSensitive(false);
  EXPECT_STREQ(app.GetProfStr("S", "K", "d", "C:\\Dir\\My.INI", 3, -1).Str(), "blue");
  testhooks::SetCaseSensitive(true);
  EXPECT_STREQ(app.GetRemoteProfStr("S", "K", "d", "C:\\Dir\\My.INI", 0).Str(), "blue");
  EXPECT_EQ(app.client.requests, (std::vector<std::string>{"GETPROFILESTR S K d [c:\\dir\\my.ini] 3",
                                                           "GETPROFILESTR S K d [C:\\Dir\\My.INI] 0"}));
  // No answer: the defaults.
  app.client.answers = {-1, -1, -1};
  EXPECT_STREQ(app.GetProfStr("S", "K", "d", "C:\\x.ini", 0, -1).Str(), "d");
  EXPECT_EQ(app.GetProfInt("S", "K", 9, "C:\\x.ini", 0, -1), 9);
  EXPECT_STREQ(app.GetRemoteProfStr("S", "K", "d", "", 0).Str(), "d");
  // No client behind the session.
  app.handler.setProtocolImpl(nullptr, 0);
  EXPECT_EQ(app.GetProfInt("S", "K", 4, "C:\\x.ini", 0, -1), 4);
  EXPECT_FALSE(app.WriteRemoteProfStr("S", "K", "v", "x.ini", false));
}

TEST_F(IniTest, OnePathIsOneCachedFileAndAWriteIsSeenByTheNextRead) {
  Session app;
  EXPECT_STREQ(app.GetProfStr("Main", "Name", "", "app.ini", 0, -1).Str(), "server folder");
  EXPECT_STREQ(app.GetProfStr("Main", "Name", "", (elsewhere.path() + "/APP.INI").c_str(), 0, -1).Str(),
               "server folder");
  EXPECT_EQ(app.iniCache.size(), 1u) << "one entry for the one resolved path";
  EXPECT_TRUE(app.WriteProfStr("Main", "Name", "written", "app.ini", true));
  EXPECT_STREQ(app.GetProfStr("Main", "Name", "", "app.ini", 0, -1).Str(), "written");
  EXPECT_EQ(app.GetProfInt("Main", "Count", 0, "app.ini", 0, -1), 12);
  EXPECT_EQ(app.iniCache.size(), 1u);
  EXPECT_NE(testsupport::ReadFile(server.path() + "/app.ini").find("Name=written"), std::string::npos);
  EXPECT_TRUE(app.WriteSrvStr("Color", "green", true));
  EXPECT_STREQ(app.GetSrvStr("Color", "").Str(), "green");
  // Another environment keeps its own cache and reads the file as it is now.
  Session other;
  EXPECT_STREQ(other.GetProfStr("Main", "Name", "", "app.ini", 0, -1).Str(), "written");
  EXPECT_TRUE(other.iniCache.size() == 1u);
  // The end of the environment frees the cached files.
  app.Done();
  for (const auto& entry : app.iniCache) EXPECT_EQ(entry.second, nullptr);
}

TEST_F(IniTest, WritesGoToTheClientOrTheServerFolder) {
  Session app;
  EXPECT_TRUE(app.WriteProfStr("S", "K", "v", "C:\\Temp\\Client.ini", true));
  app.client.writeOk = false;
  EXPECT_FALSE(app.WriteProfStr("S", "K", "v", "C:\\Temp\\Client.ini", false));
  app.client.answers = {-1};
  EXPECT_FALSE(app.WriteRemoteProfStr("S", "K", "v", "x.ini", true));
  EXPECT_EQ(app.client.requests, (std::vector<std::string>{"WRITEPROFILESTR S K=v [C:\\Temp\\Client.ini]",
                                                           "WRITEPROFILESTR S K=v [c:\\temp\\client.ini]",
                                                           "WRITEPROFILESTR S K=v [x.ini]"}));
  EXPECT_TRUE(app.WriteProfStr("New", "Key", "1", (elsewhere.path() + "/fresh.ini").c_str(), false));
  EXPECT_TRUE(testsupport::Exists(server.path() + "/fresh.ini"));
  EXPECT_FALSE(testsupport::Exists(elsewhere.path() + "/fresh.ini"));
}

TEST_F(IniTest, RefusalsOfTheWindowsIniAndOfClientDeletions) {
  Session app;
  const struct {
    const char* what;
    std::function<void()> call;
    const char* message;
    unsigned char quiet;
  } cases[] = {
      {"read text", [&] { app.GetProfStr("S", "K", "", "", 0, -1); },
       "GetProfStr: cannot handle win.ini under unix systems", 0},
      {"read number", [&] { app.GetProfInt("S", "K", 0, "", 0, -1); },
       "GetProfInt: cannot handle win.ini under unix systems", 0},
      {"delete a section of the Windows INI", [&] { app.DeleteSectionIni("S", "", true); },
       "DeleteSectionIni on Win.Ini not implemented", 1},
      {"delete a key of the Windows INI", [&] { app.DeleteKeyIni("S", "K", "", true); },
       "DeleteKeyIni on Win.Ini not implemented", 1},
      {"delete a client section", [&] { app.DeleteSectionIni("S", "C:\\a.ini", true); },
       "DeleteSectionIni on Remote not implemented", 1},
      {"delete a client key", [&] { app.DeleteKeyIni("S", "K", "C:\\a.ini", true); },
       "DeleteKeyIni on Remote not implemented", 1},
  };
  for (const auto& c : cases) {
    auto e = CatchAssert(c.call);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_EQ(Message(e), c.message) << c.what;
    EXPECT_EQ(e->quiet, c.quiet) << c.what;
  }
  testhooks::Clear();
  EXPECT_FALSE(app.WriteProfStr("S", "K", "v", "", true));
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"\nWrite to Win.ini in Unix is not supported."});
  EXPECT_TRUE(app.client.requests.empty());
}

TEST_F(IniTest, DeletionsRewriteTheFileAndTheCacheSeesThem) {
  Session app;
  EXPECT_TRUE(app.DeleteKeyIni("Main", "Name", "app.ini", true));
  EXPECT_STREQ(app.GetProfStr("Main", "Name", "gone", "app.ini", 0, -1).Str(), "gone");
  EXPECT_EQ(app.GetProfInt("Main", "Count", 0, "app.ini", 0, -1), 12);
  EXPECT_TRUE(app.DeleteSectionIni("Main", "app.ini", true));
  EXPECT_EQ(app.GetProfInt("Main", "Count", -1, "app.ini", 0, -1), -1);
  EXPECT_EQ(testsupport::ReadFile(server.path() + "/app.ini").find("Count"), std::string::npos);
}

std::vector<std::string> Texts(tVarList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]->get_tString().Str());
  return out;
}

TEST_F(IniTest, SectionAndKeyListsComeBackUpperCased) {
  Session app;
  tVarList sections;
  tString lowered = bare.c_str();
  lowered.Lower();
  app.GetIniSessions(lowered.Str(), &sections, -1);
  EXPECT_EQ(Texts(sections), (std::vector<std::string>{"GENERAL", "ENV", "OTHER"}));

  tVarList keys;
  app.GetIniKeys(bare.c_str(), "env", &keys, -1);
  app.GetIniKeys(bare.c_str(), "Missing", &keys, -1);
  EXPECT_EQ(Texts(keys), (std::vector<std::string>{"COLOR", "DEPTH"}));

  // The client's file when the location says so, or when the name decides
  // it on location 0.
  tVarList remote;
  app.client.list = {"First", "second"};
  app.GetIniSessions("Client.ini", &remote, 2);
  app.GetIniSessions("C:\\Client.ini", &remote, 0);
  EXPECT_EQ(Texts(remote), (std::vector<std::string>{"FIRST", "SECOND", "FIRST", "SECOND"}));
}

TEST_F(IniTest, ClientQueriesWithoutAnAnswerAreErrors) {
  Session app;
  app.client.text = "client.ini";
  EXPECT_STREQ(app.GetRemoteIniName().Str(), "client.ini");
  EXPECT_STREQ(app.GetRemoteTcpActiveConn().Str(), "client.ini");
  tVarList list;
  const std::function<void()> calls[] = {
      [&] { app.GetRemoteIniName(); },
      [&] { app.GetRemoteTcpActiveConn(); },
      [&] { app.GetIniSessions("a.ini", &list, 2); },
  };
  for (const auto& call : calls) {
    app.client.answers = {-1};
    EXPECT_EQ(Message(CatchAssert(call)),
              "Error to comunicate with Remote / invalid SendMsg return tMsgManager::SendMsg");
  }
  EXPECT_EQ(list.Count(), 0);
}

TEST(IniPathTest, AFileIsPlacedInTheServerIniFolder) {
  char saved[1024] = {};
  std::strncpy(saved, IniName(), sizeof saved - 1);
  std::strncpy(IniName(), "/srv/conf/server.ini", 1023);
  const struct {
    const char* file;
    bool lower;
    const char* path;
  } cases[] = {
      {"/other/place/App.INI", false, "/srv/conf/App.INI"},
      {"/other/place/App.INI", true, "/srv/conf/app.ini"},
      {"plain", false, "/srv/conf/plain"},
      {"c:\\win\\Sys.ini", false, "/srv/conf/Sys.ini"},
  };
  for (const auto& c : cases) {
    tString path;
    tPublicEnv::ExpandPathIni(c.file, c.lower, path);
    EXPECT_STREQ(path.Str(), c.path) << c.file;
  }
  std::strncpy(IniName(), saved, 1023);
}

}  // namespace
