// What the engine's language class "tFtpClient" asks of the FTP client. The
// protocol client lives with the network protocol clients, above the
// machine's view: it derives from tFtpClientAbs (or is adapted to it) and
// fills glbFtpClientFactory at start-up; the class sees only this surface.
#pragma once

#include "lib_base/stringz.h"

// One entry of the current directory's listing.
struct VEK_DIRINFOTag {
  tString name;
  double size = 0;
  int day = 0, month = 0, year = 0;
  int hour = 0, minute = 0;
  bool directory = false;
};

// Asked after each block of a transfer whether to go on (1) or stop (0).
class tFtpTransferStatus {
 public:
  virtual ~tFtpTransferStatus() = default;
  virtual int ReceiveFileStatus(int block) = 0;
  virtual int SendFileStatus(int block) = 0;
};

// The FTP client. Every operation answers the client's result code, 0 on
// success. Text arguments may be null (the caller had no value). Not
// thread-safe: one client belongs to one application thread.
class tFtpClientAbs : public tFtpTransferStatus {
 public:
  virtual int FTPConnect(const char* host, const char* user, const char* password, const char* account) = 0;
  virtual int Close() = 0;
  virtual int ReceiveFile(const char* remote, const char* local) = 0;
  virtual int ResumeReceiveFile(const char* remote, const char* local) = 0;
  virtual int SendFile(const char* local, const char* remote) = 0;
  virtual int RenameFile(const char* from, const char* to) = 0;
  virtual int DeleteFile(const char* name) = 0;
  // Writes at most `size` bytes (the terminating zero included).
  virtual int GetCurDir(char* buffer, int size) = 0;
  virtual int ChDir(const char* name) = 0;
  virtual int CdUp() = 0;
  virtual int MkDir(const char* name) = 0;
  virtual int RmDir(const char* name) = 0;
  virtual int NoOp() = 0;
  // Fetches the listing of the current directory.
  virtual int GetDirInfo() = 0;
  virtual int GetDirInfoCount() = 0;
  // Entry n's text, at most size - 1 characters; 1 when n is out of range.
  virtual int GetDirEntry(int n, char* buffer, int size) = 0;
  // Entry n parsed; 39 when n is out of range.
  virtual int GetDirEntry(int n, VEK_DIRINFOTag* entry) = 0;
  virtual int GetHelp(const char* text) = 0;
  virtual int Quote(const char* line) = 0;
  virtual int GetMultiLineResponseLineCount() = 0;
  // Line n of the last multi-line response; null when there is none.
  virtual const char* GetMultiLineResponse(int n) = 0;
  virtual const char* GetLastResponse() = 0;
  virtual void GetLastError(tString& text) = 0;

  virtual int GetTransferType() = 0;
  virtual int SetTransferType(int type) = 0;
  virtual int GetTransferMode() = 0;
  virtual void SetTransferMode(int mode) = 0;
  virtual int GetConnectTimeout() = 0;
  virtual void SetConnectTimeout(int seconds) = 0;
  virtual int GetTransferStructure() = 0;
  virtual void SetTransferStructure(int structure) = 0;
  virtual bool GetFireWallMode() = 0;
  virtual void SetFireWallMode(bool on) = 0;
  virtual int GetDataPort() = 0;
  virtual void SetDataPort(int port) = 0;
  virtual int GetControlPort() = 0;
  virtual void SetControlPort(int port) = 0;
  virtual bool GetUseIPConnection() = 0;
  virtual void SetUseIPConnection(bool on) = 0;

  // Whether an abort of the running transfer was requested.
  virtual bool IsAborted() = 0;
  // The client's own answers: go on until an abort is requested.
  int ReceiveFileStatus(int) override { return IsAborted() ? 0 : 1; }
  int SendFileStatus(int) override { return IsAborted() ? 0 : 1; }

  // Whom a transfer asks after each block: the client itself unless the
  // object holding it takes over.
  tFtpTransferStatus* transferStatus = this;
};

// Makes a client with its defaults (not connected); null when the engine
// has none.
using tFtpClientFactory = tFtpClientAbs* (*)();
extern tFtpClientFactory glbFtpClientFactory;
