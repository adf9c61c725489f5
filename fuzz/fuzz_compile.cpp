// Untrusted sources: a program's compile must neither crash, leak nor hang on
// any text, as a ".gdw" and as a ".yelk" source, with compile messages
// reported and suppressed; every failure ends as a compile error and no
// exception leaves compile. The same bytes are a thin client's version text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "db/dbenv/dbenv.h"
#include "rudex/sqlnodes.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (norelparse::RegisterNorelParser(), RegisterSqlNodes(), Halvor::DB::RegisterDBEnvFactory(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  tPublicEnv env;
  for (const char* name : {"fuzz.gdw", "fuzz.yelk"}) {
    for (bool messages : {true, false}) {
      auto program = std::make_unique<tProgram>(name, &env);
      env.getYaccClass()->setMessagesSuppressed(!messages);
      int line = 0, column = 0;
      tString message;
      program->compile(text.c_str(), &env, line, column, message, 0, 0, 0);
      env.getYaccClass()->setMessagesSuppressed(true);
    }
  }
  env.setGlobalClientVersion(text.c_str());
  int major = 0, minor = 0, build = 0, revision = 0;
  env.getGlobalClientVersion(major, minor, build, revision);
  env.getGlobalClientSvnRev();
  return 0;
}
