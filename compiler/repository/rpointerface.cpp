#include <cmath>

#include "compiler/repository/rponorel.h"
#include "vm/objects/nativeclasses.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/nodes/vars.h"
#include "vm/values/varlist.h"

namespace {

tInstrVar* Arg(tStatList* args, int i) { return args && i < args->Count() ? (*args)[i] : nullptr; }

tString Text(tStatList* args, int i) {
  tInstrVar* value = Arg(args, i);
  return value && value->currentLetter() == 'C' ? value->get_tString() : tString("");
}

double Number(tStatList* args, int i) {
  tInstrVar* value = Arg(args, i);
  return value && value->currentLetter() == 'N' ? value->get_vekdouble() : 0;
}

// Truncated toward zero to a 32-bit integer; out of range gives 0.
int Int(tStatList* args, int i) {
  const double n = std::trunc(Number(args, i));
  return n >= -2147483648.0 && n <= 2147483647.0 ? static_cast<int>(n) : 0;
}

bool Logical(tStatList* args, int i) {
  tInstrVar* value = Arg(args, i);
  return value && value->currentLetter() == 'L' && static_cast<unsigned char>(*value) != 0;
}

// How many arguments the caller wrote (the whole list when nobody counted).
int Passed(tStatList* args) {
  if (!args) return 0;
  return args->passedCount >= 0 ? args->passedCount : args->Count();
}

void SetLogical(tInstrVar* result, bool on) {
  if (result) *result = static_cast<unsigned char>(on ? 1 : 0);
}

void SetText(tInstrVar* target, const tString& text) {
  if (target) *target = text;
}

constexpr int kReferenceNode = 61;

tClassInterface* MakeRpoInterface() { return new tRPOInterface(); }

}  // namespace

tRPOInterface::tRPOInterface() : tClassInterface("RPO", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  const struct {
    const char* name;
    char type;
  } properties[] = {{"ErrStr", 'C'},   {"ErrLine", 'N'},    {"ErrCol", 'N'}, {"Includes", 'A'},
                    {"Defines", 'A'}, {"MainHeader", 'C'}, {"ErrWrn", 'C'}};
  for (int i = 0; i < 7; ++i)
    members.Add(new tClassData(i + 1, properties[i].name, properties[i].type, 1, nullptr, nullptr, nullptr));
  const struct {
    const char* name;
    const char* signature;
  } methods[] = {{"New", "LO"},
                 {"Open", "CO"},
                 {"Close", ""},
                 {"StartBuild", "LR"},
                 {"EndBuild", ""},
                 {"Compile", "CRCRNRNRLO*O"},
                 {"RemProg", "CR"},
                 {"PreComp", "CRCR*R*R"},
                 {"SaveApo", "CRNRNRCR"},
                 {"Chksum", "CR"},
                 {"GetRpoInfo", ""},
                 {"GetApoInfo", "CR"},
                 {"BasicOpCB", "BR"},
                 {"SaveRes", "CRNRNRCR"},
                 {"GenPatch", "CRCRNRCR*O"},
                 {"Compile4GL", "CRCRNRNRLO*O"},
                 {"SaveApo4GL", "CRNRNRCR"},
                 {"GenFunctionCall", ""}};
  for (int i = 0; i < static_cast<int>(sizeof methods / sizeof methods[0]); ++i)
    AddMethod(new tMethod(methods[i].name, methods[i].signature, i));
}

void tRPOInterface::SetProperty(tClassInstance* object, int index, tInstrVar* value) {
  auto* rpo = static_cast<tRPONorel*>(object);
  if (!rpo || !value) return;
  auto text = [&](tString& field) {
    if (field.IsConst()) field = tString("");
    field = value->currentLetter() == 'C' ? value->get_tString() : tString("");
  };
  switch (index) {
    case 1:
      text(rpo->errStr);
      break;
    case 6:
      text(rpo->mainHeader);
      break;
    case 7:
      text(rpo->errWrn);
      break;
    case 2:
    case 3: {
      const double n = value->currentLetter() == 'N' ? std::trunc(value->get_vekdouble()) : 0;
      const int v = n >= -2147483648.0 && n <= 2147483647.0 ? static_cast<int>(n) : 0;
      (index == 2 ? rpo->errLine : rpo->errCol) = v;
      break;
    }
    case 4:
    case 5:
      if (value->currentLetter() == 'A') (index == 4 ? rpo->includes : rpo->defines).assign(*value);
      break;
    default:
      break;
  }
}

void tRPOInterface::GetProperty(tClassInstance* object, int index, tInstrVar* out) {
  auto* rpo = static_cast<tRPONorel*>(object);
  if (!rpo || !out) return;
  switch (index) {
    case 1:
      *out = rpo->errStr;
      break;
    case 6:
      *out = rpo->mainHeader;
      break;
    case 7:
      *out = rpo->errWrn;
      break;
    case 2:
      *out = static_cast<double>(rpo->errLine);
      break;
    case 3:
      *out = static_cast<double>(rpo->errCol);
      break;
    case 4:
      out->assign(rpo->includes);
      break;
    case 5:
      out->assign(rpo->defines);
      break;
    default:
      break;
  }
}

void tRPOInterface::GetValueType(tClassInstance*, int index, char& type) {
  static const char letters[] = "CNNAACC";
  if (index >= 1 && index <= 7) type = letters[index - 1];
}

void tRPOInterface::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args,
                               tInstrVar* result) {
  auto* rpo = static_cast<tRPONorel*>(object);
  if (index != tRPONorel::mNew && !rpo) return;
  switch (index) {
    case tRPONorel::mNew: {
      tPublicEnv* env = frame ? frame->app : nullptr;
      auto* created = new tRPONorel(env);
      created->ClassIntf(frame ? frame->cls("RPO", 1) : this);
      if (Passed(args) >= 1) created->standalone = Logical(args, 0);
      if (result)
        result->assignObj(created);
      else
        delete created;
      break;
    }
    case tRPONorel::mOpen: {
      tString name = Text(args, 0);
      SetLogical(result, rpo->Open(name));
      break;
    }
    case tRPONorel::mClose:
      SetLogical(result, true);
      rpo->Close();
      delete rpo;
      break;
    case tRPONorel::mStartBuild:
      SetLogical(result, rpo->StartBuild(Logical(args, 0) ? 1 : 0));
      break;
    case tRPONorel::mEndBuild:
      SetLogical(result, rpo->EndBuild());
      break;
    case tRPONorel::mCompile:
    case tRPONorel::mCompile4GL: {
      const unsigned char update = Passed(args) >= 5 ? (Logical(args, 4) ? 1 : 0) : 1;
      tString name = Text(args, 0), source = Text(args, 1), out("");
      const bool done = index == tRPONorel::mCompile
                            ? rpo->Compile(name, source, Number(args, 2), Int(args, 3), update, out)
                            : rpo->Compile4GL(rpo, name, source, Number(args, 2), Int(args, 3), update, out);
      SetLogical(result, done);
      SetText(Arg(args, 5), out);
      break;
    }
    case tRPONorel::mRemProg: {
      tString name = Text(args, 0);
      SetLogical(result, rpo->RemProg(name));
      break;
    }
    case tRPONorel::mSaveApo:
    case tRPONorel::mSaveApo4GL:
    case tRPONorel::mSaveRes: {
      tString name = Text(args, 0), data = Text(args, 3);
      bool done = false;
      if (index == tRPONorel::mSaveApo) done = rpo->SaveApo(name, Number(args, 1), Int(args, 2), data);
      if (index == tRPONorel::mSaveApo4GL) done = rpo->SaveApo4GL(name, Number(args, 1), Int(args, 2), data);
      if (index == tRPONorel::mSaveRes) done = rpo->SaveRes(name, Number(args, 1), Int(args, 2), data);
      SetLogical(result, done);
      break;
    }
    case tRPONorel::mChksum: {
      tString text = Text(args, 0);
      if (result) *result = tRPONorel::GenCheckSum(text);
      break;
    }
    case tRPONorel::mGetRpoInfo:
      if (result) {
        result->setNil();
        result->ValueType('A');
        rpo->GetRpoInfo(*result);
      }
      break;
    case tRPONorel::mGetApoInfo: {
      if (!result) break;
      result->setNil();
      eBuildType build = BUILD_NONE;
      eBinaryType binary = eBinNone;
      long double date = 0;
      int aux = 0, check = 0, size = 0;
      const tString name = Text(args, 0);
      if (!rpo->GetApoInfo(name.Str(), build, binary, date, aux, check, size)) break;
      result->ValueType('A');
      tVarList* list = result->get_tVarList();
      *list->newEle() = static_cast<double>(build);
      *list->newEle() = static_cast<double>(binary);
      *list->newEle() = date;
      *list->newEle() = static_cast<double>(aux);
      *list->newEle() = static_cast<double>(static_cast<unsigned>(check));
      *list->newEle() = static_cast<double>(size);
      break;
    }
    case tRPONorel::mGenPatch: {
      tStringList programs;
      tString master = Text(args, 0), dest = Text(args, 1), extra = Text(args, 3);
      const bool done = rpo->GenPatch(master, dest, Int(args, 2), extra, programs);
      SetLogical(result, done);
      tInstrVar* fifth = Arg(args, 4);
      if (done && Passed(args) == 5 && fifth && fifth->eType() == kReferenceNode) {
        fifth->setNil();
        fifth->ValueType('A');
        for (int i = 0; i < programs.GetCount(); ++i) *fifth->get_tVarList()->newEle() = tString(programs.GetString(i));
      }
      break;
    }
    case tRPONorel::mGenFunctionCall:
      rpo->GenFunctionCall(result);
      break;
    default:
      // PreComp and BasicOpCB do nothing.
      break;
  }
}

void RegisterRpoClass() { RegisterNativeClassMaker("tRPOInterface", MakeRpoInterface); }
