// A thin client in the same process: it records every request it receives
// and answers the scripted values in order, -1 once they run out (a failed
// exchange).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vm/env/protocol.h"

class FakeProtocol : public tProtocolAbs {
 public:
  int SVEK_APPBRINGTOFRONT(int flag, unsigned short component) override {
    return Record("SVEK_APPBRINGTOFRONT " + std::to_string(flag), component);
  }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short component) override { return Record("SVEK_RMTUPDFORCEUPDATE", component); }
  // The client's answer to the update check is the next scripted flag.
  int SVEK_CHECKFORUPDATE(unsigned char& mustEnd, unsigned short component) override {
    mustEnd = NextFlag();
    return Record("SVEK_CHECKFORUPDATE", component);
  }
  // The client's logical answer to the round trip is the next scripted flag.
  int SVEK_ISRMT64(unsigned char& answer, unsigned short component) override {
    answer = NextFlag();
    return Record("SVEK_ISRMT64", component);
  }
  int SVEK_WRITEPROFILESTR(const char* section, const char* key, const char* value, const char* file, bool& ok,
                           unsigned short component) override {
    ok = true;
    return Record(std::string("SVEK_WRITEPROFILESTR ") + section + " " + key + "=" + value + " [" + (file ? file : "") +
                      "]",
                  component);
  }

  std::deque<int> answers;
  // The out-flags of the requests that answer one, in order (0 once they
  // run out).
  std::deque<unsigned char> flags;
  // Each request as "<name> <arguments> @<component id>".
  std::vector<std::string> requests;

 private:
  unsigned char NextFlag() {
    if (flags.empty()) return 0;
    const unsigned char flag = flags.front();
    flags.pop_front();
    return flag;
  }
  int Record(const std::string& request, unsigned short component) {
    requests.push_back(request + " @" + std::to_string(component));
    if (answers.empty()) return -1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};
