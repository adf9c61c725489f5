// The tFtpClient language class over a recording client: properties,
// methods, argument defaults, local paths under ROOTPATH and the directory
// rows. No FTP protocol runs here.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "test_hooks.h"
#include "tests/support/temp_dir.h"
#include "vm/objects/classinst.h"
#include "vm/objects/ftpclass.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

namespace {

std::string Shown(const char* text) { return text ? std::string("'") + text + "'" : "null"; }

// Records every client call as "Name(args)" and answers `code`.
class RecordingClient : public tFtpClientAbs {
 public:
  ~RecordingClient() override {
    if (destroyed) *destroyed = true;
  }
  int Log(const std::string& call) {
    calls.push_back(call);
    return code;
  }
  int FTPConnect(const char* h, const char* u, const char* p, const char* a) override {
    return Log("FTPConnect(" + Shown(h) + "," + Shown(u) + "," + Shown(p) + "," + Shown(a) + ")");
  }
  int Close() override { return Log("Close()"); }
  int ReceiveFile(const char* r, const char* l) override {
    // A transfer asks after its blocks whether to go on.
    statusAnswer = transferStatus->ReceiveFileStatus(1);
    return Log("ReceiveFile(" + Shown(r) + "," + Shown(l) + ")");
  }
  int ResumeReceiveFile(const char* r, const char* l) override {
    return Log("ResumeReceiveFile(" + Shown(r) + "," + Shown(l) + ")");
  }
  int SendFile(const char* l, const char* r) override {
    statusAnswer = transferStatus->SendFileStatus(1);
    return Log("SendFile(" + Shown(l) + "," + Shown(r) + ")");
  }
  int RenameFile(const char* f, const char* t) override { return Log("RenameFile(" + Shown(f) + "," + Shown(t) + ")"); }
  int DeleteFile(const char* n) override { return Log("DeleteFile(" + Shown(n) + ")"); }
  int GetCurDir(char* buffer, int size) override {
    snprintf(buffer, static_cast<size_t>(size), "%s", curDir.c_str());
    return Log("GetCurDir(" + std::to_string(size) + ")");
  }
  int ChDir(const char* n) override { return Log("ChDir(" + Shown(n) + ")"); }
  int CdUp() override { return Log("CdUp()"); }
  int MkDir(const char* n) override { return Log("MkDir(" + Shown(n) + ")"); }
  int RmDir(const char* n) override { return Log("RmDir(" + Shown(n) + ")"); }
  int NoOp() override { return Log("NoOp()"); }
  int GetDirInfo() override {
    calls.push_back("GetDirInfo()");
    return listCode;
  }
  int GetDirInfoCount() override { return static_cast<int>(entries.size()); }
  int GetDirEntry(int n, char* buffer, int size) override {
    snprintf(buffer, static_cast<size_t>(size), "entry %d", n);
    return Log("GetDirEntry(" + std::to_string(n) + "," + std::to_string(size) + ")");
  }
  int GetDirEntry(int n, VEK_DIRINFOTag* entry) override {
    if (n < 0 || n >= static_cast<int>(entries.size())) return 39;
    *entry = entries[static_cast<size_t>(n)];
    return 0;
  }
  int GetHelp(const char* t) override { return Log("GetHelp(" + Shown(t) + ")"); }
  int Quote(const char* t) override { return Log("Quote(" + Shown(t) + ")"); }
  int GetMultiLineResponseLineCount() override { return static_cast<int>(lines.size()); }
  const char* GetMultiLineResponse(int n) override {
    return n >= 0 && n < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(n)].c_str() : nullptr;
  }
  const char* GetLastResponse() override { return "226 Transfer complete"; }
  void GetLastError(tString& text) override { text = "last failure"; }
  int GetTransferType() override { return numbers[0]; }
  int SetTransferType(int v) override {
    numbers[0] = v;
    return Log("SetTransferType(" + std::to_string(v) + ")");
  }
  int GetTransferMode() override { return numbers[1]; }
  void SetTransferMode(int v) override { numbers[1] = v; }
  int GetConnectTimeout() override { return numbers[2]; }
  void SetConnectTimeout(int v) override { numbers[2] = v; }
  int GetTransferStructure() override { return numbers[3]; }
  void SetTransferStructure(int v) override { numbers[3] = v; }
  bool GetFireWallMode() override { return fireWall; }
  void SetFireWallMode(bool on) override { fireWall = on; }
  int GetDataPort() override { return numbers[5]; }
  void SetDataPort(int v) override { numbers[5] = v; }
  int GetControlPort() override { return numbers[6]; }
  void SetControlPort(int v) override {
    numbers[6] = v;
    Log("SetControlPort(" + std::to_string(v) + ")");
  }
  bool GetUseIPConnection() override { return useIP; }
  void SetUseIPConnection(bool on) override { useIP = on; }
  bool IsAborted() override { return aborted; }

  std::vector<std::string> calls;
  std::vector<VEK_DIRINFOTag> entries;
  std::vector<std::string> lines;
  std::string curDir = "/pub/incoming";
  int numbers[7] = {0, 0, 0, 0, 0, 0, 21};
  bool fireWall = false, useIP = false, aborted = false;
  int code = 0, listCode = 0, statusAnswer = -1;
  bool* destroyed = nullptr;
};

RecordingClient* made = nullptr;
tFtpClientAbs* MakeRecordingClient() { return made = new RecordingClient(); }

// An application whose INI file gives the section "ENV" a ROOTPATH.
class RootedApp : public tPublicEnv {
 public:
  RootedApp() { serverName = "ENV"; }
  void Root(const std::string& root, const std::string& extraLines = "") {
    const std::string path = folder.path() + "/srv.ini";
    std::ofstream(path) << "[ENV]\nROOTPATH=" << root << "\n" << extraLines;
    OpenIni(path.c_str(), "ENV");
  }
  testsupport::TempDir folder;
};

class FtpClassTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    glbFtpClientFactory = MakeRecordingClient;
    cls = app.baseFrame.cls("TFTPCLIENT", 1);
    ASSERT_NE(cls, nullptr);
    cls->MethodCall(&app.baseFrame, nullptr, tFtpClientClass::mNew, nullptr, &holder);
    object = holder.currentLetter() == 'O' ? dynamic_cast<tFtpClientClass*>(holder.get_tClassInstance()) : nullptr;
    ASSERT_NE(object, nullptr);
    client = made;
    ASSERT_EQ(&object->Client(), client);
  }
  void TearDown() override {
    holder.setNil();
    glbFtpClientFactory = nullptr;
    HookedTest::TearDown();
  }

  // Arguments: numbers, texts, logicals ('T'/'F' strings) or undefined
  // (nullptr); passedCount is their number.
  struct Value {
    enum { kNone, kNumber, kText, kLogical } kind;
    double number = 0;
    std::string text;
    bool logical = false;
  };
  static Value N(double n) { return {Value::kNumber, n, "", false}; }
  static Value C(const std::string& t) { return {Value::kText, 0, t, false}; }
  static Value L(bool on) { return {Value::kLogical, 0, "", on}; }
  static Value U() { return {Value::kNone, 0, "", false}; }
  static void Put(tInstrVar& target, const Value& v) {
    if (v.kind == Value::kNumber) target = v.number;
    if (v.kind == Value::kText) target = tString(v.text.c_str());
    if (v.kind == Value::kLogical) target = static_cast<unsigned char>(v.logical ? 1 : 0);
  }
  void Call(int method, const std::vector<Value>& values, tInstrVar& result) {
    args = std::make_unique<tStatList>();
    for (const Value& v : values) {
      auto* node = new tInstrVar();
      Put(*node, v);
      args->Add(node);
    }
    args->passedCount = static_cast<int>(values.size());
    cls->MethodCall(&app.baseFrame, object, method, args.get(), &result);
  }
  double Code(int method, const std::vector<Value>& values = {}) {
    tInstrVar result;
    Call(method, values, result);
    return result.currentLetter() == 'N' ? result.get_vekdouble() : -999;
  }
  std::string ArgText(int i) {
    tInstrVar* v = (*args)[i];
    return v->currentLetter() == 'C' ? v->get_tString().Str() : "?";
  }
  static std::string Text(tInstrVar& v) { return v.currentLetter() == 'C' ? v.get_tString().Str() : "?"; }
  std::string LastCall() { return client->calls.empty() ? "" : client->calls.back(); }

  RootedApp app;
  tClassInterface* cls = nullptr;
  tInstrVar holder;
  tFtpClientClass* object = nullptr;
  RecordingClient* client = nullptr;
  std::unique_ptr<tStatList> args;
};

TEST_F(FtpClassTest, DeclarationNumbersPropertiesAndMethods) {
  EXPECT_NE(dynamic_cast<tFtpClientClassInt*>(cls), nullptr);
  EXPECT_STREQ(cls->className.Str(), "TFTPCLIENT");
  EXPECT_STREQ(cls->parentName.Str(), "TCLASSINSTANCE");
  const char* const properties[] = {"NTRANSFERTYPE", "NTRANSFERMODE", "NCONNECTTIMEOUT", "NTRANSFERSTRUCT",
                                    "BFIREWALLMODE", "NDATAPORT",     "NCONTROLPORT",    "NDIRINFO",
                                    "NDIRINFOCOUNT", nullptr,         "CERRORSTRING",    "BUSESIPCONNECTION"};
  ASSERT_EQ(cls->members.Count(), 11);
  for (int i = 0; i < cls->members.Count(); ++i) {
    const int index = cls->members[i]->index;
    ASSERT_TRUE(index >= 0 && index <= 11 && index != 9);
    EXPECT_STREQ(cls->members[i]->name.Str(), properties[index]);
  }
  const char* const methods[][2] = {
      {"New", ""},          {"GetLastResponse", ""},   {"FTPConnect", "CRNOCOCOCO"}, {"Close", ""},
      {"ReceiveFile", "CRCR"}, {"ResumeReceiveFile", "CRCR"}, {"SendFile", "CRCR"}, {"RenameFile", "CRCR"},
      {"DeleteFile", "CR"}, {"GetCurDir", "*R"},      {"ChDir", "CR"},             {"CdUp", ""},
      {"MkDir", "CR"},      {"RmDir", "CR"},          {"NoOp", ""},                {"GetDirEntry", "NR*R"},
      {"GetHelp", "CR"},    {"Quote", "CR"},          {"GetMLCount", ""},          {"GetMLLine", "NR"},
      {"Directory", "CRLO"}, {"SetType", "NR"},       {"GetType", ""}};
  ASSERT_EQ(cls->methods.Count(), 23);
  for (int number = 0; number < 23; ++number) {
    SCOPED_TRACE(methods[number][0]);
    tMethod* found = nullptr;
    for (int i = 0; i < cls->methods.Count(); ++i)
      if (auto* m = dynamic_cast<tMethod*>(cls->methods[i]); m && std::string(m->name()) == methods[number][0])
        found = m;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Id(), number);
    EXPECT_STREQ(found->Signature(), methods[number][1]);
  }
}

TEST_F(FtpClassTest, ValueTypesFollowTheTypeString) {
  const std::string letters = "NNNNLNNNNNCL";
  for (int index = -1; index <= 12; ++index) {
    SCOPED_TRACE(index);
    char type = '?';
    cls->GetValueType(object, index, type);
    EXPECT_EQ(type, index >= 0 && index <= 11 && index != 9 ? letters[static_cast<size_t>(index)] : '?');
  }
}

TEST_F(FtpClassTest, PropertiesReachTheClientAtOnce) {
  const struct {
    int index;
    Value written;
    double number;  // read back (numbers); -1 for logical true
  } table[] = {{0, N(2.9), 2},   {1, N(-3.7), -3}, {2, N(30), 30},    {3, N(1), 1},
               {4, L(true), -1}, {5, N(2020), 2020}, {6, N(2121.5), 2121}, {11, L(true), -1}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.index);
    tInstrVar value;
    Put(value, row.written);
    cls->SetProperty(object, row.index, &value);
    tInstrVar out;
    cls->GetProperty(object, row.index, &out);
    if (row.number == -1) {
      ASSERT_EQ(out.currentLetter(), 'L');
      EXPECT_NE(static_cast<unsigned char>(out), 0);
    } else {
      ASSERT_EQ(out.currentLetter(), 'N');
      EXPECT_EQ(out.get_vekdouble(), row.number);
    }
  }
  EXPECT_TRUE(client->fireWall);
  EXPECT_EQ(client->numbers[6], 2121);
}

TEST_F(FtpClassTest, ReadOnlyAndUnknownPropertiesIgnoreWrites) {
  client->entries.resize(3);
  for (int index : {7, 8, 9, 10, 12, -1}) {
    tInstrVar value;
    value = 5.0;
    cls->SetProperty(object, index, &value);
  }
  EXPECT_TRUE(client->calls.empty());
  tInstrVar count, error, unknown;
  cls->GetProperty(object, 8, &count);
  cls->GetProperty(object, 10, &error);
  unknown = tString("kept");
  cls->GetProperty(object, 9, &unknown);
  EXPECT_EQ(count.get_vekdouble(), 3);
  EXPECT_EQ(Text(error), "last failure");
  EXPECT_EQ(Text(unknown), "kept");
}

TEST_F(FtpClassTest, ReadingDirInfoFetchesTheListingEachTime) {
  client->listCode = 550;
  tInstrVar out;
  cls->GetProperty(object, 7, &out);
  cls->GetProperty(object, 7, &out);
  EXPECT_EQ(out.get_vekdouble(), 550);
  EXPECT_EQ(client->calls, (std::vector<std::string>{"GetDirInfo()", "GetDirInfo()"}));
}

TEST_F(FtpClassTest, ConnectFillsTheMissingLogin) {
  client->code = 7;
  EXPECT_EQ(Code(tFtpClientClass::mFTPConnect, {C("ftp.example")}), 7);
  ASSERT_EQ(client->calls.size(), 1u);
  const std::string call = client->calls[0];
  EXPECT_EQ(call.rfind("FTPConnect('ftp.example','anonymous','", 0), 0u) << call;
  EXPECT_NE(call.find('@'), std::string::npos) << call;
  EXPECT_EQ(call.substr(call.size() - 4), ",'')") << call;
  EXPECT_EQ(client->numbers[6], 21);

  client->calls.clear();
  Code(tFtpClientClass::mFTPConnect, {C("h"), N(2121.8), C("joe"), C("secret"), C("acct")});
  EXPECT_EQ(client->calls,
            (std::vector<std::string>{"SetControlPort(2121)", "FTPConnect('h','joe','secret','acct')"}));

  // A port that is not a number keeps the current one; no host is a null
  // text.
  client->calls.clear();
  Code(tFtpClientClass::mFTPConnect, {U(), U(), C("joe")});
  ASSERT_EQ(client->calls.size(), 1u);
  EXPECT_EQ(client->calls[0].rfind("FTPConnect(null,'joe',", 0), 0u);
}

TEST_F(FtpClassTest, TheDefaultPasswordIsASetting) {
  app.Root("/srv", "FTPDEFAULTPASSWORD=ops@example.org\n");
  Code(tFtpClientClass::mFTPConnect, {C("h")});
  EXPECT_EQ(LastCall(), "FTPConnect('h','anonymous','ops@example.org','')");
  // A password given by the program wins over the setting.
  Code(tFtpClientClass::mFTPConnect, {C("h"), U(), U(), C("pw")});
  EXPECT_EQ(LastCall(), "FTPConnect('h','anonymous','pw','')");
}

TEST_F(FtpClassTest, LocalPathsJoinRootPathWithOneSlash) {
  const struct {
    const char* root;
    const char* name;
    bool stays;
    const char* path;
  } table[] = {
      {"/srv/data", "in/a.txt", true, "/srv/data/in/a.txt"},  {"/srv/data", "/in/a.txt", true, "/srv/data/in/a.txt"},
      {"/srv/data/", "in/a.txt", true, "/srv/data/in/a.txt"}, {"/srv/data/", "/in/a.txt", true, "/srv/data/in/a.txt"},
      {"", "in/a.txt", true, "in/a.txt"},                     {"", "/in/a.txt", true, "in/a.txt"},
      {"/srv/data", "", true, "/srv/data/"},                  {"/srv/data", "a/../b.txt", true, "/srv/data/a/../b.txt"},
      {"/srv/data", "../etc/passwd", false, ""},              {"/srv/data", "a/../../x", false, ""},
      {"/srv/data", "/..", false, ""},                        {"", "./../x", false, ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.root) + " + " + row.name);
    app.Root(row.root);
    tString path("unchanged");
    EXPECT_EQ(FtpLocalPath(&app, row.name, path), row.stays);
    if (row.stays) {
      EXPECT_STREQ(path.Str(), row.path);
    }
  }
}

TEST_F(FtpClassTest, TransfersUseTheLocalPathAndRefuseBadNames) {
  app.Root("/srv/data");
  client->code = 4;
  const struct {
    int method;
    std::vector<Value> args;
    double code;
    const char* call;  // none: nothing transferred
  } table[] = {
      {tFtpClientClass::mReceiveFile, {C("r.txt"), C("/in/l.txt")}, 4, "ReceiveFile('r.txt','/srv/data/in/l.txt')"},
      {tFtpClientClass::mReceiveFile, {C("r.txt"), C("")}, 32, nullptr},
      {tFtpClientClass::mReceiveFile, {C("r.txt"), U()}, 32, nullptr},
      {tFtpClientClass::mReceiveFile, {C("r.txt"), C("../x")}, 32, nullptr},
      {tFtpClientClass::mResumeReceiveFile, {C("r.txt"), C("")}, 4, "ResumeReceiveFile('r.txt','/srv/data/')"},
      {tFtpClientClass::mResumeReceiveFile, {C("r.txt"), C("../x")}, 32, nullptr},
      {tFtpClientClass::mSendFile, {C("out/l.txt"), C("remote.txt")}, 4, "SendFile('/srv/data/out/l.txt','remote.txt')"},
      {tFtpClientClass::mSendFile, {C("../../etc/shadow"), C("remote.txt")}, 32, nullptr},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.call ? row.call : "refused");
    client->calls.clear();
    EXPECT_EQ(Code(row.method, row.args), row.code);
    if (row.call) {
      EXPECT_EQ(client->calls, std::vector<std::string>{row.call});
    } else {
      EXPECT_TRUE(client->calls.empty());
    }
  }
}

TEST_F(FtpClassTest, DownloadsGoOnThroughAnAbortUploadsDoNot) {
  client->aborted = true;
  Code(tFtpClientClass::mReceiveFile, {C("r"), C("l")});
  EXPECT_EQ(client->statusAnswer, 1);
  Code(tFtpClientClass::mSendFile, {C("l"), C("r")});
  EXPECT_EQ(client->statusAnswer, 0);
  client->aborted = false;
  Code(tFtpClientClass::mSendFile, {C("l"), C("r")});
  EXPECT_EQ(client->statusAnswer, 1);
}

TEST_F(FtpClassTest, CommandsPassTheirArgumentsAndCodes) {
  client->code = 421;
  const struct {
    int method;
    std::vector<Value> args;
    const char* call;
  } table[] = {
      {tFtpClientClass::mClose, {}, "Close()"},
      {tFtpClientClass::mRenameFile, {C("a"), C("b")}, "RenameFile('a','b')"},
      {tFtpClientClass::mDeleteFile, {C("a")}, "DeleteFile('a')"},
      {tFtpClientClass::mChDir, {C("pub")}, "ChDir('pub')"},
      {tFtpClientClass::mCdUp, {}, "CdUp()"},
      {tFtpClientClass::mMkDir, {C("new")}, "MkDir('new')"},
      {tFtpClientClass::mRmDir, {U()}, "RmDir(null)"},
      {tFtpClientClass::mNoOp, {}, "NoOp()"},
      {tFtpClientClass::mGetHelp, {C("SITE")}, "GetHelp('SITE')"},
      {tFtpClientClass::mQuote, {C("SITE CHMOD 644 a")}, "Quote('SITE CHMOD 644 a')"},
      {tFtpClientClass::mSetType, {N(1.9)}, "SetTransferType(1)"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.call);
    client->calls.clear();
    EXPECT_EQ(Code(row.method, row.args), 421);
    EXPECT_EQ(client->calls, std::vector<std::string>{row.call});
  }
  EXPECT_EQ(Code(tFtpClientClass::mGetType), 1);
}

TEST_F(FtpClassTest, TextAnswersAndByReferenceArguments) {
  tInstrVar result;
  Call(tFtpClientClass::mGetLastResponse, {}, result);
  EXPECT_EQ(Text(result), "226 Transfer complete");

  EXPECT_EQ(Code(tFtpClientClass::mGetCurDir, {U()}), 0);
  EXPECT_EQ(ArgText(0), "/pub/incoming");
  EXPECT_EQ(LastCall(), "GetCurDir(2048)");

  client->lines = {"211-Features:", " SIZE"};
  EXPECT_EQ(Code(tFtpClientClass::mGetMLCount), 2);
  Call(tFtpClientClass::mGetMLLine, {N(1.6)}, result);
  EXPECT_EQ(Text(result), " SIZE");
  Call(tFtpClientClass::mGetMLLine, {N(5)}, result);
  EXPECT_EQ(Text(result), "");
}

TEST_F(FtpClassTest, GetDirEntryListsFirst) {
  EXPECT_EQ(Code(tFtpClientClass::mGetDirEntry, {N(2.7), U()}), 0);
  EXPECT_EQ(client->calls, (std::vector<std::string>{"GetDirInfo()", "GetDirEntry(2,2048)"}));
  EXPECT_EQ(ArgText(1), "entry 2");

  client->calls.clear();
  client->listCode = 425;
  EXPECT_EQ(Code(tFtpClientClass::mGetDirEntry, {N(0), C("untouched")}), 425);
  EXPECT_EQ(client->calls, std::vector<std::string>{"GetDirInfo()"});
  EXPECT_EQ(ArgText(1), "untouched");
}

class FtpDirectoryTest : public FtpClassTest {
 protected:
  void SetUp() override {
    FtpClassTest::SetUp();
    client->entries = {Entry("readme.txt", 10, false), Entry("Bin", 0, true), Entry("Makefile", 512, false)};
  }
  static VEK_DIRINFOTag Entry(const char* name, double size, bool directory) {
    VEK_DIRINFOTag e;
    e.name = name;
    e.size = size;
    e.day = 5;
    e.month = 3;
    e.year = 2024;
    e.hour = 9;
    e.minute = 7;
    e.directory = directory;
    return e;
  }
  // The names of the rows Directory answered.
  std::vector<std::string> Names(const std::vector<Value>& values) {
    Call(tFtpClientClass::mDirectory, values, listing);
    std::vector<std::string> names;
    if (listing.currentLetter() != 'A') return {"not an array"};
    tVarList* rows = listing.get_tVarList();
    for (int i = 0; i < rows->Count(); ++i) names.push_back(Text(*(*(*rows)[i]->get_tVarList())[0]));
    return names;
  }
  tInstrVar listing;
};

TEST_F(FtpDirectoryTest, MasksAndCase) {
  using Names_ = std::vector<std::string>;
  const struct {
    std::vector<Value> args;
    Names_ names;
  } table[] = {
      {{C("*.*")}, {"README.TXT", "BIN", "MAKEFILE"}},
      {{C("*.*"), L(false)}, {"README.TXT", "BIN", "MAKEFILE"}},
      {{C("*.*"), L(true)}, {"readme.txt", "Bin", "Makefile"}},
      {{C("*.txt")}, {"README.TXT"}},
      {{C("*.TXT"), L(true)}, {"readme.txt"}},
      {{C("*")}, {"README.TXT", "BIN", "MAKEFILE"}},
      {{C("M*")}, {"MAKEFILE"}},
      {{C("?in")}, {"BIN"}},
      // Keep-case counts only when exactly two arguments are given.
      {{C("*.*"), L(true), U()}, {"README.TXT", "BIN", "MAKEFILE"}},
  };
  for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Names(table[i].args), table[i].names);
  }
  EXPECT_EQ(client->calls, Names_(sizeof table / sizeof table[0], "GetDirInfo()"));
}

TEST_F(FtpDirectoryTest, RowsCarrySizeDateTimeAndAttribute) {
  Names({C("*.*")});
  tVarList* rows = listing.get_tVarList();
  ASSERT_EQ(rows->Count(), 3);
  const long double day = EncodeDate(2024, 3, 5, app.getGlobalEpoch(), false);
  const struct {
    double size;
    const char* attribute;
  } expected[] = {{10, ""}, {0, "D"}, {512, ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    tVarList* row = (*rows)[i]->get_tVarList();
    ASSERT_EQ(row->Count(), 5);
    EXPECT_EQ((*row)[1]->get_vekdouble(), expected[i].size);
    ASSERT_EQ((*row)[2]->currentLetter(), 'D');
    EXPECT_EQ((*row)[2]->get_vekdouble(), static_cast<double>(day));
    EXPECT_EQ(Text(*(*row)[3]), "09:07");
    EXPECT_EQ(Text(*(*row)[4]), expected[i].attribute);
  }
}

TEST_F(FtpDirectoryTest, AFailedListingGivesAnEmptyArray) {
  client->listCode = 530;
  EXPECT_TRUE(Names({C("*.*")}).empty());
}

TEST_F(FtpClassTest, TheClientGoesWithTheObject) {
  bool destroyed = false;
  client->destroyed = &destroyed;
  holder.setNil();
  EXPECT_TRUE(destroyed);
}

TEST_F(FtpClassTest, OtherObjectsAreLeftAlone) {
  tClassInstance other(app.baseFrame.cls("THASHMAP", 1), &app);
  tInstrVar out;
  out = tString("kept");
  cls->GetProperty(&other, 6, &out);
  cls->SetProperty(&other, 6, &out);
  cls->MethodCall(&app.baseFrame, &other, tFtpClientClass::mNoOp, nullptr, &out);
  EXPECT_EQ(Text(out), "kept");
}

TEST(FtpClassWithoutClient, EveryOperationIsRefused) {
  tPublicEnv app;
  tClassInterface* cls = app.baseFrame.cls("TFTPCLIENT", 1);
  ASSERT_NE(cls, nullptr);
  tInstrVar object, result;
  cls->MethodCall(&app.baseFrame, nullptr, tFtpClientClass::mNew, nullptr, &object);
  ASSERT_EQ(object.currentLetter(), 'O');
  tStatList args;
  auto* host = new tInstrVar();
  *host = tString("h");
  args.Add(host);
  cls->MethodCall(&app.baseFrame, object.get_tClassInstance(), tFtpClientClass::mFTPConnect, &args, &result);
  EXPECT_NE(result.get_vekdouble(), 0);
  tInstrVar error;
  cls->GetProperty(object.get_tClassInstance(), 10, &error);
  EXPECT_GT(error.get_tString().Len(), 0u);
}

}  // namespace
