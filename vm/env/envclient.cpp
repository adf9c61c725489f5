// The environment's services on the thin client's machine (libraries,
// operations, images, other sessions), joined environments, thread-type
// names, the proxy decision and the server's own addresses.
#include <netdb.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/list.h"
#include "lib_base/memstream.h"
#include "lib_base/vektr.h"
#include "lib_base/wildcard.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/values/varlist.h"

namespace {

const char kRemoteFailure[] = "Error to comunicate with Remote / invalid SendMsg return tMsgManager::SendMsg";
constexpr int kMaxDllText = 255;
constexpr int kMaxDllBuffer = 512000;
constexpr unsigned kFixedImageMark = 9000;

[[noreturn]] void Refuse(const char* message, unsigned line) { DoAssert("envclient", line, vekTr(message).Str()); }

// The bytes as a text of exactly that length (NULs kept).
tString Bytes(const void* data, int length) {
  if (!data || length <= 0) return tString();
  return tString(static_cast<const char*>(data), 0, static_cast<unsigned long>(length));
}

}  // namespace

// ---- Libraries on the client's machine ---------------------------------------

int tPublicEnv::ExecInDllOpen(const char* name) {
  int handle = -1;
  if (getProtocolHandler()->SVEK_EXECINDLLOPEN(name ? name : "", handle, 0) == -1) return -1;
  return handle;
}

void tPublicEnv::ExecInDllRun(int handle, const char* function, const char* text, tString& result) {
  if (handle < 0) Refuse("ExecInDllRun(): Invalid handle value passed.", __LINE__);
  if (text && std::strlen(text) > kMaxDllText)
    Refuse("ExecInDllRun - The Buffer cannot be bigger than 255 bytes", __LINE__);
  tString out;
  if (getProtocolHandler()->SVEK_EXECINDLLRUN(handle, function ? function : "", text ? text : "", out, 0) == -1)
    out = tString();
  result = out;
}

int tPublicEnv::ExecInDllRun2(int handle, const char* function, const tString& buffer, tInstrVar& variable) {
  if (handle < 0) Refuse("ExecInDllRun2(): Invalid handle value passed.", __LINE__);
  if (buffer.Len() > kMaxDllBuffer) Refuse("ExecInDllRun2 - The Buffer cannot be bigger than 500kb", __LINE__);
  tBinaryBuffer reply;
  int number = 0;
  if (getProtocolHandler()->SVEK_EXECINDLLRUN2(handle, function ? function : "", buffer.Str(), buffer.Len(), reply,
                                               number, 0) == -1)
    Refuse(kRemoteFailure, __LINE__);
  // The reply is a text up to its first NUL; the variable keeps the length
  // of what was sent (of the reply when nothing was), padded with NULs.
  const char* bytes = reinterpret_cast<const char*>(reply.Data());
  const int replyLength = bytes ? reply.Len() : 0;
  const int textLength = replyLength > 0 ? static_cast<int>(strnlen(bytes, static_cast<size_t>(replyLength))) : 0;
  const int length = buffer.Len() > 0 ? buffer.Len() : replyLength;
  std::vector<char> text(static_cast<size_t>(length), '\0');
  if (textLength > 0) std::memcpy(text.data(), bytes, static_cast<size_t>(textLength < length ? textLength : length));
  variable = Bytes(text.data(), length);
  return number;
}

int tPublicEnv::ExecInDllRun3(int handle, const char* function, const tString& buffer, tInstrVar& variable) {
  if (handle < 0) Refuse("ExecInDllRun3(): Invalid handle value passed.", __LINE__);
  if (buffer.Len() > kMaxDllBuffer) Refuse("ExecInDllRun3 - The Buffer cannot be bigger than 500kb", __LINE__);
  tBinaryBuffer reply;
  int number = 0;
  if (getProtocolHandler()->SVEK_EXECINDLLRUN3(handle, function ? function : "", buffer.Str(), buffer.Len(), reply,
                                               number, 0) == -1)
    Refuse(kRemoteFailure, __LINE__);
  variable = Bytes(reply.Data(), reply.Len());
  return number;
}

int tPublicEnv::ExecInDllClose(int handle) {
  if (handle < 0) Refuse("ExecInDllClose(): Invalid handle value passed.", __LINE__);
  return getProtocolHandler()->SVEK_EXECINDLLCLOSE(handle, 0) == -1 ? -1 : 0;
}

tString tPublicEnv::GetTempDir(bool remote) {
  if (remote) {
    if (clientTempDir.Len() == 0 && getProtocolHandler()->SVEK_GETTEMPPATH(clientTempDir, 0) == -1)
      Refuse(kRemoteFailure, __LINE__);
    return tString(clientTempDir.Str(), 0, static_cast<unsigned long>(clientTempDir.Len()));
  }
  tDiskManLocal disk("", "");
  tString out;
  disk.getTempPath(out);
  return out;
}

int tPublicEnv::GetFontList(tStringList& list) {
  if (getProtocolHandler()->SVEK_GETFONTLIST(list, 0) == -1) Refuse(kRemoteFailure, __LINE__);
  return 0;
}

// ---- Client operations, images and other sessions ----------------------------

int tPublicEnv::ExecInClient(int operation, const tStringList& arguments, tStringList* results) {
  // The client keeps these operations to itself.
  if (operation >= 502 && operation <= 505) return 0;
  tAutoArray<tBinaryBuffer> buffers;
  for (int i = 0; i < arguments.GetCount(); ++i) {
    const char* text = arguments.GetString(i);
    const int length = static_cast<int>(std::strlen(text));
    tBinaryBuffer* buffer = new tBinaryBuffer;
    if (length > 0) {
      buffer->SetLen(length);
      std::memcpy(buffer->Data(), text, static_cast<size_t>(length));
    }
    buffers.Add(buffer);
  }
  tStringList returned;
  if (getProtocolHandler()->SVEK_EXECINCLIENT(operation, buffers, returned, 0) == -1) return 0;
  if (results)
    for (int i = 0; i < returned.GetCount(); ++i) results->AddString(returned.GetString(i));
  return 0;
}

int tPublicEnv::sendImageToRemote(const char* name, bool fixedMark) {
  if (!name) return 0;
  if (resourcesInRemote.Exists(name)) return 1;
  tManagerRpo* repositories = RepositorySet();
  if (!repositories) return 0;
  long double date = 0;
  eBuildType build = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int first = 0, checksum = 0, size = 0;
  eRpoType kind = eRpoNone;
  if (!repositories->GetApoInfo(name, &date, &build, &binary, &first, &checksum, &size, &kind) || size < 0) return 0;
  std::vector<char> bytes(static_cast<size_t>(size));
  // A resource that cannot be read is not sent as zeros.
  if (size > 0 && !repositories->ReadApo(name, size, bytes.data(), kind)) return 0;
  const unsigned mark = fixedMark ? kFixedImageMark : static_cast<unsigned>(checksum);
  getProtocolHandler()->SVEK_SENDBMPBUFFER(name, mark, bytes.data(), size, 0);
  resourcesInRemote.AddString(name);
  return 2;
}

void tPublicEnv::sendImagesByTag(const char* text, char terminator) {
  if (!text) return;
  static const char kMarker[] = "rpo:";
  const char* at = text;
  while ((at = std::strstr(at, kMarker)) != nullptr) {
    const char* begin = at + sizeof kMarker - 1;
    const char* end = std::strchr(begin, terminator);
    if (!end) end = begin + std::strlen(begin);
    tString name = Bytes(begin, static_cast<int>(end - begin));
    name.Trim();
    name.Lower();
    sendImageToRemote(name.Str(), true);
    at = end;
  }
}

void tPublicEnv::RunInSession(tInstrVar& session, tInstrVar& command, tInstrVar& result) {
  const tString target = session.get_tString();
  tString order = command.get_tString();
  order.Upper();
  if (std::strstr(order.Str(), "MDICLOSE") || std::strstr(order.Str(), "APPDELTAB")) {
    getProtocolHandler()->SVEK_RUNINSESSION_WITHOUT_RETURN(target.Str(), order.Str(), 0);
    return;
  }
  tStringList returned;
  if (getProtocolHandler()->SVEK_RUNINSESSION(target.Str(), order.Str(), returned, 0) == -1) return;
  result.ValueType('A');
  tVarList* array = result.get_tVarList();
  if (!array) return;
  for (int i = 0; i < returned.GetCount(); ++i) *array->newEle() = tString(returned.GetString(i));
}

int tPublicEnv::KillSession(tInstrVar& session) {
  const tString target = session.get_tString();
  return getProtocolHandler()->SVEK_KILLSESSION(target.Str(), 0);
}

void tPublicEnv::removeMDISession(const char* name) {
  tStringList& sessions = getGlobalMDISessionsList();
  for (int i = 0; i < sessions.GetCount(); ++i)
    if (std::strcmp(sessions.GetString(i), name ? name : "") == 0) {
      sessions.DeleteString(i);
      return;
    }
}

// ---- Joined environments -----------------------------------------------------

void tPublicEnv::join(tPublicEnv* other) {
  if (!other) return;
  // The two run in turn on one thread and share one stack of calls.
  if (ownsCallStack) delete callStack;
  callStack = other->callStack;
  ownsCallStack = false;
  joinedEnv = other;
  other->joinedEnv = this;
  getProtocolHandler()->setProtocolImpl(other->getProtocolHandler()->getProtocolImpl(), 0);
  setUserName(other->UserName());
  setComputerName(other->ComputerName());
  copyPublicGlobals(other);
  setMainProgram(other->getMainProgram());
  Debugger(other->Debugger());
  setLogProfile(other->getLogProfile() ? 1 : 0);
  owningEnv = other->owningEnv;
}

tProtocolHandler* tPublicEnv::FindProtocolComponent(unsigned short id) {
  if (id == 1) return getProtocolHandler();
  tClassInstance* current = CurrentForm();
  if (!current) return nullptr;
  tClassInstance* found = current->FindID(id);
  if (!found) {
    Forms().FindIf([&](tClassInstance* form) {
      if (form != current) found = form->FindID(id);
      return found != nullptr;
    });
  }
  if (!found) found = current;
  tProtocolHandler* handle = found->getProtocol();
  if (handle && !handle->getProtocolImpl()) handle->setProtocolImpl(getProtocolHandler()->getProtocolImpl(), 0);
  return handle;
}

void tPublicEnv::leave(tPublicEnv* owner) {
  if (!owner || joinedEnv != owner || owner->joinedEnv != this)
    DoAssert("publicenv", 9535, vekTr("Invalid Interop Environment.").Str());
  joinedEnv = nullptr;
  owner->joinedEnv = nullptr;
  // The stack is the owner's. What is left of this environment's end (its
  // Done, its destructor) runs over an empty stack of its own rather than none.
  callStack = new tCallStack();
  ownsCallStack = true;
}

// ---- Names, proxies and addresses --------------------------------------------

namespace {

struct tRmtTypeName {
  int code;
  const char* name;
};

// Code 3 (the session itself) and 102 (the desktop client's platform) are
// decided by the environment.
const tRmtTypeName kRmtTypeNames[] = {
    {0, "Thread"},
    {1, "WThread"},
    {4, "JobThread"},
    {5, "IPCJobThread"},
    {6, "WebJobThread"},
    {7, "WebJobExThread"},
    {8, "SockServer"},
    {9, "SecureSockServer"},
    {10, "DbgSockThread"},
    {11, "MonitorSockThread"},
    {12, "SockClientMonitor"},
    {13, "HttpThread"},
    {14, "HttpServer"},
    {15, "FtpThread"},
    {16, "FtpServer"},
    {17, "RPCThread"},
    {18, "RpcSockThread"},
    {19, "LBSockThread"},
    {20, "HttpsThread"},
    {21, "eHttpsServer"},
    {22, "FileRmt"},
    {23, "GenThread"},
    {24, "eVtThread"},
    {25, "GenServer"},
    {26, "VtServer"},
    {27, "SockClientListener"},
    {28, "FileServerSockThread"},
    {29, "HttpCfgRefreshThread"},
    {30, "eTCPServer"},
    {31, "eTCPThread"},
    {32, "JobTCPThread"},
    {33, "RmtWTThread"},
    {34, "RudexTelnetServerThread"},
    {35, "RudexTelnetWTThread"},
    {36, "RudexRmtSockThread"},
    {37, "CompilerThread"},
    {38, "VtJobApp"},
    {100, "Velloc Delphi"},
    {101, "Velloc QT Windows"},
    {104, "Telnet 4GL"},
    {105, "Velloc HTML"},
    {107, "Mobile WinPPC"},
    {116, "Velloc QT ActiveX"},
};

}  // namespace

tString tPublicEnv::translateRmtType(int code) {
  if (code == 3) {
    if (nPlugin()) return tString("Velloc QT ActiveX");
    code = remoteType() + 100;
    // A remote type that leads back to 3 names nothing.
    if (code == 3) return tString("Unknown Thread");
  }
  if (code == 102) return tString(isMacOs() ? "Velloc QT MacOS" : "Velloc QT Linux");
  for (const tRmtTypeName& entry : kRmtTypeNames)
    if (entry.code == code) return tString(entry.name);
  return tString("Unknown Thread");
}

tString tPublicEnv::getHost(const char* text) {
  std::string host = text ? text : "";
  const size_t scheme = host.find("://");
  if (scheme != std::string::npos) host = host.substr(scheme + 3);
  const size_t slash = host.find('/');
  if (slash != std::string::npos) host = host.substr(0, slash);
  // User information (a password may hold ":") ends at the last "@".
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host = host.substr(at + 1);
  const size_t colon = host.find(':');
  if (colon != std::string::npos) host = host.substr(0, colon);
  return Bytes(host.data(), static_cast<int>(host.size()));
}

bool tPublicEnv::UseProxy(const char* url) {
  if (!settings.proxyEnabled) return false;
  if (settings.noProxyFor.Len() == 0) return true;
  const tString host = getHost(url);
  tTokList entries(settings.noProxyFor.Str(), ",");
  for (tNode<tString>* entry = entries.Oldest(); entry; entry = entry->newer)
    if (Match(host.Str(), getHost(entry->item->Str()).Str())) return false;
  return true;
}

int tPublicEnv::GetServerIP2(TMemoryStream& stream) {
  char host[1025] = {};
  if (gethostname(host, sizeof host - 1) != 0) return -1;
  // Nothing turns the server's IPv6 switch on: IPv4 only.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0) return -1;
  int count = 0;
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    const char* family = entry->ai_family == AF_INET ? "IPv4" : entry->ai_family == AF_INET6 ? "IPv6" : "AF_UNSPEC";
    char address[64] = {};
    if (entry->ai_family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr, address, sizeof address);
    else if (entry->ai_family == AF_INET6)
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr, address, sizeof address);
    stream.WriteVEKString(family, -1);
    stream.WriteVEKHandleT(static_cast<unsigned>(entry->ai_socktype), -1);
    stream.WriteVEKHandleT(static_cast<unsigned>(entry->ai_protocol), -1);
    stream.WriteVEKString(address, -1);
    ++count;
  }
  freeaddrinfo(found);
  return count;
}
