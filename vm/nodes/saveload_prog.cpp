// Program, function, annotation, class and member records.
//
//   function base   header, byte: option, text: name, flag: has a body,
//                   i32 parameter count and one text per parameter, u32 body
//                   offset, u32 body length, then the body's record when it
//                   has one. The writer patches offset and length in place
//                   after the body: the offset counts from the start of the
//                   stored object.
//   user function   the base record; when it has annotations, "A", a byte
//                   count (at most 127) and the annotation records; a byte:
//                   the kind letter; text: the registered name (a symbol);
//                   u32: the full source line
//   method          the user-function record, flag: an inherited call
//                   follows, then its identifier node and argument node
//   code block      the base record, then text: the source (a symbol)
//   program         program.h; class and member records classinst.h and
//                   classintf.h
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/vektr.h"
#include "vm/nodes/codeblockref.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/program.h"
#include "vm/nodes/saveload.h"
#include "vm/values/vmdiag.h"

using saveload::LoadOptional;
using saveload::SaveNode;
using saveload::SaveOptional;

namespace {

// Function kinds by letter, in kind order.
constexpr char kKindLetters[] = "FMTIEL";

char KindLetter(int kind) { return kind >= 0 && kind <= 5 ? kKindLetters[kind] : 'F'; }

int KindOfLetter(char letter) {
  for (int kind = 0; kind <= 5; ++kind)
    if (kKindLetters[kind] == letter) return kind;
  return eFuncNormal;
}

// Restores the stream's current program however the scope ends.
class CurProgramScope {
 public:
  CurProgramScope(tInstrVarStream* stream_, tInstrVar* program) : stream(stream_), saved(stream_->curProgram) {
    stream->curProgram = program;
  }
  ~CurProgramScope() { stream->curProgram = saved; }
  CurProgramScope(const CurProgramScope&) = delete;
  CurProgramScope& operator=(const CurProgramScope&) = delete;

 private:
  tInstrVarStream* stream;
  tInstrVar* saved;
};

void SaveFunctionNode(tFunction* function, tInstrVarStream* stream) {
  auto* node = dynamic_cast<tInterFunctionAbs*>(function);
  if (!node) vmAssert(saveload::kFile, __LINE__, "Cannot store a node record: a required node is missing");
  node->save(stream);
}

// A call of the function for the program's INIT or EXIT slot.
tInterFunctionCall* CallOf(tInterFunctionAbs* function) {
  auto* call = new tInterFunctionCall(0, nullptr);
  call->function = function;
  call->SetFuncName(function->name());
  call->args = new tStatList();
  return call;
}

// A decimal number of the member type text, clamped to 32 bits.
int TypeTextNumber(const char* text) {
  const long long n = strtoll(text, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

}  // namespace

// ---- Functions ------------------------------------------------------------------------

void tInterFunctionAbs::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStreamable::save(stream);
  stream->WriteVEKChar(option, -1);
  stream->WriteVEKString(fname);
  stream->WriteVEKBoolean(body ? 1 : 0);
  stream->WriteVEKInt(Count(), -1);
  for (int i = 0; i < Count(); ++i) stream->WriteVEKString(Get(i)->name);
  const unsigned patchAt = stream->HeaderSize() + stream->Position();
  stream->WriteVEKUint(bodyOffset, -1);
  stream->WriteVEKUint(bodyLength, -1);
  if (!body) return;
  const unsigned start = stream->Position();
  body->save(stream);
  bodyOffset = start;
  bodyLength = stream->Position() - start;
  stream->WriteVEKUint(bodyOffset, static_cast<int>(patchAt));
  stream->WriteVEKUint(bodyLength, static_cast<int>(patchAt + 4));
}

void tInterFunctionAbs::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStreamable::load(stream);
  option = stream->ReadVEKChar(-1, true);
  fname = tString(stream->ReadVEKString());
  const bool hasBody = stream->ReadVEKBoolean();
  const int parameters = stream->ReadVEKInt(-1, true);
  if (parameters > 0) {
    // Each name takes at least its zero byte.
    saveload::CheckReadCount(stream, parameters, 1, "Invalid TMemoryStream::ReadVEKString");
    SetCapacity(std::max(Count(), parameters));
  }
  for (int i = 0; i < parameters; ++i) Add(new tParmDefDet(stream->ReadVEKString().Str(), 'U', nullptr));
  bodyOffset = stream->ReadVEKUint(-1, true);
  bodyLength = stream->ReadVEKUint(-1, true);
  if (!hasBody) return;
  tPublicEnv* env = stream->env;
  const bool keep = env && env->baseFrame.keepAsCompiled;
  if (!keep && (eType() == 67 || eType() == 68)) {
    // Left in the stored object: read on first use.
    stream->Position(stream->Position() + std::min(bodyLength, stream->Remaining()));
    return;
  }
  body = stream->ReadInstrVar();
}

void tInterFunction::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  saveload::CheckCount(annotations.Count(), 127, "annotations of one function or member");
  tInterFunctionAbs::save(stream);
  if (annotations.Count() > 0) {
    stream->WriteVEKChar('A', -1);
    SaveAnnotations(annotations, stream);
  }
  stream->WriteVEKChar(KindLetter(kind), -1);
  stream->WriteVEKString(tString(regName ? regName : ""));
  stream->WriteVEKUint(static_cast<unsigned>(line), -1);
}

void tInterFunction::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInterFunctionAbs::load(stream);
  char letter = stream->ReadVEKChar(-1, true);
  if (letter == 'A') {
    LoadAnnotations(annotations, stream, program, this);
    letter = stream->ReadVEKChar(-1, true);
  }
  kind = KindOfLetter(letter);
  regName = stream->ReadVEKSymTab(nullptr, 0);
  line = static_cast<int>(stream->ReadVEKUint(-1, true));
}

void tInterMethod::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInterFunction::save(stream);
  stream->WriteVEKBoolean(inherited ? 1 : 0);
  if (!inherited) return;
  SaveNode(inherited->identifier, stream);
  SaveNode(inherited->arguments, stream);
}

void tInterMethod::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInterFunction::load(stream);
  if (!stream->ReadVEKBoolean()) return;
  std::unique_ptr<tInstrVar> identifier(stream->ReadInstrVar());
  std::unique_ptr<tInstrVar> arguments(stream->ReadInstrVar());
  delete inherited;
  inherited = new tInheritedCallDef(identifier.release(), arguments.release());
}

// ---- Programs -------------------------------------------------------------------------

void tProgramAbs::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStaticEnv* own = staticEnv();
  tClassInterfaceList& classes = own->ClassList();
  tFunctionList& functions = own->FunctionList();
  saveload::CheckCount(classes.Count(), 65535, "classes in one program");
  saveload::CheckCount(functions.Count(), 65535, "functions in one program");
  tBeginSequence::save(stream);
  if (!staticDefs) staticDefs = new tStatList();
  staticDefs->save(stream);
  stream->WriteVEKUint16(static_cast<unsigned short>(classes.Count()), -1);
  for (int i = 0; i < classes.Count(); ++i) classes[i]->save(stream);
  stream->WriteVEKUint16(static_cast<unsigned short>(functions.Count()), -1);
  for (int i = 0; i < functions.Count(); ++i) SaveFunctionNode(functions[i], stream);
}

void tProgramAbs::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  env = stream->env;
  tBeginSequence::load(stream);
  tStatList* definitions = stream->ReadNodeAs<tStatList>();
  delete staticDefs;
  staticDefs = definitions;
  tStaticEnv* own = staticEnv();
  CurProgramScope current(stream, this);

  const unsigned classCount = stream->ReadVEKUint16(-1, true);
  for (unsigned i = 0; i < classCount; ++i) {
    tClassInterface* cls = tClassInterface::load(stream, this);
    if (own->ClassList().Add(cls) != cls) {
      // A second class of one name: the first one stands.
      delete cls;
      continue;
    }
    if (env) env->ClassList().Add(cls);
  }

  const unsigned functionCount = stream->ReadVEKUint16(-1, true);
  tFunctionList& functions = own->FunctionList();
  if (functionCount)
    functions.SetCapacity(functions.Count() + static_cast<int>(std::min(functionCount, stream->Remaining())));
  for (unsigned i = 0; i < functionCount; ++i) {
    tInterFunctionAbs* function = stream->ReadNodeAs<tInterFunctionAbs>();
    if (eType() == 1) function->program = this;
    functions.Add(function);
    auto* user = dynamic_cast<tInterFunction*>(function);
    const int kind = user ? user->kind : eFuncNormal;
    if (kind != eFuncT && env) env->baseFrame.func(function, 255);
    if (!function->program || !env) continue;
    // The first INIT and EXIT functions become the program's calls; the
    // source name is listed once the program record has read it.
    if (kind == eFuncExit && !exitCall) {
      exitCall = CallOf(function);
      listExit = 1;
    } else if (kind == eFuncInit && !initCall) {
      initCall = CallOf(function);
      listInit = 1;
    }
  }
}

void tProgram::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  // The code tells the reader whether the resource stream follows.
  typeCode = hasResource ? 104 : 1;
  struct Restore {
    int& code;
    ~Restore() { code = 1; }
  } restore{typeCode};
  tProgramAbs::save(stream);
  stream->WriteVEKString(srcName);
  if (hasResource) stream->WriteStream(&resource);
}

void tProgram::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  {
    CurProgramScope current(stream, this);
    tProgramAbs::load(stream);
    SrcName(stream->ReadVEKString().Str());
    // The dialect is not part of the record: it follows from the name, as
    // when the program was compiled.
    if (env) SetDialectFlags(env);
    if (env && vmlist::IndexOf(env->getProgramList(), this) < 0) env->getProgramList().Add(this);
  }
  if (hasResource) stream->ReadStream(&resource, true);
  if (env && listInit) env->getInitProgs().getConstTabRef(srcName);
  if (env && listExit) env->getExitProgs().getConstTabRef(srcName);
  listInit = listExit = 0;
}

// ---- Classes and members --------------------------------------------------------------

void tClassInterface::save(tInstrVarStream* stream) {
  saveload::CheckCount(members.Count(), 65535, "members in one class");
  saveload::CheckCount(methodList.Count(), 65535, "methods in one class");
  stream->WriteVEKString(className);
  stream->WriteVEKString(parentName);
  stream->WriteVEKUint16(static_cast<unsigned short>(members.Count()), -1);
  for (int i = 0; i < members.Count(); ++i) members[i]->save(stream);
  stream->WriteVEKUint16(static_cast<unsigned short>(methodList.Count()), -1);
  for (int i = 0; i < methodList.Count(); ++i) SaveFunctionNode(methodList[i], stream);
}

tClassInterface* tClassInterface::load(tInstrVarStream* stream, tProgramAbs* program) {
  const tString name = stream->ReadVEKString();
  const tString parent = stream->ReadVEKString();
  std::unique_ptr<tClassInterface> cls(
      new tClassInterface(name.Str(), parent.Str(), 0, dynamic_cast<tProgram*>(program), 0, nullptr, nullptr));
  const unsigned memberCount = stream->ReadVEKUint16(-1, true);
  for (unsigned i = 0; i < memberCount; ++i) cls->members.Add(tClassData::load(stream));
  const unsigned methodCount = stream->ReadVEKUint16(-1, true);
  for (unsigned i = 0; i < methodCount; ++i) {
    tStreamable* node = stream->ReadNode();
    auto* method = node->eType() == 68 ? dynamic_cast<tInterMethod*>(node) : nullptr;
    if (!method) {
      delete node;
      tString message = vekTr("Cannot read class ");
      message += name;
      message += vekTr(" in ");
      message += stream->filePath;
      DoAssert(saveload::kFile, 467, message.Str(), 0);
    }
    method->cls = cls.get();
    cls->methodList.Add(method);
    cls->AddMethod(method);
    if (program && program->eType() == 1) method->program = program;
  }
  return cls.release();
}

namespace {

constexpr char kSuffixStart = '\xAD';
constexpr char kAttachedEnd = '\xAC';
constexpr char kNumberMark = '\xAB';

}  // namespace

void tClassData::save(tInstrVarStream* stream) {
  saveload::CheckCount(annotations.Count(), 127, "annotations of one function or member");
  stream->WriteVEKChar(scope, -1);
  stream->WriteVEKString(name);
  stream->WriteVEKChar(typeLetter, -1);
  SaveOptional(initializer, stream);

  tString typeText = typeName;
  if (initialValue.Type() == 'C') {
    typeText += kSuffixStart;
    typeText += initialValue.get_tString();
    typeText += kAttachedEnd;
    tString number;
    number.sprintf("%d", contentType);
    typeText += number;
    int numbers[13] = {};
    int count = 0;
    auto* dateTime = dynamic_cast<rContentTypeDateTime*>(contentInfo);
    if (contentType == 0) {
      count = 0;
    } else if (contentType == 7 || contentType == 8 || contentType == 13) {
      if (dateTime) {
        const int limits[6] = {dateTime->fromQualifier, dateTime->fromPrecision, 0,
                               dateTime->toQualifier,   dateTime->toPrecision,   0};
        std::copy(limits, limits + 6, numbers);
      }
      count = 6;
      if (contentType == 13) {
        if (auto* interval = dynamic_cast<rContentTypeInterval*>(contentInfo))
          std::copy(interval->parts, interval->parts + 7, numbers + 6);
        count = 13;
      }
    } else {
      numbers[0] = contentInfo ? contentInfo->getLen() : 0;
      numbers[1] = contentInfo ? contentInfo->getPrec() : 0;
      count = 2;
    }
    for (int i = 0; i < count; ++i) {
      number.sprintf("%c%d", kNumberMark, numbers[i]);
      typeText += number;
    }
  }
  stream->WriteVEKString(typeText);

  stream->WriteVEKBoolean(annotations.Count() > 0 ? 1 : 0);
  if (annotations.Count() > 0) SaveAnnotations(annotations, stream);
}

tClassData* tClassData::load(tInstrVarStream* stream) {
  const char attributes = stream->ReadVEKChar(-1, true);
  const tString name = stream->ReadVEKString();
  const char letter = stream->ReadVEKChar(-1, true);
  std::unique_ptr<tInstrVar> initial(LoadOptional(stream));
  const std::string typeText = stream->ReadVEKString().Str();

  tInstrVar attachedValue;
  std::string kept = typeText;
  bool typed = false;
  unsigned char contentType = 0;
  std::vector<int> numbers;
  const size_t p = typeText.find(kSuffixStart);
  if (!typeText.empty() && p != std::string::npos) {
    const size_t q = typeText.find(kAttachedEnd, p);
    if (q != std::string::npos) {
      attachedValue = tString(typeText.substr(p + 1, q - p - 1).c_str());
      const size_t r = typeText.find(kNumberMark, q);
      if (q + 1 < typeText.size() && r != std::string::npos) {
        typed = true;
        contentType = static_cast<unsigned char>(TypeTextNumber(typeText.c_str() + q + 1) & 0xFF);
        size_t from = r + 1;
        while (from <= typeText.size()) {
          size_t to = typeText.find(kNumberMark, from);
          if (to == std::string::npos) to = typeText.size();
          if (to > from) numbers.push_back(TypeTextNumber(typeText.substr(from, to - from).c_str()));
          from = to + 1;
        }
      }
    } else {
      attachedValue = tString(typeText.substr(p + 1).c_str());
    }
    kept = typeText.substr(0, p);
  }

  tAutoArray<tAnnotationRT> annotations;
  if (stream->ReadVEKChar(-1, true) != 'F') LoadAnnotations(annotations, stream, nullptr, nullptr);

  std::unique_ptr<tClassData> member;
  if (!typed) {
    member.reset(new tClassData(0, name.Str(), kept.empty() ? nullptr : kept.c_str(), letter, attributes,
                                &attachedValue, initial.get(), 0, 0, 0, &annotations));
  } else {
    member.reset(new tClassData(0, name.Str(), kept.c_str(), 'U', attributes, &attachedValue, initial.get(),
                                contentType, 0, 0, &annotations));
  }
  initial.release();
  member->ownsInitializer = 1;
  if (!typed) return member.release();
  auto number = [&numbers](size_t i) { return i < numbers.size() ? numbers[i] : 0; };
  if (auto* dateTime = dynamic_cast<rContentTypeDateTime*>(member->contentInfo);
      dateTime && (contentType == 7 || contentType == 8 || contentType == 13)) {
    dateTime->setFromLimits(number(0), number(1));
    dateTime->setToLimits(number(3), number(4));
    if (auto* interval = dynamic_cast<rContentTypeInterval*>(dateTime); interval && contentType == 13)
      for (int i = 0; i < 7; ++i) interval->parts[i] = number(6 + static_cast<size_t>(i));
  } else if (member->contentInfo) {
    member->contentInfo->length = number(0);
    member->contentInfo->precision = number(1);
  }
  return member.release();
}
