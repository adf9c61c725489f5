// Untrusted macro texts: any text compiled and run at run time, with the
// trap count raised as a speculative evaluation does, must neither crash,
// leak nor hang. Errors come out as run-time exceptions; a text that
// evaluates itself stops at the depth limit. No built-in is registered, so
// nothing the text calls can have side effects. The text is then translated
// into every language code and printed as Norel and C++ text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "db/dbenv/dbenv.h"
#include "lib_base/assertexp.h"
#include "rudex/sqlnodes.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (norelparse::RegisterNorelParser(), RegisterSqlNodes(), Halvor::DB::RegisterDBEnvFactory(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  tPublicEnv env;
  tRtErrorSuppression trapped(&env);
  tMacroAbs macro;
  // Twice through the cache (compiled, then reused), once into a list.
  for (int road = 0; road < 3; ++road) {
    tStatList list(0u);
    try {
      macro.doIt(text.c_str(), &env.baseFrame, nullptr, road == 1 ? 0 : 1, road == 2 ? &list : nullptr);
    } catch (tRtException* error) {
      delete error;
    } catch (tAssertException* failure) {
      delete failure;
    }
  }
  for (int code = 0; code <= 22; ++code) {
    tString out;
    try {
      env.translate(static_cast<eLanguage>(code), text.c_str(), code == 10 ? "" : ",", out);
    } catch (tRtException* error) {
      delete error;
    } catch (tAssertException* failure) {
      delete failure;
    }
  }
  // The macro program still holds the last translated text.
  try {
    tSrcFile norel;
    env.getMacroProgram()->transNorel(&env.baseFrame, norel);
    norel.sprintf();
    tSrcFile cpp;
    env.getMacroProgram()->transCpp(&env.baseFrame, cpp);
    cpp.sprintf();
  } catch (tRtException* error) {
    delete error;
  } catch (tAssertException* failure) {
    delete failure;
  }
  return 0;
}
