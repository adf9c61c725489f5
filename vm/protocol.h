// The session interface of the thin client, as the environments reach it.
#pragma once

// Placeholder: the protocol interface of the thin-client session replaces these two classes; here only the requests the environments send.

// One session's requests to its thin client. Each takes a component id (0:
// the handle's own) last and answers -1 when it could not be sent or
// answered, otherwise 0.
class tProtocolAbs {
 public:
  virtual ~tProtocolAbs() = default;
  // Brings the client's window to the front.
  virtual int SVEK_APPBRINGTOFRONT(int flag, unsigned short component) = 0;
};

// The forwarding handle an application or component holds: every request
// goes to the bound implementation with the caller's component id, and
// answers -1 when none is bound.
class tProtocolHandler {
 public:
  tProtocolAbs* getProtocolImpl() const { return impl; }
  void setProtocolImpl(tProtocolAbs* implementation, int) { impl = implementation; }

  int SVEK_APPBRINGTOFRONT(int flag, unsigned short component = 0) {
    return impl ? impl->SVEK_APPBRINGTOFRONT(flag, component) : -1;
  }

 private:
  tProtocolAbs* impl = nullptr;  // not owned
};
