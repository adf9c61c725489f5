#include "vm/env/fileserverclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>

tFileServerClientAbs::tFileServerClientAbs(const char* address_, int port_, bool, tPublicEnv*)
    : address(address_ ? address_ : ""), port(port_) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<unsigned short>(port));
  if (port <= 0 || port > 65535 || inet_pton(AF_INET, address.Str(), &target.sin_addr) != 1) return;
  socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return;
  if (connect(socketFd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    close(socketFd);
    socketFd = -1;
  }
}

tFileServerClientAbs::~tFileServerClientAbs() {
  if (socketFd >= 0) close(socketFd);
}

bool tFileServerClientAbs::SetLockClientPort(int) { return isConnected(); }

namespace {
std::mutex sharedLock;
std::unique_ptr<tFileServerClientShared> sharedClient;
}  // namespace

tFileServerClientShared* tFileServerClientShared::Get(const char* address, int port, bool secure, tPublicEnv* env) {
  std::lock_guard<std::mutex> hold(sharedLock);
  if (!sharedClient) {
    auto made = std::make_unique<tFileServerClientShared>(address, port, secure, env);
    if (!made->isConnected()) return nullptr;
    sharedClient = std::move(made);
  }
  return sharedClient.get();
}

void tFileServerClientShared::Release() {
  std::lock_guard<std::mutex> hold(sharedLock);
  sharedClient.reset();
}
