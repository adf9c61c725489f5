// tMonitorUserInfo: one connection of a server as its monitor reports it,
// and tMonitorUserInfoList, the owning array of them. The servers write the
// records field by field; TMemoryStream::ReadVEKMonitorUserInfo reads them in
// the order of the members below.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tMonitorUserInfo {
 public:
  tMonitorUserInfo() = default;
  virtual ~tMonitorUserInfo() = default;
  tMonitorUserInfo(const tMonitorUserInfo&) = delete;
  tMonitorUserInfo& operator=(const tMonitorUserInfo&) = delete;

  tString userName;      // user name of the connection
  tString computerName;  // the client's computer name
  unsigned threadId = 0; // the server thread serving the connection
  tString server;        // server address text (empty from an ordinary server)
  tString mainName;      // the main program being run
  tString environment;   // the environment the connection runs in
  tString loginTime;     // when the user connected
  tString elapsedTime;   // time connected, as a duration text
  int instrCount = 0;    // instructions executed
  int instrPerSec = 0;   // instructions per second
  tString remark;        // the connection's remark
  int memUsed = 0;       // memory used by the thread
  tString sid;           // the session id
  int ctreeTaskId = 0;   // task id at the c-tree engine
  tString clientType;    // the client type as text
  tString durationText;  // a further duration text; empty when its count is 0
};

class tMonitorUserInfoList : public tAutoArray<tMonitorUserInfo> {};
