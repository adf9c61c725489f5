// The application's side of the code-coverage collector.
#include "vm/codecoverage.h"

#include "lib_base/veklog.h"
#include "vm/publicenv.h"

tCodeCoverage* tPublicEnv::getCoverage() const { return dynamic_cast<tCodeCoverage*>(debugger); }

void tPublicEnv::setCoverage(tCodeCoverage* coverage) {
  if (coverage && debugger && debugger != coverage) {
    vekLog(vlWarn, "Unable to set Coverage on Thread %ld -- Already being DEBUGGED.", static_cast<long>(ThreadID()));
    return;
  }
  debugger = coverage;
}
