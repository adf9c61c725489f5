#include "bridge/operations/norel_compile_multi_thread.h"

namespace quorin {

int NorelCompileMultiThread::buildPPO(const std::string&) {
  reportNotAvailable("Preprocessing");
  return -1;
}

int NorelCompileMultiThread::compile(const std::string&) {
  reportNotAvailable("Compiling");
  return -1;
}

bool NorelCompileMultiThread::defragRpo() {
  reportNotAvailable("Defragmenting the repository");
  return false;
}

bool NorelCompileMultiThread::deleteSource(const std::string&) {
  reportNotAvailable("Deleting programs from the repository");
  return false;
}

}  // namespace quorin
