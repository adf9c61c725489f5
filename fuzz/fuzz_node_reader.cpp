// Outside bytes through the compiled-object stream's node reader: reading may
// fail only with the engine's assertion (a read error or an incompatible
// node), never read past the data, leak, or recurse without bound; what it
// reads must be writable again (or refused with the assertion). The first
// byte picks the environment's flags. Every stored object the reader asks
// the repository for is the input itself, so lazy function bodies are read
// at whatever offsets the input claims. The host hooks are the language
// server's silent ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lib_base/assertexp.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"

namespace {

std::vector<unsigned char>& Input() {
  static std::vector<unsigned char> bytes;
  return bytes;
}

class InputRepository : public tManagerRpo {
 public:
  bool GetApoInfo(const char*, long double* date, eBuildType* build, eBinaryType*, int*, int*, int* size,
                  eRpoType* kind) override {
    *date = 0;
    *build = static_cast<eBuildType>(0);
    *size = static_cast<int>(Input().size());
    *kind = eRpoDefault;
    return true;
  }
  bool ReadApo(const char*, int size, void* bytes, eRpoType) override {
    if (static_cast<size_t>(size) != Input().size()) return false;
    if (size) memcpy(bytes, Input().data(), Input().size());
    return true;
  }
  eRpoType CurrentCompilingType() override { return eRpoDefault; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
};

// A built-in that calls may bind to and fold.
class Builtin : public tFunction {
 public:
  const char* name() override { return "ASC"; }
  bool canOptimize() override { return true; }
  void execute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    if (!args || args->Count() < 1 || (*args)[0]->Type() != 'N') RaiseRunError(frame, "argument error");
    *result = (*args)[0]->get_vekdouble();
  }
};

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (tAssertException* e) {
    delete e;
  }
}

void ReadBodies(tStreamable* node, tPublicEnv& env) {
  auto* program = dynamic_cast<tProgram*>(node);
  if (!program || !program->statEnv || !program->statEnv->functions) return;
  tFunctionList& functions = *program->statEnv->functions;
  for (int i = 0; i < functions.Count(); ++i)
    if (auto* function = dynamic_cast<tInterFunctionAbs*>(functions[i])) Guarded([&] { function->Block(&env); });
}

void Rewrite(tStreamable* node) {
  tInstrVarStream out;
  if (auto* value = dynamic_cast<tInstrVar*>(node))
    Guarded([&] { value->save(&out); });
  else if (auto* function = dynamic_cast<tInterFunctionAbs*>(node))
    Guarded([&] { function->save(&out); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    glbManagerRpoFactory = [](const char*) -> tManagerRpo* { return new InputRepository(); };
    return true;
  }();
  (void)installed;
  if (size == 0) return 0;
  const unsigned char flags = data[0];
  Input().assign(data + 1, data + size);

  Builtin builtin;
  tPublicEnv env;
  env.baseFrame.func(&builtin, 255);
  env.baseFrame.keepAsCompiled = flags & 1;
  env.baseFrame.noFolding = (flags >> 1) & 1;
  env.collectDeps = (flags >> 2) & 1;
  {
    tInstrVarStream& stream = env.getInstrVarStream();
    stream.loadBuff(reinterpret_cast<const char*>(Input().data()), static_cast<int>(Input().size()));
    std::vector<std::unique_ptr<tStreamable>> read;
    bool going = true;
    while (going && stream.Remaining() > 0) {
      going = false;
      Guarded([&] {
        read.emplace_back(stream.ReadNode());
        going = true;
      });
      if (stream.loadDepth != 0 || stream.saveDepth != 0) __builtin_trap();
    }
    for (auto& node : read) {
      ReadBodies(node.get(), env);
      Rewrite(node.get());
    }
  }
  env.baseFrame.unregister(&builtin);
  return 0;
}
