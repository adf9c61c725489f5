// Messages of one server session grouped by source ("NOSOURCE" for those of
// no source), rendered as the JSON document the one-shot commands print.
// Placeholder: the least the command line needs; the build operations' full collection replaces it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorin {

struct CompileMessage {
  int32_t line = 0;
  int32_t column = 0;
  int32_t type = 0;  // 0 error, 1 warning, 2 information
  std::string message;
  std::string detail;  // not rendered
};

class CompileMessages {
 public:
  void add(const std::string& source, CompileMessage message);
  // {"msgs":[{"Key":source,"Value":[{"Line":n,"Column":n,"Type":n,"Message":"text"},...]},...]}
  std::string toJson() const;

 private:
  std::map<std::string, std::vector<CompileMessage>> bySource_;
};

}  // namespace quorin
