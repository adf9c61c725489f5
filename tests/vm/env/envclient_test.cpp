// The environment's services on the thin client's machine, joined
// environments, thread-type names, the proxy decision and the server's
// addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib_base/memstream.h"
#include "object_fixtures.h"
#include "quiet_client.h"
#include "test_hooks.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/values/varlist.h"

namespace {

std::string Hex(const char* bytes, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += std::to_string(static_cast<unsigned char>(bytes[i])) + ".";
  return out;
}

// A thin client that records its requests; each answers the next scripted
// code (0 once the script runs out).
class ClientFake : public QuietClient {
 public:
  int SVEK_EXECINDLLOPEN(const char* name, int& handle, unsigned short) override {
    Record(std::string("OPEN ") + name);
    handle = 7;
    return Next();
  }
  int SVEK_EXECINDLLRUN(int handle, const char* function, const char* text, tString& out, unsigned short) override {
    Record("RUN " + std::to_string(handle) + " " + function + " " + std::to_string(std::strlen(text)));
    out = reply.c_str();
    return Next();
  }
  int SVEK_EXECINDLLRUN2(int handle, const char* function, const char* bytes, int length, tBinaryBuffer& out,
                         int& result, unsigned short) override {
    return RunBytes("RUN2", handle, function, bytes, length, out, result);
  }
  int SVEK_EXECINDLLRUN3(int handle, const char* function, const char* bytes, int length, tBinaryBuffer& out,
                         int& result, unsigned short) override {
    return RunBytes("RUN3", handle, function, bytes, length, out, result);
  }
  int SVEK_EXECINDLLCLOSE(int handle, unsigned short) override {
    Record("CLOSE " + std::to_string(handle));
    return Next();
  }
  int SVEK_GETTEMPPATH(tString& out, unsigned short) override {
    Record("TEMPPATH");
    out = "/client/tmp";
    return Next();
  }
  int SVEK_GETFONTLIST(tStringList& out, unsigned short) override {
    Record("FONTS");
    out.AddString("Sans");
    return Next();
  }
  int SVEK_EXECINCLIENT(int operation, tAutoArray<tBinaryBuffer>& arguments, tStringList& out,
                        unsigned short) override {
    std::string line = "EXEC " + std::to_string(operation);
    for (int i = 0; i < arguments.Count(); ++i) line += " " + std::to_string(arguments[i]->Len());
    Record(line);
    for (const std::string& text : texts) out.AddString(text.c_str());
    return Next();
  }
  int SVEK_SENDBMPBUFFER(const char* name, unsigned mark, const char* bytes, int length, unsigned short) override {
    Record(std::string("BMP ") + name + " " + std::to_string(mark) + " " + Hex(bytes, length));
    return Next();
  }
  int SVEK_RUNINSESSION(const char* session, const char* command, tStringList& out, unsigned short) override {
    Record(std::string("SESSION ") + session + " " + command);
    for (const std::string& text : texts) out.AddString(text.c_str());
    return Next();
  }
  int SVEK_RUNINSESSION_WITHOUT_RETURN(const char* session, const char* command, unsigned short) override {
    Record(std::string("SESSION-NO-RETURN ") + session + " " + command);
    return Next();
  }
  int SVEK_KILLSESSION(const char* session, unsigned short) override {
    Record(std::string("KILL ") + session);
    return Next();
  }

  std::deque<int> answers;
  std::string reply;          // the text or bytes a library call answers
  std::vector<std::string> texts;  // the texts an operation answers
  std::vector<std::string> requests;

 private:
  int RunBytes(const char* name, int handle, const char* function, const char*, int length, tBinaryBuffer& out,
               int& result) {
    Record(std::string(name) + " " + std::to_string(handle) + " " + function + " " + std::to_string(length));
    out.SetLen(static_cast<int>(reply.size()));
    if (!reply.empty()) std::memcpy(out.Data(), reply.data(), reply.size());
    result = 42;
    return Next();
  }
  void Record(const std::string& request) { requests.push_back(request); }
  int Next() {
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Repositories that know a few resources by name.
class ResourceRpo : public tManagerRpo {
 public:
  struct Resource {
    std::string bytes;
    int checksum;
  };
  bool GetApoInfo(const char* name, long double*, eBuildType*, eBinaryType*, int*, int* second, int* size,
                  eRpoType* kind) override {
    auto found = resources.find(name);
    if (found == resources.end()) return false;
    *second = found->second.checksum;
    *size = static_cast<int>(found->second.bytes.size());
    *kind = eRpoCustom;
    return true;
  }
  bool ReadApo(const char* name, int size, void* bytes, eRpoType kind) override {
    if (kind != eRpoCustom) return false;
    std::memcpy(bytes, resources[name].bytes.data(), static_cast<size_t>(size));
    return true;
  }
  eRpoType CurrentCompilingType() override { return eRpoNone; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
  std::map<std::string, Resource> resources;
};

class Session : public tPublicEnv {
 public:
  explicit Session(bool* destroyed_ = nullptr) : destroyed(destroyed_) { handler.setProtocolImpl(&client, 0); }
  ~Session() override {
    if (destroyed) *destroyed = true;
  }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  int remoteType() override { return kind; }
  unsigned char nPlugin() override { return plugin; }
  unsigned char isMacOs() override { return mac; }
  ClientFake client;
  tProtocolHandler handler;
  int kind = -1;
  unsigned char plugin = 0, mac = 0;
  bool* destroyed;
};

std::string Message(const std::unique_ptr<tAssertException>& e) { return e && e->message ? e->message : ""; }

const char kRemoteFailure[] = "Error to comunicate with Remote / invalid SendMsg return tMsgManager::SendMsg";

// ---- Libraries on the client's machine ---------------------------------------------

TEST(ClientLibraryTest, RefusalsOfHandlesSizesAndLostAnswers) {
  Session app;
  tInstrVar variable;
  tString out;
  const std::string text255(255, 'x'), text256(256, 'x');
  const tString fits(std::string(512000, 'b').c_str()), tooBig(std::string(512001, 'b').c_str());
  const struct {
    const char* what;
    std::function<void()> call;
    int failedAnswers;  // scripted -1 answers before the call
    const char* message;  // "" when the call goes through
  } cases[] = {
      {"run, negative handle", [&] { app.ExecInDllRun(-1, "f", "", out); }, 0,
       "ExecInDllRun(): Invalid handle value passed."},
      {"run2, negative handle", [&] { app.ExecInDllRun2(-2, "f", tString(""), variable); }, 0,
       "ExecInDllRun2(): Invalid handle value passed."},
      {"run3, negative handle", [&] { app.ExecInDllRun3(-1, "f", tString(""), variable); }, 0,
       "ExecInDllRun3(): Invalid handle value passed."},
      {"close, negative handle", [&] { app.ExecInDllClose(-1); }, 0,
       "ExecInDllClose(): Invalid handle value passed."},
      {"run, 255 characters", [&] { app.ExecInDllRun(1, "f", text255.c_str(), out); }, 0, ""},
      {"run, 256 characters", [&] { app.ExecInDllRun(1, "f", text256.c_str(), out); }, 0,
       "ExecInDllRun - The Buffer cannot be bigger than 255 bytes"},
      {"run2, 512,000 bytes", [&] { app.ExecInDllRun2(1, "f", fits, variable); }, 0, ""},
      {"run2, one byte more", [&] { app.ExecInDllRun2(1, "f", tooBig, variable); }, 0,
       "ExecInDllRun2 - The Buffer cannot be bigger than 500kb"},
      {"run3, 512,000 bytes", [&] { app.ExecInDllRun3(1, "f", fits, variable); }, 0, ""},
      {"run3, one byte more", [&] { app.ExecInDllRun3(1, "f", tooBig, variable); }, 0,
       "ExecInDllRun3 - The Buffer cannot be bigger than 500kb"},
      {"run2, no answer", [&] { app.ExecInDllRun2(1, "f", tString("a"), variable); }, 1, kRemoteFailure},
      {"run3, no answer", [&] { app.ExecInDllRun3(1, "f", tString("a"), variable); }, 1, kRemoteFailure},
      {"temporary folder, no answer", [&] { app.GetTempDir(true); }, 1, kRemoteFailure},
      {"fonts, no answer", [&] {
         tStringList fonts;
         app.GetFontList(fonts);
       }, 1, kRemoteFailure},
  };
  for (const auto& c : cases) {
    app.client.requests.clear();
    app.client.answers.assign(static_cast<size_t>(c.failedAnswers), -1);
    EXPECT_EQ(Message(CatchAssert(c.call)), c.message) << c.what;
    // A refused call sends nothing; a call that goes through sends one request.
    EXPECT_EQ(app.client.requests.size(), *c.message && !c.failedAnswers ? 0u : 1u) << c.what;
  }
}

TEST(ClientLibraryTest, AnswersAndTheVariablesTheyFill) {
  Session app;
  EXPECT_EQ(app.ExecInDllOpen("lib.dll"), 7);
  app.client.answers = {-1};
  EXPECT_EQ(app.ExecInDllOpen("lib.dll"), -1);
  EXPECT_EQ(app.ExecInDllClose(7), 0);
  app.client.answers = {-1};
  EXPECT_EQ(app.ExecInDllClose(7), -1);

  app.client.reply = "answer";
  tString out("old");
  app.ExecInDllRun(7, "f", "in", out);
  EXPECT_STREQ(out.Str(), "answer");
  app.client.answers = {-1};
  app.ExecInDllRun(7, "f", "in", out);
  EXPECT_EQ(out.Len(), 0) << "a lost answer leaves an empty text";

  const struct {
    const char* what;
    std::string sent, reply;
    std::string expected;  // the variable's text, NULs included
  } run2[] = {
      {"a shorter reply is padded to the sent length", "0123456789", "abcd", std::string("abcd\0\0\0\0\0\0", 10)},
      {"a longer reply is cut", "0123", "abcdefgh", "abcd"},
      {"the reply ends at its first NUL", "012345", std::string("ab\0cd", 5), std::string("ab\0\0\0\0", 6)},
      {"nothing sent: the reply's length", "", std::string("xy\0z", 4), std::string("xy\0\0", 4)},
  };
  for (const auto& c : run2) {
    app.client.reply = c.reply;
    tInstrVar variable;
    EXPECT_EQ(app.ExecInDllRun2(7, "f", tString(c.sent.c_str()), variable), 42) << c.what;
    const tString text = variable.get_tString();
    EXPECT_EQ(std::string(text.Str(), static_cast<size_t>(text.Len())), c.expected) << c.what;
  }
  app.client.reply = std::string("r\0s", 3);
  tInstrVar variable;
  EXPECT_EQ(app.ExecInDllRun3(7, "f", tString("0123456789"), variable), 42);
  const tString text = variable.get_tString();
  EXPECT_EQ(std::string(text.Str(), static_cast<size_t>(text.Len())), std::string("r\0s", 3));
}

TEST(ClientLibraryTest, TheClientTemporaryFolderIsAskedOnce) {
  Session app;
  EXPECT_STREQ(app.GetTempDir(true).Str(), "/client/tmp");
  EXPECT_STREQ(app.GetTempDir(true).Str(), "/client/tmp");
  EXPECT_EQ(app.client.requests, std::vector<std::string>{"TEMPPATH"});
  EXPECT_GT(app.GetTempDir(false).Len(), 0) << "the server's own";
  tStringList fonts;
  EXPECT_EQ(app.GetFontList(fonts), 0);
  EXPECT_STREQ(fonts.GetString(0), "Sans");
}

// ---- Client operations and other sessions -------------------------------------------

TEST(ClientOperationTest, HeldBackOperationsAreNeverSent) {
  Session app;
  tStringList arguments, results;
  arguments.AddString("abc");
  arguments.AddString("");
  app.client.texts = {"one", "two"};
  for (int operation : {502, 503, 504, 505}) EXPECT_EQ(app.ExecInClient(operation, arguments, &results), 0);
  EXPECT_TRUE(app.client.requests.empty());
  EXPECT_EQ(app.ExecInClient(501, arguments, &results), 0);
  EXPECT_EQ(app.ExecInClient(506, arguments, nullptr), 0);
  EXPECT_EQ(app.client.requests, (std::vector<std::string>{"EXEC 501 3 0", "EXEC 506 3 0"}));
  ASSERT_EQ(results.GetCount(), 2);
  EXPECT_STREQ(results.GetString(1), "two");
  app.client.answers = {-1};
  EXPECT_EQ(app.ExecInClient(501, arguments, &results), 0);
  EXPECT_EQ(results.GetCount(), 2) << "a lost answer leaves the results alone";
}

TEST(ClientOperationTest, SessionCommandsAndKills) {
  Session app;
  app.client.texts = {"a", "b"};
  tInstrVar session(tString("S1")), result(tString("untouched"));
  tInstrVar close(tString("app mdiclose now")), delTab(tString("AppDelTab")), query(tString("list"));
  app.RunInSession(session, close, result);
  app.RunInSession(session, delTab, result);
  EXPECT_STREQ(result.get_tString().Str(), "untouched");
  app.RunInSession(session, query, result);
  ASSERT_NE(result.get_tVarList(), nullptr);
  ASSERT_EQ(result.get_tVarList()->Count(), 2);
  EXPECT_STREQ((*result.get_tVarList())[1]->get_tString().Str(), "b");
  EXPECT_EQ(app.KillSession(session), 0);
  EXPECT_EQ(app.client.requests,
            (std::vector<std::string>{"SESSION-NO-RETURN S1 APP MDICLOSE NOW", "SESSION-NO-RETURN S1 APPDELTAB",
                                      "SESSION S1 LIST", "KILL S1"}));
  tInstrVar kept(tString("kept"));
  app.client.answers = {-1};
  app.RunInSession(session, query, kept);
  EXPECT_STREQ(kept.get_tString().Str(), "kept");

  tStringList& open = app.getGlobalMDISessionsList();
  for (const char* name : {"a", "B", "b", "b"}) open.AddString(name);
  app.removeMDISession("b");
  app.removeMDISession("zz");
  ASSERT_EQ(open.GetCount(), 3);
  EXPECT_STREQ(open.GetString(1), "B");
  EXPECT_STREQ(open.GetString(2), "b");
}

// ---- Repository images ----------------------------------------------------------------

TEST(ClientImageTest, EachResourceIsSentOnceLowerCased) {
  Session app;
  auto* rpo = new ResourceRpo;
  rpo->resources["logo.png"] = {std::string("\x01\x00\x02", 3), 1234};
  rpo->resources["icon.bmp"] = {"I", 55};
  rpo->resources["pad.png"] = {"P", 66};
  app.rpoManager = rpo;
  app.sendImagesOnCSS("x{background:url(rpo:Logo.PNG)}");
  app.sendImagesOnCSS("y{background:url( rpo:logo.png )} z{b:url(rpo:missing.png)}");
  app.sendImagesToPaintPanel("rpo:Pad.png;rpo:ICON.bmp");
  app.sendImagesOnCSS("");
  app.sendImagesOnCSS("no resources here");
  EXPECT_EQ(app.client.requests, (std::vector<std::string>{"BMP logo.png 9000 1.0.2.", "BMP pad.png 9000 80.",
                                                           "BMP icon.bmp 9000 73."}));
  app.client.requests.clear();
  rpo->resources["mark.png"] = {"M", 77};
  const struct {
    const char* name;
    bool fixed;
    int answer;
  } cases[] = {{"logo.png", false, 1}, {"missing.png", false, 0}, {"mark.png", false, 2}, {"mark.png", true, 1}};
  for (const auto& c : cases) EXPECT_EQ(app.sendImageToRemote(c.name, c.fixed), c.answer) << c.name;
  EXPECT_EQ(app.client.requests, std::vector<std::string>{"BMP mark.png 77 77."}) << "the repository's checksum";
  EXPECT_EQ(app.getResourcesInRemote().GetCount(), 4);
}

// ---- Joined environments ----------------------------------------------------------------

TEST(JoinTest, TheOwnersEndEndsTheJoinedEnvironment) {
  bool joinedGone = false;
  Session owner;
  auto* joined = new Session(&joinedGone);
  tInstrVar format(tString("dd.mm.yyyy"));
  owner.setDateFormat(format, false);
  owner.setLogProfile(1);
  joined->join(&owner);
  EXPECT_EQ(joined->joinedEnv, &owner);
  EXPECT_EQ(owner.joinedEnv, joined);
  EXPECT_EQ(joined->handler.getProtocolImpl(), &owner.client) << "the owner's session";
  EXPECT_EQ(joined->callStack, owner.callStack) << "one stack of calls for both";
  EXPECT_FALSE(joined->ownsCallStack);
  EXPECT_STREQ(joined->DateFormat(), "dd.mm.yyyy");
  EXPECT_TRUE(joined->getLogProfile());
  EXPECT_TRUE(owner.Done());
  EXPECT_TRUE(joinedGone);
  EXPECT_EQ(owner.joinedEnv, nullptr);
}

TEST(JoinTest, LinksThatDisagreeLeaveTheOtherEnvironmentAlone) {
  testhooks::Clear();
  bool gone = false;
  Session owner, third;
  auto* joined = new Session(&gone);
  joined->join(&third);
  owner.joinedEnv = joined;  // points at an environment joined elsewhere
  EXPECT_TRUE(owner.Done());
  EXPECT_FALSE(gone);
  EXPECT_EQ(owner.joinedEnv, nullptr);
  EXPECT_NE(testhooks::AllLogText().find("Block 11"), std::string::npos);
  EXPECT_EQ(joined->joinedEnv, &third) << "its own links untouched";
  auto e = CatchAssert([&] { joined->leave(&owner); });
  EXPECT_EQ(Message(e), "Invalid Interop Environment.");
  tCallStack* shared = third.callStack;
  EXPECT_EQ(joined->callStack, shared);
  joined->leave(&third);
  EXPECT_EQ(third.joinedEnv, nullptr);
  EXPECT_EQ(third.callStack, shared) << "the stack stays the owner's";
  EXPECT_NE(joined->callStack, shared);
  delete joined;
  EXPECT_TRUE(gone);
}

// ---- Components addressed by client messages -------------------------------------------

// A form that knows its components by id; a component is a form without any.
class FormObject : public BoxObject {
 public:
  FormObject(BoxClass* cls, tLocalEnv* frame, unsigned short id_) : BoxObject(cls, frame, 0), id(id_) {}
  tClassInstance* FindID(unsigned short wanted) override {
    for (FormObject* child : children)
      if (child->id == wanted) return child;
    return nullptr;
  }
  unsigned short id;
  std::vector<FormObject*> children;
};

TEST(ProtocolComponentTest, TheSessionThenTheCurrentFormThenTheOthers) {
  Session app;
  BoxClass cls;
  EXPECT_EQ(app.FindProtocolComponent(1), &app.handler) << "id 1 is the session";
  EXPECT_EQ(app.FindProtocolComponent(7), nullptr) << "no form";

  auto* first = new FormObject(&cls, &app.baseFrame, 10);
  auto* second = new FormObject(&cls, &app.baseFrame, 20);
  auto* button = new FormObject(&cls, &app.baseFrame, 11);
  auto* grid = new FormObject(&cls, &app.baseFrame, 21);
  tInstrVar holders[4];
  holders[0].assignObj(first);
  holders[1].assignObj(second);
  holders[2].assignObj(button);
  holders[3].assignObj(grid);
  first->children.push_back(button);
  second->children.push_back(grid);
  app.AddForm(first);
  app.AddForm(second);  // current

  grid->setProtocolImpl(nullptr, 0);
  EXPECT_EQ(app.FindProtocolComponent(21), grid) << "in the current form";
  EXPECT_EQ(grid->getProtocolImpl(), &app.client) << "a component without a session takes the environment's";
  EXPECT_EQ(app.FindProtocolComponent(11), button) << "in another form";
  EXPECT_EQ(app.FindProtocolComponent(99), second) << "nobody has it: the current form";

  ClientFake own;
  button->setProtocolImpl(&own, 0);
  EXPECT_EQ(app.FindProtocolComponent(11), button);
  EXPECT_EQ(button->getProtocolImpl(), &own) << "an implementation of its own stays";
  app.RemoveForm(second);
  app.RemoveForm(first);
}

TEST(OwningEnvironmentTest, AnEnvironmentOwnsItselfUntilItJoinsAnother) {
  Session owner, joined;
  EXPECT_EQ(owner.owningEnv, &owner);
  joined.join(&owner);
  EXPECT_EQ(joined.owningEnv, &owner);
  joined.leave(&owner);
}

// ---- Names, proxies and addresses -------------------------------------------------------------

TEST(ThreadTypeNameTest, OneTable) {
  Session app;
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "Thread"},          {1, "WThread"},
               {2, "Unknown Thread"},  {4, "JobThread"},
               {13, "HttpThread"},     {21, "eHttpsServer"},
               {38, "VtJobApp"},       {39, "Unknown Thread"},
               {99, "Unknown Thread"}, {100, "Velloc Delphi"},
               {101, "Velloc QT Windows"}, {102, "Velloc QT Linux"},
               {103, "Unknown Thread"}, {104, "Telnet 4GL"},
               {105, "Velloc HTML"},   {106, "Unknown Thread"},
               {107, "Mobile WinPPC"}, {115, "Unknown Thread"},
               {116, "Velloc QT ActiveX"}, {117, "Unknown Thread"},
               {-1, "Unknown Thread"}, {3, "Unknown Thread"}};
  for (const auto& c : cases) EXPECT_STREQ(app.translateRmtType(c.code).Str(), c.name) << c.code;
  const struct {
    int kind;
    unsigned char plugin, mac;
    const char* name;
  } session[] = {{5, 0, 0, "Velloc HTML"},   {2, 0, 0, "Velloc QT Linux"}, {2, 0, 1, "Velloc QT MacOS"},
                 {1, 1, 0, "Velloc QT ActiveX"}, {-97, 0, 0, "Unknown Thread"}, {3, 0, 0, "Unknown Thread"}};
  for (const auto& c : session) {
    app.kind = c.kind;
    app.plugin = c.plugin;
    app.mac = c.mac;
    EXPECT_STREQ(app.translateRmtType(3).Str(), c.name) << c.kind;
  }
}

TEST(ProxyTest, HostsOfUrls) {
  const struct {
    const char* text;
    const char* host;
  } cases[] = {
      {"http://example.com/path", "example.com"},
      {"https://example.com:8443/x", "example.com"},
      {"http://user@host.org:81/", "host.org"},
      {"http://a:pw@b/", "b"},
      {"http://u@x:p@w@c.net:9/", "c.net"},
      {"plain.host", "plain.host"},
      {"host:80", "host"},
      {"*.corp.local", "*.corp.local"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(tPublicEnv::getHost(c.text).Str(), c.host) << c.text;
}

TEST(ProxyTest, TheNoProxyListDecides) {
  Session app;
  const struct {
    unsigned char enabled;
    const char* list;
    const char* url;
    bool proxy;
  } cases[] = {
      {0, "", "http://any.com/", false},
      {1, "", "http://any.com/", true},
      {1, "*.corp.local,intranet", "http://www.CORP.local/a", false},
      {1, "*.corp.local,intranet", "https://intranet:8080/", false},
      {1, "*.corp.local,intranet", "http://corp.local.evil.com/", true},
      {1, "http://files.?.org:21/", "ftp://files.a.org/", false},
      {1, ",,,", "http://x/", true},
  };
  for (const auto& c : cases) {
    app.setPublicProxyEnabled(c.enabled);
    app.setProxyNoProxyFor(c.list);
    EXPECT_EQ(app.UseProxy(c.url), c.proxy) << c.list << " " << c.url;
  }
}

TEST(ServerAddressTest, EachAddressIsFourStreamItems) {
  Session app;
  TMemoryStream stream;
  const int count = app.GetServerIP2(stream);
  if (count < 0) GTEST_SKIP() << "the host name does not resolve here";
  ASSERT_GT(count, 0);
  stream.Position(0);
  for (int i = 0; i < count; ++i) {
    EXPECT_STREQ(stream.ReadVEKString(-1, true).Str(), "IPv4") << "IPv4 only";
    EXPECT_EQ(stream.ReadVEKHandleT(-1, true), 1u) << "stream sockets";
    stream.ReadVEKHandleT(-1, true);
    const tString address = stream.ReadVEKString(-1, true);
    EXPECT_GT(address.Len(), 6);
    EXPECT_LT(address.Len(), 16);
  }
  const unsigned end = stream.Position();
  EXPECT_EQ(stream.Position(1u << 30), end) << "nothing after the last address";
}

}  // namespace
