#include "orvanels/orvane_linter.h"

#include "orvanels/log.h"

void OrvaneLinter::callNorelC(std::string, std::string path, const std::string&, std::vector<lsDiagnostic>&) {
  LOG_INFO("OrvaneLinter::callNorelC (%s)", path.c_str());
}
