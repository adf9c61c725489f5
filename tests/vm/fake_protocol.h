// A thin client in the same process: it records every request it receives
// and answers the scripted values in order, -1 once they run out (a failed
// exchange).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vm/protocol.h"

class FakeProtocol : public tProtocolAbs {
 public:
  int SVEK_APPBRINGTOFRONT(int flag, unsigned short component) override {
    return Record("SVEK_APPBRINGTOFRONT " + std::to_string(flag), component);
  }

  std::deque<int> answers;
  // Each request as "<name> <arguments> @<component id>".
  std::vector<std::string> requests;

 private:
  int Record(const std::string& request, unsigned short component) {
    requests.push_back(request + " @" + std::to_string(component));
    if (answers.empty()) return -1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};
