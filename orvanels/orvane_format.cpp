#include "orvanels/orvane_format.h"

#include "orvanels/log.h"

std::vector<lsTextEdit> RunNorelFormat(const std::string& filename, const std::string&,
                                       std::optional<int> startOffset, std::optional<int> endOffset) {
  LOG_INFO("RunNorelFormat for %s", filename.c_str());
  if (startOffset) LOG_INFO("Offset start/end: %d/%d", *startOffset, endOffset.value_or(*startOffset));
  return {};
}
