// The environment's client of the lock server.
#pragma once

#include "lib_base/stringz.h"

class tPublicEnv;

// Placeholder: the remote file server client of the jobs and RPC subsystem replaces these classes; here a client only
// opens a TCP connection to the lock server and answers whether it holds one.
class tFileServerClientAbs {
 public:
  tFileServerClientAbs(const char* address, int port, bool secure, tPublicEnv* env);
  virtual ~tFileServerClientAbs();
  tFileServerClientAbs(const tFileServerClientAbs&) = delete;
  tFileServerClientAbs& operator=(const tFileServerClientAbs&) = delete;

  bool isConnected() const { return socketFd >= 0; }
  // Tells the lock server this server's thin-client port; false without a
  // connection.
  bool SetLockClientPort(int port);
  // Asks for a lock on the file name, shared or exclusive (0x10); true when
  // granted. Placeholder: no lock protocol yet, so every lock is granted.
  virtual bool LockArq(const char*, int /*exclusive*/) { return true; }
  // Releases the lock on the file name.
  virtual void UnlockArq(const char*) {}
  const tString& Address() const { return address; }
  int Port() const { return port; }

 private:
  tString address;
  int port;
  int socketFd = -1;
};

// One connection per environment.
class tFileServerClient : public tFileServerClientAbs {
 public:
  using tFileServerClientAbs::tFileServerClientAbs;
};

// One connection shared by the process; the environments hold it but do not
// own it.
class tFileServerClientShared : public tFileServerClientAbs {
 public:
  using tFileServerClientAbs::tFileServerClientAbs;
  // The process's client for that server, made (and connected) on first use;
  // a client that did not connect is not kept.
  static tFileServerClientShared* Get(const char* address, int port, bool secure, tPublicEnv* env);
  // Forgets the process's client (tests and the last environment's end).
  static void Release();
};
