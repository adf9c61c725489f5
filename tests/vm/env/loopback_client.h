// A thin client for tests: its connection is a socket to a peer on the
// loopback interface that the test starts. A request goes to the peer as a
// 4-byte length and the fields separated by '\x1f'; the peer records it and
// answers a 4-byte button. The connection counts its reads and writes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vm/env/protocol.h"

namespace loopback {

// Writes or reads exactly `size` bytes; false when the socket ends first.
inline bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

inline bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The thin client's side: accepts one connection and answers every request
// with `answer` until the session closes it or the test stops it.
class Peer {
 public:
  explicit Peer(int32_t answer_) : answer(answer_) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    worker = std::thread([this] { Serve(); });
  }
  ~Peer() {
    Stop();
    if (worker.joinable()) worker.join();
    ::close(listener);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Closes the peer's end: the session sees its connection gone.
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    if (accepted >= 0) ::shutdown(accepted, SHUT_RDWR);
    ::shutdown(listener, SHUT_RDWR);
  }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
  }

  uint16_t port = 0;

 private:
  void Serve() {
    const int fd = ::accept(listener, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex);
      accepted = fd;
      if (stopped && fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if (fd < 0) return;
    for (;;) {
      uint32_t size = 0;
      if (!ReadAll(fd, &size, sizeof size)) break;
      std::string request(size, '\0');
      if (!ReadAll(fd, request.data(), size)) break;
      {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
      }
      if (!WriteAll(fd, &answer, sizeof answer)) break;
    }
    ::close(fd);
  }

  int32_t answer;
  int listener = -1;
  int accepted = -1;
  bool stopped = false;
  std::mutex mutex;
  std::vector<std::string> requests;
  std::thread worker;
};

// The session's connection to the peer, counting its traffic.
class Connection : public tConnection {
 public:
  explicit Connection(uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
  }
  ~Connection() override { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool IsConnected(int) override { return Connected(); }
  // Up while the socket is open and the peer has not closed its end.
  bool Connected() {
    if (fd < 0) return false;
    char probe;
    const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) Close();
    return fd >= 0;
  }
  bool Send(const std::string& data) {
    if (fd < 0 || !WriteAll(fd, data.data(), data.size())) return false;
    Count(iosOut, bytesOut, peakBytesOut, data.size());
    return true;
  }
  bool Receive(void* data, size_t size) {
    if (fd < 0 || !ReadAll(fd, data, size)) return false;
    Count(iosIn, bytesIn, peakBytesIn, size);
    return true;
  }

 private:
  static void Count(int& ios, int& bytes, int& peak, size_t size) {
    ++ios;
    bytes += static_cast<int>(size);
    if (static_cast<int>(size) > peak) peak = static_cast<int>(size);
  }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
};

// The protocol over the connection: message boxes travel to the peer.
class Client : public tProtocolAbs {
 public:
  explicit Client(uint16_t port) : connection(port) {}
  int SVEK_APPBRINGTOFRONT(int, unsigned short) override { return -1; }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short) override { return -1; }
  int SVEK_CHECKFORUPDATE(unsigned char&, unsigned short) override { return -1; }
  int SVEK_WRITEPROFILESTR(const char*, const char*, const char*, const char*, bool&, unsigned short) override {
    return -1;
  }
  int SVEK_MESSAGEBOX(const char* text, const char* caption, int style, int& answer, unsigned short) override {
    const std::string body =
        std::string("MESSAGEBOX\x1f") + caption + "\x1f" + std::to_string(style) + "\x1f" + text;
    const uint32_t size = static_cast<uint32_t>(body.size());
    int32_t button = -1;
    if (!connection.Send(std::string(reinterpret_cast<const char*>(&size), sizeof size) + body) ||
        !connection.Receive(&button, sizeof button))
      return answer = -1;
    answer = button;
    return 0;
  }
  tConnection* Connection() override { return connection.Connected() ? &connection : nullptr; }
  bool Connected() override { return connection.Connected(); }
  void noinactiveerror(int on) override { inactiveErrorOff = on; }
  void setInactiveTimeout(int seconds) override { timeout = seconds; }

  loopback::Connection connection;
  int inactiveErrorOff = 0;
  int timeout = -1;
};

}  // namespace loopback
