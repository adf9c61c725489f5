// Class definitions: names, the FROM chain, the long-name rule, the mixed
// test, annotations, and the dispatch operations of language classes.
#include <cstring>
#include <unordered_set>

#include "lib_base/platform.h"
#include "lib_base/sortedfind.h"
#include "vm/objects/classinst.h"
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

namespace {

constexpr char kSource[] = "classintf";

// The parents whose children count member names to 255 characters.
constexpr const char* kLongNameParents[] = {"WSCLIENT", "WSSERVICE", "WSSTRUCT", "LONGNAMECLASS"};

}  // namespace

tClassInterface::tClassInterface(const char* name) : className(name ? name : ""), native(1) {
  className.Upper();
  ShortClassName(className.Str());
  methodList.nameLength = nameCompareLength;
}

tClassInterface::tClassInterface(const char* name, const char* parent_, unsigned char languageClass,
                                 tProgram* program_, unsigned char dynamic_, tStatList* interfaces_,
                                 tAutoArray<tAnnotationRT>* annotations_)
    : parentName(parent_ ? parent_ : ""),
      className(name ? name : ""),
      interfaces(interfaces_),
      native(languageClass),
      dynamic(dynamic_),
      program(program_) {
  parentName.Upper();
  className.Upper();
  nameCompareLength = isLongNameClass() ? 255 : 10;
  methodList.nameLength = nameCompareLength;
  ShortClassName(className.Str());
  while (annotations_ && annotations_->Count() > 0) annotations.Add(annotations_->Remove(0));
}

tClassInterface::~tClassInterface() {
  if (instances) {
    // Each destruction takes its object out of the list.
    while (tRefNode<tClassInstance>* node = instances->First()) {
      tClassInstance* object = node->object;
      instances->Remove(object);
      if (!object->destroying) {
        object->destroying = 1;
        delete object;
      }
    }
    delete instances;
    instances = nullptr;
  }
  // A compiled method is listed twice, in declaration order (methodList,
  // which owns it) and sorted for lookup: the sorted table lets it go.
  if (methodList.Count() > 0) {
    std::unordered_set<tFunction*> owned(methodList.Items(), methodList.Items() + methodList.Count());
    for (int i = methods.Count() - 1; i >= 0; --i)
      if (owned.count(methods[i])) methods.Remove(i);
  }
  delete interfaces;
}

void tClassInterface::SetProperty(tClassInstance*, int, tInstrVar*) { vmAssert(kSource, 60, "SetProperty Abstract"); }

void tClassInterface::GetProperty(tClassInstance*, int, tInstrVar*) { vmAssert(kSource, 64, "GetProperty Abstract"); }

void tClassInterface::GetValueType(tClassInstance*, int, char&) { vmAssert(kSource, 68, "GetValueType Abstract"); }

void tClassInterface::MethodCall(tLocalEnv*, tClassInstance*, int, tStatList*, tInstrVar*) {
  vmAssert(kSource, 72, "MethodCall Abstract");
}

bool tClassInterface::isLongNameClass() {
  for (const char* name : kLongNameParents)
    if (strcmp(parentName.Str(), name) == 0) return true;
  if (parent && parent != this && parent->nameCompareLength == 255) return true;
  return program && program->longNames;
}

void tClassInterface::TakeParentLength(tClassInterface* from) {
  if (from && from->isLongNameClass()) {
    nameCompareLength = 255;
    methodList.nameLength = 255;
  }
}

tClassInterface* tClassInterface::ParentCls(tLocalEnv* frame) {
  if (!parent && frame && parentName.Len() > 0) {
    parent = frame->cls(parentName.Str(), 1);
    if (parent == this) parent = nullptr;
    TakeParentLength(parent);
  }
  return parent;
}

const char* tClassInterface::ShortClassName(const char* name) {
  shortClassName = name ? name : "";
  if (shortClassName.Len() > shortNameLimit) shortClassName = tString(name, 0, static_cast<unsigned long>(shortNameLimit));
  return shortClassName.Str();
}

void tFromChainGuard::Step(tClassInterface* found) {
  if (++step <= 16 || !found) return;
  tString probe(":");
  probe += found->parentName;
  probe += ":";
  if (strstr(chain.Str(), probe.Str())) {
    tString text("Invalid Class interface circular inheritance on ");
    text += chain;
    vmAssert(kSource, 130, text.Str());
  }
  chain += probe;
}

bool tClassInterface::isMixed(tPublicEnv* application) {
  if (native || !application) return false;
  tFromChainGuard guard;
  for (tClassInterface* current = this;;) {
    tClassInterface* found = application->baseFrame.cls(current->parentName.Str(), 1);
    if (found && found->native) return true;
    if (!found) return false;
    guard.Step(found);
    current = found;
  }
}

bool tClassInterface::hasAnnotation(const char* name) {
  for (int i = 0; name && i < annotations.Count(); ++i)
    if (_stricmp(annotations[i]->name.Str(), name) == 0) return true;
  return false;
}

tClassInstanceManager* tClassInterface::Instances() {
  if (!instances) instances = new tClassInstanceManager(true);
  return instances;
}

void tClassInterface::AddMethod(tFunction* method) {
  // By bisection: a class may declare thousands of methods. An equal name goes after the one listed.
  int at = 0;
  if (SortedFind(methods.Count(), [&](int i) { return CompareMethodNames(methods[i]->name(), method->name(), 0x7fffffff); },
                 at))
    ++at;
  if (at == methods.Count())
    methods.Add(method);
  else
    methods.Insert(method, at);
}

void tClassInterface::AddDataMember(const char* member) {
  auto* name = new tString(member);
  name->Upper();
  dataMembers.Add(name);
  members.Add(new tClassData(dataMembers.Count() - 1, name->Str(), 'U', 0, nullptr, nullptr, nullptr));
}
