#include "vm/objects/ftpclass.h"

#include <cmath>
#include <cstring>

#include "lib_base/datetime.h"
#include "lib_base/fileinfo.h"
#include "lib_base/tinifile.h"
#include "lib_base/wildcard.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

tFtpClientFactory glbFtpClientFactory = nullptr;

namespace {

// Placeholder: the network protocol clients' tFtpClient, through
// glbFtpClientFactory, replaces this client, which refuses everything.
class tNoFtpClient : public tFtpClientAbs {
 public:
  static constexpr int kRefused = -1;
  int FTPConnect(const char*, const char*, const char*, const char*) override { return kRefused; }
  int Close() override { return kRefused; }
  int ReceiveFile(const char*, const char*) override { return kRefused; }
  int ResumeReceiveFile(const char*, const char*) override { return kRefused; }
  int SendFile(const char*, const char*) override { return kRefused; }
  int RenameFile(const char*, const char*) override { return kRefused; }
  int DeleteFile(const char*) override { return kRefused; }
  int GetCurDir(char* buffer, int size) override {
    if (buffer && size > 0) *buffer = 0;
    return kRefused;
  }
  int ChDir(const char*) override { return kRefused; }
  int CdUp() override { return kRefused; }
  int MkDir(const char*) override { return kRefused; }
  int RmDir(const char*) override { return kRefused; }
  int NoOp() override { return kRefused; }
  int GetDirInfo() override { return kRefused; }
  int GetDirInfoCount() override { return 0; }
  int GetDirEntry(int, char* buffer, int size) override {
    if (buffer && size > 0) *buffer = 0;
    return 1;
  }
  int GetDirEntry(int, VEK_DIRINFOTag*) override { return 39; }
  int GetHelp(const char*) override { return kRefused; }
  int Quote(const char*) override { return kRefused; }
  int GetMultiLineResponseLineCount() override { return 0; }
  const char* GetMultiLineResponse(int) override { return nullptr; }
  const char* GetLastResponse() override { return ""; }
  void GetLastError(tString& text) override { text = "no FTP client in this engine"; }
  int GetTransferType() override { return 0; }
  int SetTransferType(int) override { return kRefused; }
  int GetTransferMode() override { return 0; }
  void SetTransferMode(int) override {}
  int GetConnectTimeout() override { return 0; }
  void SetConnectTimeout(int) override {}
  int GetTransferStructure() override { return 0; }
  void SetTransferStructure(int) override {}
  bool GetFireWallMode() override { return false; }
  void SetFireWallMode(bool) override {}
  int GetDataPort() override { return 0; }
  void SetDataPort(int) override {}
  int GetControlPort() override { return 21; }
  void SetControlPort(int) override {}
  bool GetUseIPConnection() override { return false; }
  void SetUseIPConnection(bool) override {}
  bool IsAborted() override { return false; }
};

// The password of a login that gives none: the environment's
// FTPDEFAULTPASSWORD key, this e-mail-like text when the key is absent.
constexpr const char* kDefaultPassword = "norel@localhost";
constexpr const char kPropertyTypes[] = "NNNNLNNNNNCL";
constexpr int kBufferSize = 2048;

int Passed(tStatList* args) {
  if (!args) return 0;
  return args->passedCount >= 0 ? args->passedCount : args->Count();
}

// A text argument for the client: null unless the value is a text; `keep`
// holds the characters while the call runs.
const char* TextArg(tStatList* args, int i, tString& keep) {
  tInstrVar* value = ArgAt(args, i);
  if (!value || value->currentLetter() != 'C') return nullptr;
  keep = value->get_tString();
  return keep.Str();
}

// Truncated toward zero; out of range of an int gives 0.
int IntOf(tInstrVar* value) {
  if (!value || value->currentLetter() != 'N') return 0;
  const double n = std::trunc(static_cast<double>(value->get_vekdouble()));
  return n >= -2147483648.0 && n <= 2147483647.0 ? static_cast<int>(n) : 0;
}

bool LogicalOf(tInstrVar* value) {
  if (!value) return false;
  const char letter = value->currentLetter();
  if (letter == 'L') return static_cast<unsigned char>(*value) != 0;
  return false;
}

void SetNumber(tInstrVar* out, double n) {
  if (out) *out = n;
}

void SetText(tInstrVar* out, const char* text) {
  if (out) *out = tString(text ? text : "");
}

// Segments of a relative name: ".." below the start leaves it.
bool StaysInside(const char* name) {
  int depth = 0;
  for (const char* s = name; *s;) {
    const char* end = strchr(s, '/');
    const size_t length = end ? static_cast<size_t>(end - s) : strlen(s);
    if (length == 2 && s[0] == '.' && s[1] == '.') {
      if (--depth < 0) return false;
    } else if (length > 0 && !(length == 1 && s[0] == '.')) {
      ++depth;
    }
    s += length;
    if (*s == '/') ++s;
  }
  return true;
}

tPublicEnv* AppOf(tLocalEnv* frame, tClassInstance* object) {
  if (frame && frame->app) return frame->app;
  return object ? object->getPublicEnv() : nullptr;
}

// One row of Directory: name, size, date, "hh:mm", attribute text.
void AddDirectoryRow(tVarList* rows, const VEK_DIRINFOTag& entry, const tString& name, int epoch) {
  tInstrVar* row = rows->newEle();
  row->ValueType('A');
  tVarList* fields = row->get_tVarList();
  *fields->newEle() = name;
  *fields->newEle() = entry.size;
  *fields->newEle() = EncodeDate(entry.year, entry.month, entry.day, epoch, dateZero());
  tString time;
  time.sprintf("%02d:%02d", entry.hour, entry.minute);
  *fields->newEle() = time;
  tFileInfo info;
  info.setAttrib(entry.directory ? faDirectory : 0);
  tString attributes;
  info.GetAttribFile(attributes);
  *fields->newEle() = attributes;
}

void Directory(tFtpClientAbs& client, tPublicEnv* app, tStatList* args, tInstrVar* result) {
  const bool keepCase = Passed(args) == 2 && LogicalOf(ArgAt(args, 1));
  result->setNil();
  result->ValueType('A');
  if (client.GetDirInfo() != 0) return;
  tString maskText;
  const char* mask = TextArg(args, 0, maskText);
  if (!mask) mask = "";
  const bool extensionMask = strstr(mask, "*.") != nullptr;
  const int epoch = app ? app->getGlobalEpoch() : 0;
  tVarList* rows = result->get_tVarList();
  const int count = client.GetDirInfoCount();
  for (int i = 0; i < count; ++i) {
    VEK_DIRINFOTag entry;
    if (client.GetDirEntry(i, &entry) != 0) continue;
    tString name(entry.name.Str());
    if (!keepCase) name.Upper();
    tString compared(name.Str());
    if (!strchr(compared.Str(), '.') && extensionMask) compared += ".";
    if (Match(compared.Str(), mask)) AddDirectoryRow(rows, entry, name, epoch);
  }
}

// ReceiveFile, ResumeReceiveFile (remote, local) and SendFile (local,
// remote) with the local name under ROOTPATH.
int Transfer(tFtpClientAbs& client, tPublicEnv* app, int method, tStatList* args) {
  const int localArg = method == tFtpClientClass::mSendFile ? 0 : 1;
  tString localText, remoteText, path;
  const char* local = TextArg(args, localArg, localText);
  const char* remote = TextArg(args, 1 - localArg, remoteText);
  if (method == tFtpClientClass::mReceiveFile && (!local || !*local)) return tFtpClientClass::kRefusedLocalName;
  if (!FtpLocalPath(app, local, path)) return tFtpClientClass::kRefusedLocalName;
  switch (method) {
    case tFtpClientClass::mReceiveFile:
      return client.ReceiveFile(remote, path.Str());
    case tFtpClientClass::mResumeReceiveFile:
      return client.ResumeReceiveFile(remote, path.Str());
    default:
      return client.SendFile(path.Str(), remote);
  }
}

}  // namespace

bool FtpLocalPath(tPublicEnv* app, const char* name, tString& path) {
  tString root("");
  if (app && app->Ini()) app->Ini()->ReadString(app->EnvServer(), "ROOTPATH", "", root);
  const char* relative = name ? name : "";
  if (*relative == '/') ++relative;
  if (!StaysInside(relative)) return false;
  path = root;
  if (root.Len() > 0 && root[root.Len() - 1] != '/') path += "/";
  path += relative;
  return true;
}

tFtpClientClass::tFtpClientClass(tClassInterface* cls, tLocalEnv* frame)
    : tClassInstance(cls, frame, 0),
      client(glbFtpClientFactory ? glbFtpClientFactory() : nullptr) {
  if (!client) client = std::make_unique<tNoFtpClient>();
  client->transferStatus = this;
}

tFtpClientClass::~tFtpClientClass() = default;

tFtpClientClassInt::tFtpClientClassInt()
    : tClassInterface("tFtpClient", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  const char* const properties[] = {"nTransferType", "nTransferMode", "nConnectTimeout", "nTransferStruct",
                                    "bFireWallMode", "nDataPort",     "nControlPort",    "nDirInfo",
                                    "nDirInfoCount", nullptr,         "cErrorString",    "bUsesIPConnection"};
  for (int i = 0; i < 12; ++i)
    if (properties[i]) members.Add(new tClassData(i, properties[i], 0, 1, nullptr, nullptr, nullptr));
  const struct {
    const char* name;
    const char* signature;
  } methods[] = {{"New", ""},          {"GetLastResponse", ""},   {"FTPConnect", "CRNOCOCOCO"},
                 {"Close", ""},        {"ReceiveFile", "CRCR"},   {"ResumeReceiveFile", "CRCR"},
                 {"SendFile", "CRCR"}, {"RenameFile", "CRCR"},    {"DeleteFile", "CR"},
                 {"GetCurDir", "*R"},  {"ChDir", "CR"},           {"CdUp", ""},
                 {"MkDir", "CR"},      {"RmDir", "CR"},           {"NoOp", ""},
                 {"GetDirEntry", "NR*R"}, {"GetHelp", "CR"},      {"Quote", "CR"},
                 {"GetMLCount", ""},   {"GetMLLine", "NR"},       {"Directory", "CRLO"},
                 {"SetType", "NR"},    {"GetType", ""}};
  for (int i = 0; i < static_cast<int>(sizeof methods / sizeof methods[0]); ++i)
    AddMethod(new tMethod(methods[i].name, methods[i].signature, i));
}

void tFtpClientClassInt::SetProperty(tClassInstance* object, int index, tInstrVar* value) {
  auto* ftp = dynamic_cast<tFtpClientClass*>(object);
  if (!ftp || !value) return;
  tFtpClientAbs& client = ftp->Client();
  switch (index) {
    case 0:
      client.SetTransferType(IntOf(value));
      break;
    case 1:
      client.SetTransferMode(IntOf(value));
      break;
    case 2:
      client.SetConnectTimeout(IntOf(value));
      break;
    case 3:
      client.SetTransferStructure(IntOf(value));
      break;
    case 4:
      client.SetFireWallMode(LogicalOf(value));
      break;
    case 5:
      client.SetDataPort(IntOf(value));
      break;
    case 6:
      client.SetControlPort(IntOf(value));
      break;
    case 11:
      client.SetUseIPConnection(LogicalOf(value));
      break;
    default:
      break;
  }
}

void tFtpClientClassInt::GetProperty(tClassInstance* object, int index, tInstrVar* out) {
  auto* ftp = dynamic_cast<tFtpClientClass*>(object);
  if (!ftp || !out) return;
  tFtpClientAbs& client = ftp->Client();
  auto logical = [&](bool on) { *out = static_cast<unsigned char>(on ? 1 : 0); };
  switch (index) {
    case 0:
      SetNumber(out, client.GetTransferType());
      break;
    case 1:
      SetNumber(out, client.GetTransferMode());
      break;
    case 2:
      SetNumber(out, client.GetConnectTimeout());
      break;
    case 3:
      SetNumber(out, client.GetTransferStructure());
      break;
    case 4:
      logical(client.GetFireWallMode());
      break;
    case 5:
      SetNumber(out, client.GetDataPort());
      break;
    case 6:
      SetNumber(out, client.GetControlPort());
      break;
    case 7:
      SetNumber(out, client.GetDirInfo());
      break;
    case 8:
      SetNumber(out, client.GetDirInfoCount());
      break;
    case 10: {
      tString text("");
      client.GetLastError(text);
      *out = text;
      break;
    }
    case 11:
      logical(client.GetUseIPConnection());
      break;
    default:
      break;
  }
}

void tFtpClientClassInt::GetValueType(tClassInstance*, int index, char& type) {
  if (index >= 0 && index <= 11 && index != 9) type = kPropertyTypes[index];
}

void tFtpClientClassInt::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args,
                                    tInstrVar* result) {
  if (index == tFtpClientClass::mNew) {
    auto* created = new tFtpClientClass(this, frame);
    if (result)
      result->assignObj(created);
    else
      delete created;
    return;
  }
  auto* ftp = dynamic_cast<tFtpClientClass*>(object);
  if (!ftp) return;
  tFtpClientAbs& client = ftp->Client();
  tPublicEnv* app = AppOf(frame, object);
  tString first, second;
  auto text = [&](int i) { return TextArg(args, i, i == 0 ? first : second); };
  switch (index) {
    case tFtpClientClass::mGetLastResponse:
      SetText(result, client.GetLastResponse());
      break;
    case tFtpClientClass::mFTPConnect: {
      if (tInstrVar* port = ArgAt(args, 1); port && port->currentLetter() == 'N') client.SetControlPort(IntOf(port));
      tString user, password, account;
      const char* u = TextArg(args, 2, user);
      const char* p = TextArg(args, 3, password);
      const char* a = TextArg(args, 4, account);
      tString fallback(kDefaultPassword);
      if (!p && app && app->Ini()) app->Ini()->ReadString(app->EnvServer(), "FTPDEFAULTPASSWORD", kDefaultPassword, fallback);
      SetNumber(result, client.FTPConnect(text(0), u ? u : "anonymous", p ? p : fallback.Str(), a ? a : ""));
      break;
    }
    case tFtpClientClass::mClose:
      SetNumber(result, client.Close());
      break;
    case tFtpClientClass::mReceiveFile:
    case tFtpClientClass::mResumeReceiveFile:
    case tFtpClientClass::mSendFile:
      SetNumber(result, Transfer(client, app, index, args));
      break;
    case tFtpClientClass::mRenameFile:
      SetNumber(result, client.RenameFile(text(0), text(1)));
      break;
    case tFtpClientClass::mDeleteFile:
      SetNumber(result, client.DeleteFile(text(0)));
      break;
    case tFtpClientClass::mGetCurDir: {
      char buffer[kBufferSize] = {};
      const int code = client.GetCurDir(buffer, kBufferSize);
      buffer[kBufferSize - 1] = 0;
      SetNumber(result, code);
      SetText(ArgAt(args, 0), buffer);
      break;
    }
    case tFtpClientClass::mChDir:
      SetNumber(result, client.ChDir(text(0)));
      break;
    case tFtpClientClass::mCdUp:
      SetNumber(result, client.CdUp());
      break;
    case tFtpClientClass::mMkDir:
      SetNumber(result, client.MkDir(text(0)));
      break;
    case tFtpClientClass::mRmDir:
      SetNumber(result, client.RmDir(text(0)));
      break;
    case tFtpClientClass::mNoOp:
      SetNumber(result, client.NoOp());
      break;
    case tFtpClientClass::mGetDirEntry: {
      const int listed = client.GetDirInfo();
      if (listed != 0) {
        SetNumber(result, listed);
        break;
      }
      char buffer[kBufferSize] = {};
      const int code = client.GetDirEntry(IntOf(ArgAt(args, 0)), buffer, kBufferSize);
      buffer[kBufferSize - 1] = 0;
      SetNumber(result, code);
      SetText(ArgAt(args, 1), buffer);
      break;
    }
    case tFtpClientClass::mGetHelp:
      SetNumber(result, client.GetHelp(text(0)));
      break;
    case tFtpClientClass::mQuote:
      SetNumber(result, client.Quote(text(0)));
      break;
    case tFtpClientClass::mGetMLCount:
      SetNumber(result, client.GetMultiLineResponseLineCount());
      break;
    case tFtpClientClass::mGetMLLine:
      SetText(result, client.GetMultiLineResponse(IntOf(ArgAt(args, 0))));
      break;
    case tFtpClientClass::mDirectory:
      if (result) Directory(client, app, args, result);
      break;
    case tFtpClientClass::mSetType:
      SetNumber(result, client.SetTransferType(IntOf(ArgAt(args, 0))));
      break;
    case tFtpClientClass::mGetType:
      SetNumber(result, client.GetTransferType());
      break;
    default:
      break;
  }
}
