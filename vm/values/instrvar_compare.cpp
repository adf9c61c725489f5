// Value comparison: -1, 0 or 1 by the left value's type letter.
#include "lib_base/decimal.h"  // before any other decNumber include

#include <strings.h>

#include <cmath>
#include <cstring>

#include "lib_base/dblround.h"
#include "lib_base/platform.h"
#include "lib_base/sortedfind.h"
#include "vm/values/afld.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contentread.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/objs.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

namespace {

// Numbers closer than this compare equal.
constexpr double kNumberTolerance = 0.00000005;

int Sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

template <class P>
int ByAddress(P* left, P* right) {
  return left < right ? -1 : left > right ? 1 : 0;
}

tCodeBlockRef* BodyOf(tCodeBlock* block) { return block ? block->compiled : nullptr; }

}  // namespace

tFunction* FindSortedMethod(tClassInterface* intf, const char* name) {
  int at = 0;
  const bool found = SortedFind(
      intf->methods.Count(),
      [&](int i) { return -CompareMethodNames(name, intf->methods[i]->name(), intf->nameCompareLength); }, at);
  return found ? intf->methods[at] : nullptr;
}

int CompareMethodNames(const char* a, const char* b, int length) {
  for (int i = 0; i < length; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca == 0 || cb == 0) return ca - cb;
    const int ma = ca & ~0x20;
    const int mb = cb & ~0x20;
    if (ma != mb) return ma - mb;
  }
  return 0;
}

int tInstrVar::_compare(tInstrVar& other, char leftLetter, char rightLetter, unsigned char prefix,
                        unsigned char caseSensitive, tLocalEnv* frame, tDebugger* debugger) {
  if (content && content == other.content) return 0;
  if (leftLetter != 'U' && rightLetter == 'U') return -1;
  switch (content ? *type : 'U') {
    case 'A':
      return ByAddress(get_tVarList(), other.get_tVarList());
    case 'B':
      return ByAddress(BodyOf(get_tCodeBlock()), BodyOf(other.get_tCodeBlock()));
    case 'C':
    case 'Y':
      return compareTexts(other, prefix, caseSensitive);
    case 'D': {
      const double d = xdblround(static_cast<double>(contentread::Day(resolve()) - contentread::Day(other.resolve())), 1);
      return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    case 'F': {
      if (other.Type() != 'F') return 1;
      tDecimal* left = contentread::Decimal(resolve());
      tDecimal* right = contentread::Decimal(other.resolve());
      if (!left || !right) return ByAddress(left, right);
      decNumber result;
      decNumberCompare(&result, &left->value, &right->value, &left->context);
      if (decNumberIsZero(&result)) return 0;
      return decNumberIsNegative(&result) && !decNumberIsNaN(&result) ? -1 : 1;
    }
    case 'L':
      return Sign(static_cast<long long>(contentread::Logical(resolve())) - contentread::Logical(other.resolve()));
    case 'N': {
      const double d = get_vekdouble() - other.get_vekdouble();
      return d < -kNumberTolerance ? -1 : d > kNumberTolerance ? 1 : 0;
    }
    case 'O':
      return compareObjects(other, frame, debugger);
    case 'U':
      return other.Type() != 'U' ? 1 : 0;
    default:
      return 0;
  }
}

int tInstrVar::compareTexts(tInstrVar& other, unsigned char prefix, unsigned char caseSensitive) {
  const tString right = other.get_tString();
  const tString left = contentread::Text(resolve());
  const int n = right.Len();
  // An empty right text takes the left text's length, so that only an empty
  // left text equals it.
  const int limit = n ? n : left.Len();
  const auto* l = reinterpret_cast<const unsigned char*>(left.Str());
  const auto* r = reinterpret_cast<const unsigned char*>(right.Str());
  int d = 0;
  if (!caseSensitive) {
    d = prefix ? strncasecmp(left.Str(), right.Str(), static_cast<size_t>(limit)) : _stricmp(left.Str(), right.Str());
  } else if (prefix) {
    for (int i = 0; i < limit; ++i) {
      if (l[i] != r[i]) {
        d = l[i] - r[i];
        break;
      }
      if (l[i] == 0) break;
    }
  } else {
    int i = 0;
    while (l[i] && l[i] == r[i]) ++i;
    d = l[i] - r[i];
  }
  return Sign(d);
}

int tInstrVar::compareObjects(tInstrVar& other, tLocalEnv* frame, tDebugger* debugger) {
  tClassInstance* left = get_tClassInstance();
  tClassInterface* intf = left ? left->ClassIntf() : nullptr;
  if (intf && FindSortedMethod(intf, "OperatorCompare")) {
    auto* args = new tStatList();
    args->Add(&other);
    tMethodCall call(static_cast<unsigned>(line), this, new tIdentifier(static_cast<unsigned>(line), "OperatorCompare"),
                     args);
    // Neither operand belongs to the call: both are taken out before it goes.
    struct Detach {
      tMethodCall& call;
      ~Detach() {
        if (call.args && call.args->Count() > 0) call.args->stats.RemoveLast();
        call.objectNode = nullptr;
      }
    } detach{call};
    call.run(frame, debugger);
    return static_cast<int>(std::trunc(call.get_vekdouble()));
  }
  return ByAddress(left, other.get_tClassInstance());
}

int tInstrVar::compare(tInstrVar& other, unsigned char prefix, tLocalEnv* frame) {
  const char left = Type();
  const char right = other.Type();
  if (left != 'U' && right == 'U') return -1;
  if (left != right) vmAssert(vmtag::kInstrVarSrc, __LINE__, "invalid typecast on compare", 1);
  return _compare(other, left, right, prefix, 1, frame, nullptr);
}
