// A thin client for tests that accepts the requests every client must
// answer; fakes derive from it and override what they record.
#pragma once

#include "vm/env/protocol.h"

class QuietClient : public tProtocolAbs {
 public:
  int SVEK_APPBRINGTOFRONT(int, unsigned short) override { return 0; }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short) override { return 0; }
  int SVEK_CHECKFORUPDATE(unsigned char&, unsigned short) override { return 0; }
  int SVEK_WRITEPROFILESTR(const char*, const char*, const char*, const char*, bool&, unsigned short) override {
    return 0;
  }
};
