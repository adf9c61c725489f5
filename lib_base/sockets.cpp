// tSocket over BSD sockets.
//
// Linux stand-ins, decided here once:
// - There is no per-socket switch against the broken-pipe signal, so every
//   send passes MSG_NOSIGNAL instead; a send to a closed peer fails with
//   EPIPE and the process goes on.
// - Readiness waits use poll, which takes any descriptor number, instead of
//   select on descriptor sets (whose fixed size stops at 1,024 here). The
//   results keep select's meaning: hang-up and error count as readable,
//   urgent data as the exceptional condition, an interruption restarts the
//   wait with its full time.
// - Every socket, made or accepted, is close-on-exec from its first moment,
//   as the engine's files are: a command the server runs never inherits a
//   listener or a connection.
#include "lib_base/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "lib_base/assertexp.h"
#include "lib_base/hosthooks.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

bool glbIPV6Default = false;

bool GetocketIPV6Default() { return glbIPV6Default; }

namespace {

// The handle limit that descriptor sets are sized for, and one set's size in
// bytes; computed on the first socket construction (every thread computes
// the same values).
std::atomic<int> iNumHandles{-1};
std::atomic<int> nFDSize{-1};

int OpenSocket(int family, int type, int protocol) {
#ifdef SOCK_CLOEXEC
  return socket(family, type | SOCK_CLOEXEC, protocol);
#else
  const int fd = socket(family, type, protocol);
  if (fd != -1) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#endif
}

int AcceptSocket(int listener, sockaddr* address, socklen_t* size) {
#ifdef SOCK_CLOEXEC
  return accept4(listener, address, size, SOCK_CLOEXEC);
#else
  const int fd = accept(listener, address, size);
  if (fd != -1) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#endif
}

void ComputeHandleLimit() {
  if (iNumHandles.load(std::memory_order_relaxed) != -1) return;
  rlimit limit{};
  long n = 0;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) n = limit.rlim_cur > INT_MAX ? INT_MAX : static_cast<long>(limit.rlim_cur);
  if (n < 16000) n = 16000;
  nFDSize.store(static_cast<int>(static_cast<unsigned>(n) / 8 + 1), std::memory_order_relaxed);
  iNumHandles.store(static_cast<int>(n), std::memory_order_relaxed);
}

// What select would report for one descriptor.
struct Ready {
  bool readable = false;
  bool writable = false;
  bool exceptional = false;
};

// One readiness wait of at most the given time: above 0 ready, 0 timed out,
// -1 failed with errno set (EBADF for a closed descriptor, EINVAL for a
// negative time, as select).
int WaitReady(int fd, short events, long seconds, long microseconds, Ready& ready) {
  ready = Ready();
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  if (seconds < 0 || microseconds < 0) {
    errno = EINVAL;
    return -1;
  }
  timespec limit{};
  limit.tv_sec = seconds + microseconds / 1000000;
  limit.tv_nsec = (microseconds % 1000000) * 1000;
  pollfd entry{fd, events, 0};
  const int n = ppoll(&entry, 1, &limit, nullptr);
  if (n <= 0) return n;
  if (entry.revents & POLLNVAL) {
    errno = EBADF;
    return -1;
  }
  ready.readable = (events & POLLIN) && (entry.revents & (POLLIN | POLLRDNORM | POLLRDBAND | POLLHUP | POLLERR));
  ready.writable = (events & POLLOUT) && (entry.revents & (POLLOUT | POLLWRNORM | POLLWRBAND | POLLERR));
  ready.exceptional = (events & POLLPRI) && (entry.revents & POLLPRI);
  return ready.readable + ready.writable + ready.exceptional;
}

const char* Tr(const char* text, tString& keep) {
  keep = vekTr(text);
  return keep.Str();
}

// The text of an assertion caught inside Connect and Bind.
tString CaughtText(tAssertException* e) {
  tString a, b, text;
  text.sprintf("%s %s %s %s %u\n", e->message ? e->message : "assert failed", Tr("in file", a), e->file ? e->file : "",
               Tr("at line", b), e->line);
  return text;
}

constexpr char kNoAddress[] = "Address length returned 0 from Socket API";

}  // namespace

// ---- construction -------------------------------------------------------------------

void tSocketBase::GetSentStat(unsigned& count, unsigned& bytes, unsigned& largest) {
  count = sends;
  bytes = bytesSent;
  largest = largestSend;
}

void tSocketBase::GetRecvStat(unsigned& count, unsigned& bytes, unsigned& largest) {
  count = receives;
  bytes = bytesReceived;
  largest = largestReceive;
}

int tSocket::getFDSize() { return nFDSize.load(std::memory_order_relaxed); }

tSocket::tSocket() { ComputeHandleLimit(); }

tSocket::tSocket(const char* host, unsigned short port, int type_) { setup(host, port, type_); }

tSocket::tSocket(unsigned addr, unsigned short port, int type_) {
  tString host;
  if (addr == 0)
    host = glbIPV6Default ? "0::0" : "0.0.0.0";
  else
    vekinet_ntoa(htonl(addr), host);  // dotted text is in network byte order
  setup(host.Str(), port, type_);
}

tSocket::~tSocket() {
  Reset();
  for (int waits = 0; waits < 1000; ++waits) {
    {
      tCSLocker hold(lock);
      if (pendingAccepts <= 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void tSocket::setup(const char* host, unsigned short port, int type_) {
  busyThread = 0;
  reservedFlag = 0;
  addressLength = 0;
  descriptor = -1;
  srMode = srIdle;
  pendingAccepts = 0;
  ComputeHandleLimit();

  const int family = host && strchr(host, ':') ? AF_INET6 : AF_INET;
  if (!host) {
    SocketEcho("[tSocket] Error in srv setup: trying using lookup 127.0.0.1");
    host = "127.0.0.1";
  }
  Echo("[tSocket] Fam %i Srv %s Port %i Type %i\n", family, host, port, type_);

  std::string name(host);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  char service[8];
  snprintf(service, sizeof service, "%hu", port);
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = type_;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(name.c_str(), service, &hints, &found);
  if (rc != 0) {
    SetLastError(rc, "getaddrinfo");
    return;
  }
  memcpy(&address, found->ai_addr, std::min<size_t>(found->ai_addrlen, sizeof address));
  addressLength = static_cast<int>(found->ai_addrlen);
  type = type_;
  lastError = 0;

  int fd = -1;
  int error = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = OpenSocket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd != -1) break;
    error = errno;
  }
  descriptor = fd;
  SetLastError(fd == -1 ? error : 0, "tSocket setup");
  freeaddrinfo(found);
  if (lastError != 0) {
    Reset();
    descriptor = -1;
  }
}

// ---- diagnostics ----------------------------------------------------------------------

void tSocket::SocketEcho(const char* text) {
  timeval now{};
  gettimeofday(&now, nullptr);
  const time_t seconds = now.tv_sec;
  tm local{};
  veklocaltime(&seconds, &local);
  char when[32];
  strftime(when, sizeof when, "%y%m%d %H:%M:%S", &local);
  vekprintf("[%s.%d][Thread %u][SOCKET] Mode %i %s", when, static_cast<int>(now.tv_usec), vekThreadId(), srMode.load(),
            text);
}

void tSocket::Echo(const char* format, ...) {
  if (!verbose) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  SocketEcho(text.c_str());
}

int tSocket::GetLastErrorStr(tString& text) {
  text = GetOSerrnoStr(lastError);
  return lastError;
}

void tSocket::SetLastError(int code, const char* where) {
  lastError = code;
  if (code == 0 || !(verbose || errorVerbose)) return;
  tString reason, error, line;
  GetLastErrorStr(reason);
  line.sprintf("[SetLastError] %s %d (%s) Hnd %i on %s\n", Tr("Error", error), code, reason.Str(), Handle(), where);
  SocketEcho(line.Str());
}

int tSocket::Handle() {
  const int fd = descriptor;
  if (fd >= -1) return fd;
  tString a, b, c;
  vekLog(vlWarn, "\n[WARN ][SERVER] %s%lu%s%lld%s%d%s\n", Tr("[Thread ", a), static_cast<unsigned long>(vekThreadId()),
         Tr("] Invalid Handle in socket [", b), static_cast<long long>(fd), Tr("]. Error [", c), lastError, "]");
  descriptor = -1;
  return -1;
}

void tSocket::SetHandle(int fd) { descriptor = fd; }

void tSocket::CheckNotBusy(const char* what, unsigned line) {
  const unsigned busy = busyThread;
  if (busy == 0) return;
  tString text;
  text.sprintf("%s%u already running at thread %u in mode %d", what, vekThreadId(), busy, srMode.load());
  DoAssert("sockets.cpp", line, text.Str(), 0);
}

void tSocket::WarnCrossThread(const char* what, bool prefixInText) {
  const unsigned busy = busyThread;
  const unsigned me = vekThreadId();
  if (busy == 0 || busy == me) return;
  tString text, a, b;
  text.sprintf("%s%u while running at thread %u in mode %d", what, me, busy, srMode.load());
  if (prefixInText) {
    tString line;
    line.sprintf("%s%u%s%s\n", Tr("[Thread ", a), me, Tr("] [SOCKETS] ", b), text.Str());
    vekLog(vlWarn, "\n[WARN ][SERVER] %s", line.Str());
  } else {
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%s\n", Tr("[Thread ", a), me, Tr("] [SOCKETS] ", b), text.Str());
  }
}

void DumpBuffer(const unsigned char* data, int length) {
  for (int at = 0; at < length; at += 16) {
    const int n = std::min(16, length - at);
    char hex[49];
    char shown[17];
    for (int i = 0; i < n; ++i) {
      snprintf(hex + 3 * i, 4, "%02X ", data[at + i]);
      shown[i] = data[at + i] < 32 ? '_' : static_cast<char>(data[at + i]);
    }
    memset(hex + 3 * n, ' ', static_cast<size_t>(48 - 3 * n));
    hex[48] = '\0';
    shown[n] = '\0';
    vekprintf("%s%s%s%s\n", hex, "[", shown, "]");
  }
  vekprintf("\n");
}

// ---- descriptor operations ------------------------------------------------------------

int tSocket::Reset() {
  const int fd = Handle();
  if (fd == -1) return 0;
  tString sent;
  Echo("[Reset] Hnd %i %s %u Max %u IO %u Recv %u Max %u IO %u\n", fd, Tr("Sent", sent), bytesSent, largestSend, sends,
       bytesReceived, largestReceive, receives);
  WarnCrossThread("tSocket::Reset at Thread ", true);
  // Linger on with 0 seconds: the close resets the connection.
  const linger abortive{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  shutdown(fd, SHUT_RDWR);
  const int rc = close(fd);
  descriptor = -1;
  return rc;
}

bool tSocket::Close() {
  tString sent;
  Echo("[Close] Hnd %i %s %u Max %u IO %u\nBytes Recv %u Max %u IO %u\n", Handle(), Tr("Bytes Sent", sent), bytesSent,
       largestSend, sends, bytesReceived, largestReceive, receives);
  WarnCrossThread("tSocket::Close at Thread ", false);
  const int fd = Handle();
  if (fd == -1) return false;
  const int rc = close(fd);
  descriptor = -1;
  return rc == 0;
}

int tSocket::SetBlocking(bool blocking) {
  int nonBlocking = blocking ? 0 : 1;
  return ioctl(Handle(), FIONBIO, &nonBlocking);
}

bool tSocket::ShutDown(int how) {
  Echo("[ShutDown] Hnd %i\n", Handle());
  return shutdown(Handle(), how) == 0;
}

bool tSocket::SetSockOpt(int level, int option, const char* value, int length) {
  if (setsockopt(Handle(), level, option, value, static_cast<socklen_t>(length)) == 0) return true;
  SetLastError(errno, "SetSockOpt()");
  return false;
}

bool tSocket::GetSockOpt(int level, int option, char* value, int* length) {
  socklen_t n = length ? static_cast<socklen_t>(*length) : 0;
  if (getsockopt(Handle(), level, option, value, &n) != 0) {
    SetLastError(errno, "GetSockOpt()");
    return false;
  }
  if (length) *length = static_cast<int>(n);
  return true;
}

bool tSocket::IOCtlSocket(long request, unsigned* argument) {
  if (ioctl(Handle(), static_cast<unsigned long>(request), argument) == 0) return true;
  const int error = errno;
  tString text;
  Echo("[IOCtlSocket] %s %i\n", Tr("Error", text), error);
  return false;
}

int tSocket::SetBlockingMode(int nonBlocking) {
  unsigned value = static_cast<unsigned>(nonBlocking);
  return IOCtlSocket(FIONBIO, &value) ? 0 : GetLastError();
}

bool tSockConn::IsDataWaiting() {
  unsigned waiting = 0;
  return IOCtlSocket(FIONREAD, &waiting) && waiting != 0;
}

// ---- connecting, binding, accepting ---------------------------------------------------

// Connect and Bind return false on every exception raised inside them; an
// engine assertion (already logged) is recorded with the code 0.
template <class F>
bool tSocket::Guarded(F body) {
  try {
    return body();
  } catch (tAssertException* e) {
    const tString text = CaughtText(e);
    delete e;
    SetLastError(0, text.Str());
  } catch (...) {
  }
  return false;
}

bool tSocket::Connect() {
  return Guarded([&] {
    Echo("[Connect] Hnd %i\n", Handle());
    if (addressLength == 0) DoAssert("sockets.cpp", 587, kNoAddress, 0);
    if (connect(Handle(), reinterpret_cast<sockaddr*>(&address), static_cast<socklen_t>(addressLength)) != 0) {
      SetLastError(errno, "Connect()");
      return false;
    }
    SetBlockingMode(0);
    return true;
  });
}

bool tSocket::Connect(int seconds) {
  return Guarded([&] {
    Echo("[Connect] Hnd %i TimeOut %i\n", Handle(), seconds);
    if (seconds == 0) return Connect();
    SetBlockingMode(1);
    if (addressLength == 0) DoAssert("sockets.cpp", 644, kNoAddress, 0);
    if (connect(Handle(), reinterpret_cast<sockaddr*>(&address), static_cast<socklen_t>(addressLength)) != 0 &&
        errno != EWOULDBLOCK && errno != EINPROGRESS) {
      SetLastError(errno, "Connect()");
      return false;
    }
    if (!WaitForSend(seconds, 0)) return false;
    // A refused or failed connection is writable too; its pending error tells.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(Handle(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
      SetLastError(error, "Connect()");
      return false;
    }
    SetBlockingMode(0);
    return true;
  });
}

bool tSocket::Bind() {
  return Guarded([&] {
    Echo("[Bind] Hnd %i\n", Handle());
    if (addressLength == 0) DoAssert("sockets.cpp", 725, kNoAddress, 0);
    if (bind(Handle(), reinterpret_cast<sockaddr*>(&address), static_cast<socklen_t>(addressLength)) != 0) {
      SetLastError(errno, "Bind()");
      return false;
    }
    if (GetPort() == 0) {
      // The system picked the port: read it back so that GetPort reports it.
      socklen_t size = sizeof address;
      if (getsockname(Handle(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        SetLastError(errno, "Bind() - getsockname");
        return false;
      }
      addressLength = static_cast<int>(size);
    }
    return true;
  });
}

bool tSocket::Listen(unsigned backlog) {
  Echo("[Listen] Hnd %i MaxQueue %i\n", Handle(), static_cast<int>(backlog));
  if (type != SOCK_STREAM) return true;
  if (listen(Handle(), static_cast<int>(backlog)) == 0) return true;
  SetLastError(errno, "Listen()");
  return false;
}

bool tSocket::GetName() {
  socklen_t size = sizeof address;
  if (getsockname(Handle(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    SetLastError(errno, "GetName()");
    return false;
  }
  addressLength = static_cast<int>(size);
  return true;
}

bool tSocket::AcceptInto(tSocket* conn) {
  socklen_t size = sizeof conn->address;
  const int fd = AcceptSocket(Handle(), reinterpret_cast<sockaddr*>(&conn->address), &size);
  if (fd == -1) return false;
  conn->descriptor = fd;
  conn->addressLength = static_cast<int>(size);
  conn->type = SOCK_STREAM;
  return true;
}

tSocket* tSocket::Accept() {
  Echo("[Accept] Hnd %i\n", Handle());
  if (type != SOCK_STREAM) return nullptr;
  auto* conn = new tSocket();
  if (AcceptInto(conn)) return conn;
  const int error = errno;
  SetLastError(error, "Accept()");
  vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %u] Accept error [%d] errno [%d]\n", vekThreadId(), -1, error);
  delete conn;
  return nullptr;
}

tSocket* tSocket::AcceptWT(int seconds) {
  {
    tCSLocker hold(lock);
    ++pendingAccepts;
  }
  // Leaving is the last touch of the object: the destructor waits for it.
  struct Leave {
    tSocket* self;
    ~Leave() {
      tCSLocker hold(self->lock);
      --self->pendingAccepts;
    }
  } leave{this};

  Echo("[AcceptWT] Hnd %i TimeOut %i\n", Handle(), seconds);
  if (seconds > 0) {
    if (!WaitForReceive(seconds, 0)) return nullptr;
    SetBlockingMode(1);
  } else {
    SetBlockingMode(0);
  }
  if (type != SOCK_STREAM) return nullptr;
  auto* conn = new tSocket();
  if (!AcceptInto(conn)) {
    SetLastError(errno, "AcceptWT()");
    delete conn;
    return nullptr;
  }
  conn->SetBlockingMode(0);
  return conn;
}

// ---- moving bytes ------------------------------------------------------------------------

void tSocket::CountSend(int n, const void* data) {
  ++sends;
  bytesSent += static_cast<uint32_t>(n);
  largestSend = std::max(largestSend, static_cast<uint32_t>(n));
  if (!dumpVerbose) return;
  tString a, b;
  vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s\n", Tr("[Thread ", a), vekThreadId(), Tr("] Protocol data sent.", b));
  DumpBuffer(static_cast<const unsigned char*>(data), n);
}

void tSocket::CountReceive(int n, const void* data, bool translated) {
  ++receives;
  bytesReceived += static_cast<uint32_t>(n);
  largestReceive = std::max(largestReceive, static_cast<uint32_t>(n));
  if (!dumpVerbose) return;
  if (translated) {
    tString a, b;
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s\n", Tr("[Thread ", a), vekThreadId(), Tr("] Protocol data received.", b));
  } else {
    vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %u] Protocol data received.\n", vekThreadId());
  }
  DumpBuffer(static_cast<const unsigned char*>(data), n);
}

int tSocket::Send(void* data, unsigned length, int flags) {
  CheckNotBusy("tSocket::Send at Thread ", 1317);
  busyThread = vekThreadId();
  srMode = srSending;
  tString a, b;
  Echo("[Send] Hnd %i %s %i %s %i\n", Handle(), Tr("Size", a), static_cast<int>(length), Tr("Flags", b), flags);
  int n;
  do {
    errno = 0;
    n = static_cast<int>(send(Handle(), data, length, flags | MSG_NOSIGNAL));
  } while (n < 0 && errno == EINTR);
  if (n > 0)
    CountSend(n, data);
  else
    SetLastError(errno, "Send()");
  srMode = srSent;
  busyThread = 0;
  return n;
}

int tSocket::Receive(void* buffer, unsigned length, int flags, int seconds) {
  return ReceiveOnce(buffer, length, flags, seconds, 0, false);
}

int tSocket::ReceiveProt(void* buffer, unsigned length, int flags, int seconds, long microseconds) {
  return ReceiveOnce(buffer, length, flags, seconds, microseconds, true);
}

// The protocol form also waits in microseconds, and its texts are not translated.
int tSocket::ReceiveOnce(void* buffer, unsigned length, int flags, int seconds, long microseconds, bool prot) {
  CheckNotBusy("tSocket::Receive at Thread ", prot ? 1839 : 1686);
  busyThread = vekThreadId();
  srMode = srReceiving;
  if ((seconds >= 1 || microseconds >= 1) && !WaitForReceive(seconds, microseconds)) {
    ResetMode(srReceiveAgain);
    busyThread = 0;
    return 0;
  }
  if (!IsConnected(false)) {
    busyThread = 0;
    srMode = srReceived;
    return 0;
  }
  tString a, b, c;
  int n;
  for (;;) {
    errno = 0;
    if (prot)
      Echo("[Receive] Hnd %i wait for %i bytes - Flags %i TMO %i\n", Handle(), static_cast<int>(length), flags, seconds);
    else
      Echo("[Receive] Hnd %i %s %i bytes - %s %i TMO %i\n", Handle(), Tr("wait for", a), static_cast<int>(length),
           Tr("Flags", b), flags, seconds);
    n = static_cast<int>(recv(Handle(), buffer, length, flags));
    if (n > 0) break;
    if (n < 0 && errno == EINTR) {
      if (IsConnected(false)) continue;
      busyThread = 0;
      srMode = srReceived;
      return 0;
    }
    SetLastError(errno, "Receive()");
    break;
  }
  if (prot)
    Echo("[Receive] Hnd %i Received %i Bytes\n", Handle(), n);
  else
    Echo("[Receive] Hnd %i %s %i Bytes\n", Handle(), Tr("Received", c), n);
  if (n > 0) CountReceive(n, buffer, !prot);
  srMode = srReceived;
  busyThread = 0;
  return n;
}

int tSocket::ReceiveLine(char* buffer, int length, int seconds) {
  if (length > 0) memset(buffer, 0, static_cast<size_t>(length));
  Echo("[ReceiveLine] Hnd %i MaxLen %i TimeOut %i\n", Handle(), length, seconds);
  if (length < 2) return 0;
  int room = length - 1;
  int stored = 0;
  char* p = buffer;
  while (room > 0) {
    if (Receive(p, 1, 0, seconds) <= 0) break;
    bool afterCR = *p == '\r';
    ++p;
    --room;
    ++stored;
    // The byte after a CR decides: LF ends the line; another CR decides again.
    while (afterCR && room > 0) {
      if (Receive(p, 1, 0, 0) <= 0) return stored;
      const char c = *p;
      ++p;
      --room;
      ++stored;
      if (c == '\n') return stored;
      afterCR = c == '\r';
    }
  }
  return stored;
}

int tSocket::ReceiveDataBlock(char* buffer, int length, int seconds) {
  if (length > 0) memset(buffer, 0, static_cast<size_t>(length));
  Echo("[ReceiveDataBlock] Hnd %i MaxLen %i TimeOut %i\n", Handle(), length, seconds);
  if (length <= 0) return 0;
  int got = 0;
  while (got < length) {
    const int n = Receive(buffer + got, static_cast<unsigned>(length - got), 0, seconds);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

int tSocket::SendTo(sockaddr_in* to, void* data, unsigned length) {
  const int n =
      static_cast<int>(sendto(Handle(), data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(to), sizeof(sockaddr_in)));
  if (n < 1) SetLastError(errno, "SendTo()");
  return n;
}

int tSocket::ReceiveFrom(sockaddr_in* from, void* buffer, unsigned length) {
  socklen_t size = sizeof(sockaddr_in);
  const int n = static_cast<int>(recvfrom(Handle(), buffer, length, 0, reinterpret_cast<sockaddr*>(from), &size));
  if (n <= 0) SetLastError(errno, "ReceiveFrom()");
  return n;
}

// ---- waiting and probing ------------------------------------------------------------------

bool tSocket::WaitForReceive(long seconds, long microseconds) {
  tString text;
  Echo("[WaitForReceive] Hnd %i %s %i\n", Handle(), Tr("Seconds", text), static_cast<int>(seconds));
  while (Handle() != -1) {
    Ready ready;
    errno = 0;
    const int n = WaitReady(Handle(), POLLIN | POLLPRI, seconds, microseconds, ready);
    if (n >= 0 && !ready.exceptional) return ready.readable;
    if (errno == EINTR) continue;
    SetLastError(errno, "WaitForReceive()");
    return false;
  }
  return false;
}

bool tSocket::WaitForSend(long seconds, long microseconds) {
  Ready ready;
  return WaitReady(Handle(), POLLOUT, seconds, microseconds, ready) > 0 && ready.writable;
}

bool tSocket::IsConnected(bool telnet) {
  tString a, b;
  Echo("[IsConnected] Hnd %i %s %s\n", Handle(), Tr("Test", a), Tr(telnet ? "TELNET" : "GENSOCKET", b));
  if (!telnet) WarnCrossThread("tSocket::IsConnected at Thread ", false);
  const int fd = Handle();
  if (fd == -1) {
    Echo("[IsConnected] %s\n", Tr("INVALID SOCKET Handler", a));
    return false;
  }

  Ready ready;
  errno = 0;
  if (WaitReady(fd, POLLIN | POLLPRI, 0, 0, ready) < 0 || ready.exceptional) {
    SetLastError(errno, "IsConnected - select");
    return false;
  }

  SetBlockingMode(1);
  char byte;
  int peeked = static_cast<int>(recv(fd, &byte, 1, MSG_PEEK));
  const int peekError = errno;

  if (telnet) {
    static const unsigned char kAreYouThere[2] = {0xFF, 0xF6};  // Telnet IAC, AYT
    if (send(fd, kAreYouThere, 2, MSG_NOSIGNAL) < 1) {
      SetLastError(errno, "ISConnected - telnet");
      Echo("[IsConnected] %s %i\n", Tr("Telnet Socket Test Error", a), lastError);
      return false;
    }
  }

  if (peeked < 0) {
    switch (peekError) {
      case EINTR:
      case EINPROGRESS:
        SetBlockingMode(0);
        return true;
      case EFAULT:
      case EINVAL:
      case ENOTSOCK:
      case EMSGSIZE:
      case EISCONN:
      case EOPNOTSUPP:
        SetLastError(peekError, "IsConnected - Step(4)");
        return false;
      case ENETDOWN:
      case ENETRESET:
      case ESHUTDOWN:
      case ETIMEDOUT:
        SetLastError(peekError, "IsConnected - Step(3)");
        return false;
      case ECONNRESET:
        SetBlockingMode(0);
        SetLastError(ECONNRESET, "IsConnected - Step(2)");
        return false;
      case EWOULDBLOCK:
        peeked = 0;  // nothing to read yet
        break;
      default:
        vekLog(vlWarn, "\n[WARN ][SERVER] [tSocket::IsConnected    ][%s %u] %s [%d]\n", Tr("Thread", a), vekThreadId(),
               Tr("Socket error", b), peekError);
        break;
    }
  }

  SetBlockingMode(0);
  if (peeked < 0) {
    if (ready.readable) {
      Echo("[IsConnected] %s\n", Tr("Step(8) Error", a));
      SetLastError(peekError, "IsConnected - Step(8)");
    } else {
      Echo("[IsConnected] %s %i\n", Tr("Step(9) Error", a), peeked);
      SetLastError(peekError, "IsConnected - Step(9)");
    }
    return false;
  }
  if (ready.readable && peeked == 0) {
    Echo("[IsConnected] %s\n", Tr("Conection was closed by client", a));
    return false;
  }
  return true;
}

// ---- addresses --------------------------------------------------------------------------

unsigned short tSocket::GetPort() {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return 0;
}

void tSocket::GetIPStr(tString& text) {
  char buffer[46] = {};
  const char* shown = nullptr;
  if (address.ss_family == AF_INET)
    shown = vekinet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, buffer, sizeof buffer);
  else if (address.ss_family == AF_INET6)
    shown = vekinet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, buffer, sizeof buffer);
  if (!shown) {
    text = "";
    return;
  }
  // An IPv4 peer of a dual-stack listener reads "::ffff:a.b.c.d".
  static const char kMapped[] = "::ffff:";
  if (strncmp(buffer, kMapped, sizeof kMapped - 1) == 0 &&
      std::count(buffer, buffer + strlen(buffer), '.') == 3)
    text = buffer + sizeof kMapped - 1;
  else
    text = buffer;
}

void tSocket::SetIpAddress(const char* text, unsigned port) {
  std::string host(text ? text : "");
  std::string service = std::to_string(port);
  if (host.find('.') != std::string::npos && host.find(':') != std::string::npos) {
    const size_t colon = host.find(':');
    service = std::to_string(atoi(host.c_str() + colon + 1));
    host.resize(colon);
  }
  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    vekLog(vlError, "\n[ERROR][SERVER] SetIpAddress getaddrinfo ERROR: %s\n", gai_strerror(rc));
    return;
  }
  memcpy(&address, found->ai_addr, std::min<size_t>(found->ai_addrlen, sizeof address));
  freeaddrinfo(found);
}

bool tSocket::GetAddressFromName(const char* name, tString& text) {
  text = "0.0.0.0";
  char host[1024] = {};
  if (gethostname(host, sizeof host - 1) != 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0) return false;
  if (found && found->ai_addr) {
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
    text = dotted;
  } else {
    text = "127.0.0.1";
  }
  freeaddrinfo(found);
  return true;
}

bool tSocket::GetHostAddress(tString& text) {
  char host[1024] = {};
  if (gethostname(host, sizeof host - 1) != 0) return false;
  if (!GetAddressFromName(host, text)) return false;
  tString word;
  Echo("[GetHostAddress] Hnd %i %s %s\n", Handle(), Tr("Return", word), text.Str());
  return true;
}
