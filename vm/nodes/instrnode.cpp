// Node defaults with behaviour of their own: the tree walk step, the C++
// translation placeholder, and the source text buffer of translations.
#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/values/instrvar.h"
#include "vm/print/srcfile.h"
#include "vm/values/vmdiag.h"

namespace {

// Nodes the report-counter walks pass over without a word: references,
// exits, member access, and the 4GL labels, jumps, handlers and exits.
constexpr int kSilentOnReportWalk[] = {61, 74, 77, 2090, 2091, 2100, 2129, 2141, 2142, 2143, 2162};

bool SilentOnReportWalk(int code) {
  for (int silent : kSilentOnReportWalk)
    if (silent == code) return true;
  return false;
}

}  // namespace

tInstrVar* tInstrVar::walkNode(eWalkOp op, void*) {
  const int code = eType();
  switch (static_cast<int>(op)) {
    case eWalkReportCounter:
    case eWalkReportCounterOnLastRow:
      if (!SilentOnReportWalk(code))
        vekprintf(
            "%s%d - %d\n",
            vekTr("tInstrVar::walkNode walkOp: eWalkReportCounter/eWalkReportCounterOnLastRow - eType: ").Str(),
            static_cast<int>(op), code);
      break;
    case 8:
    case 9:
    case 10:
      break;
    default:
      vekprintf("%s%d%s%d\n", vekTr("tInstrVar::walkNode walkOp: ").Str(), static_cast<int>(op),
                vekTr(" - eType: ").Str(), code);
      vmAssert("instrvar", 79, "method walkNode not implemented!");
  }
  return this;
}

bool tInstrVar::transCpp(tLocalEnv*, tSrcFile& target) {
  target.expr = tString();
  target.expr = "tInstrVar()";
  return true;
}

// ---- Source text buffer ----------------------------------------------------

tSrcFileBase::~tSrcFileBase() { Destroy(); }

tString tSrcFileBase::Indentation() const { return indent > 0 ? tString(2 * indent + 1, ' ') : tString(); }

tString* tSrcFileBase::line(int n) {
  if (n == -1) {
    last = Count();
    auto* fresh = new tString(Indentation());
    Add(fresh);
    return fresh;
  }
  if (n != 0) last = n;
  while (Count() < n) Add(new tString(Indentation()));
  if (n == 0) {
    scratch = tString();
    return &scratch;
  }
  tString* text = Get(n - 1);
  if (text->Len() == 0 && indent > 0) *text += Indentation();
  return text;
}

tString tSrcFileBase::sprintf() {
  // Room for every line first: appending line by line to a text that grows
  // only as far as each append needs copied the whole text again each time.
  long long total = 1;
  for (int i = 0; i < Count(); ++i) total += Get(i)->Len() + 1;
  tString all(total < 0x7FFFFFF0 ? static_cast<int>(total) : 0);
  for (int i = 0; i < Count(); ++i) {
    all += *Get(i);
    all += "\n";
  }
  return all;
}
