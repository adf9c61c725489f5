#include "vm/callstack.h"

#include "lib_base/assertexp.h"
#include "vm/function.h"

void tCallStack::push(tClassInstance* object, tFunction* function, int line, tStatList* args, int argCount,
                      tLocalEnv* local, tLocalEnv* privateFrame) {
  if (nodes.capacity() == 0) nodes.reserve(64);
  nodes.push_back({object, function, line, args, argCount, local, privateFrame});
  if (function) function->IncStackRefs();
}

void tCallStack::pop(tFunction* function, int line) {
  if (nodes.empty() || nodes.back().function != function || nodes.back().line != line)
    DoAssert("callstack", __LINE__, "Invalid pop on tCallStack", 0);
  nodes.pop_back();
  if (function) function->DecStackRefs();
}
