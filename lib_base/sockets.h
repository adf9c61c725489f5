// The engine's sockets. Every protocol layer holds a connection as a
// tSocketBase* and reaches it only through its virtual operations; tSocket
// implements them over BSD sockets, and the TLS and websocket layers derive
// from the same interface.
//
// Every operation runs on the caller's thread and blocks it. Time limits are
// whole seconds unless an operation also takes microseconds. Operations
// report failure by their result and record a system error number with
// SetLastError. Echo lines go to the console-print hook while the socket is
// verbose; warnings go to the log hook.
//
// One thread at a time sends or receives on a socket (a second one asserts).
// Close, Reset and IsConnected(false) may be called from another thread and
// are only logged; AcceptWT may run on several threads at once.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>

#include "lib_base/locks.h"
#include "lib_base/stringz.h"

class tSocket;

class tSocketBase {
 public:
  tSocketBase() = default;
  virtual ~tSocketBase() = default;
  tSocketBase(const tSocketBase&) = delete;
  tSocketBase& operator=(const tSocketBase&) = delete;

  virtual int Handle() = 0;
  virtual void SetHandle(int descriptor) = 0;
  // Abortive close; 0 when already closed, else the close result.
  virtual int Reset() = 0;
  virtual int GetLastError() = 0;
  virtual int GetLastErrorStr(tString& text) = 0;
  virtual void SetLastError(int code, const char* where) = 0;
  virtual int SetBlocking(bool blocking) = 0;
  virtual bool ShutDown(int how) = 0;
  virtual bool Close() = 0;
  virtual bool Listen(unsigned backlog) = 0;
  virtual bool Bind() = 0;
  virtual bool GetName() = 0;
  virtual bool Connect() = 0;
  virtual bool Connect(int seconds) { return Connect(); }
  virtual bool SetSockOpt(int level, int option, const char* value, int length) = 0;
  virtual bool GetSockOpt(int level, int option, char* value, int* length) = 0;
  virtual bool IOCtlSocket(long request, unsigned* argument) = 0;
  // The caller owns and deletes the connection returned.
  virtual tSocket* Accept() = 0;
  virtual tSocket* AcceptWT(int seconds) = 0;
  virtual tSocketBase* AcceptSslWT(int seconds) = 0;
  virtual int HandShakeSslWT(tSocketBase* socket) = 0;
  virtual bool IsConnected(bool telnet) = 0;
  virtual int SetBlockingMode(int nonBlocking) = 0;
  virtual int GetHostByAddr(int flag) = 0;
  virtual int Send(void* data, unsigned length, int flags) = 0;
  virtual int Receive(void* buffer, unsigned length, int flags, int seconds) = 0;
  virtual int ReceiveProt(void* buffer, unsigned length, int flags, int seconds, long microseconds) = 0;
  virtual int Receive(void* buffer, unsigned length) { return Receive(buffer, length, 0, 0); }
  virtual int ReceiveLine(char* buffer, int length, int seconds) = 0;
  virtual int ReceiveDataBlock(char* buffer, int length, int seconds) = 0;
  virtual bool WaitForReceive(long seconds, long microseconds) = 0;
  virtual bool WaitForSend(long seconds, long microseconds) = 0;
  virtual int SendTo(sockaddr_in* to, void* data, unsigned length) = 0;
  virtual int ReceiveFrom(sockaddr_in* from, void* buffer, unsigned length) = 0;
  virtual unsigned short GetPort() = 0;
  virtual void GetIPStr(tString& text) = 0;
  virtual void SetIpAddress(const char* text, unsigned port) {}
  virtual bool GetHostAddress(tString& text) = 0;
  virtual bool GetAddressFromName(const char* name, tString& text) = 0;
  virtual int GetType() = 0;
  virtual bool Initialize(bool flag) = 0;
  virtual bool isConnectionSecure() = 0;
  virtual void ResetMode(int mode) {}
  virtual void SetSync(bool on) {}
  virtual void GetSentStat(unsigned& sends, unsigned& bytes, unsigned& largest);
  virtual void GetRecvStat(unsigned& receives, unsigned& bytes, unsigned& largest);
  virtual void SetVerbose(bool on) { verbose = on; }
  virtual bool Verbose() { return verbose; }
  virtual void SetErrorVerbose(bool on) { errorVerbose = on; }
  virtual bool ErrorVerbose() { return errorVerbose; }
  virtual void SetDumpVerbose(bool on) { dumpVerbose = on; }
  virtual bool DumpVerbose() { return dumpVerbose; }
  virtual bool SetEnableGetPeerCertificate(bool on) { return false; }
  virtual bool IsEnabledGetPeerCertificate() { return false; }
  virtual int GetPeerCertificateStatusCode() { return 1; }
  // No certificate parser on a plain socket.
  virtual void* GetPeerCertificateParser() { return nullptr; }
  virtual int GetPeerCertificate() { return 1; }

 protected:
  bool verbose = false;
  bool errorVerbose = false;
  bool dumpVerbose = false;
  unsigned char reservedFlag = 0;
  tCriticalSection lock;  // guards pendingAccepts
  // Statistics of successful transfers, updated without a lock; they wrap.
  uint32_t bytesSent = 0;
  uint32_t bytesReceived = 0;
  uint32_t largestSend = 0;
  uint32_t largestReceive = 0;
  uint32_t sends = 0;
  uint32_t receives = 0;
  int32_t pendingAccepts = 0;  // threads inside AcceptWT
};

// Send/receive modes, recorded and reported only.
enum eSRMode {
  srIdle = 0,
  srSending = 1,
  srSent = 2,
  srReceiving = 3,
  srReceived = 4,  // also after a failed or empty receive
  srReceiveAgain = 5,  // a receive timed out
  srSendAgain = 6,  // set by a caller before a second send without a receive
};

class tSocket : public tSocketBase {
 public:
  // Unconnected: no address, stream type, no descriptor.
  tSocket();
  // Resolves host and port and opens a descriptor for the first address; a
  // host containing ':' is IPv6. type: 1 stream, 2 datagram.
  tSocket(const char* host, unsigned short port, int type);
  // address: an IPv4 number in host byte order, 0 for the any-address.
  tSocket(unsigned address, unsigned short port, int type);
  // Resets the connection, then waits up to about ten seconds for threads
  // still inside AcceptWT.
  ~tSocket() override;

  using tSocketBase::Receive;

  int Handle() override;
  void SetHandle(int descriptor) override;
  int Reset() override;
  int GetLastError() override { return lastError; }
  int GetLastErrorStr(tString& text) override;
  void SetLastError(int code, const char* where) override;
  int SetBlocking(bool blocking) override;
  bool ShutDown(int how) override;
  bool Close() override;
  bool Listen(unsigned backlog) override;
  bool Bind() override;
  bool GetName() override;
  bool Connect() override;
  bool Connect(int seconds) override;
  bool SetSockOpt(int level, int option, const char* value, int length) override;
  bool GetSockOpt(int level, int option, char* value, int* length) override;
  bool IOCtlSocket(long request, unsigned* argument) override;
  tSocket* Accept() override;
  tSocket* AcceptWT(int seconds) override;
  tSocketBase* AcceptSslWT(int) override { return nullptr; }
  int HandShakeSslWT(tSocketBase*) override { return 0; }
  bool IsConnected(bool telnet) override;
  int SetBlockingMode(int nonBlocking) override;
  int GetHostByAddr(int) override { return 0; }
  // One send; a partial send returns the smaller count and callers loop.
  int Send(void* data, unsigned length, int flags) override;
  // One receive: a positive count, 0 on time-out or a closed peer, -1 on failure.
  int Receive(void* buffer, unsigned length, int flags, int seconds) override;
  int ReceiveProt(void* buffer, unsigned length, int flags, int seconds, long microseconds) override;
  // One line ending in CR LF (both kept), at most length - 1 bytes, always
  // zero-terminated; a lone LF does not end a line.
  int ReceiveLine(char* buffer, int length, int seconds) override;
  int ReceiveDataBlock(char* buffer, int length, int seconds) override;
  bool WaitForReceive(long seconds, long microseconds) override;
  bool WaitForSend(long seconds, long microseconds) override;
  int SendTo(sockaddr_in* to, void* data, unsigned length) override;
  int ReceiveFrom(sockaddr_in* from, void* buffer, unsigned length) override;
  unsigned short GetPort() override;
  void GetIPStr(tString& text) override;
  void SetIpAddress(const char* text, unsigned port) override;
  bool GetHostAddress(tString& text) override;
  bool GetAddressFromName(const char* name, tString& text) override;
  int GetType() override { return type; }
  bool Initialize(bool) override { return true; }
  bool isConnectionSecure() override { return false; }
  void ResetMode(int mode) override { srMode = mode; }
  virtual void SocketEcho(const char* text);

  // Byte size of one descriptor set sized to the process's handle limit.
  static int getFDSize();

 private:
  void setup(const char* host, unsigned short port, int type);
  template <class F>
  bool Guarded(F body);
  int ReceiveOnce(void* buffer, unsigned length, int flags, int seconds, long microseconds, bool prot);
  // Echoes a printf-style line while verbose.
  void Echo(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The assertion of a busy socket, raised by a second sender or receiver.
  void CheckNotBusy(const char* what, unsigned line);
  // Logs a call from another thread while a send or receive runs.
  void WarnCrossThread(const char* what, bool prefixInText);
  void CountSend(int n, const void* data);
  void CountReceive(int n, const void* data, bool translated);
  bool AcceptInto(tSocket* conn);

  sockaddr_storage address{};  // remote for a client, local for a listener
  int addressLength = 0;       // 0: no address
  std::atomic<unsigned> busyThread{0};
  int type = SOCK_STREAM;
  int lastError = 0;
  std::atomic<int> descriptor{-1};
  std::atomic<int> srMode{srIdle};
};

// A connection of the engine's socket servers.
class tSockConn : public tSocket {
 public:
  using tSocket::tSocket;
  // Bytes are waiting to be read.
  bool IsDataWaiting();

  // A terminal session's bytes received and not consumed yet; it lives as
  // long as the connection.
  tString pendingInput;
};

// The any-address text is "0::0" instead of "0.0.0.0" (false; nothing sets it).
extern bool glbIPV6Default;
bool GetocketIPV6Default();

// Hex dump through the console-print hook: 16 bytes a line, a 48-character
// hex column, then the bytes between brackets (below 32 shown as '_').
void DumpBuffer(const unsigned char* data, int length);
