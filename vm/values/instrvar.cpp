// Values and contents: construction and destruction, the shared nil content,
// making and releasing heap data, and the saved-content stack.
#include "vm/values/instrvar.h"

#include "lib_base/assertexp.h"
#include "lib_base/decimal.h"
#include "lib_base/logtime.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"
#include "vm/values/afld.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contenttype.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/ivstream.h"
#include "vm/values/varlist.h"
#include "vm/values/varprop.h"
#include "vm/values/vmdiag.h"

namespace {

constinit rContent gNilContent;

constexpr char kFreeContentLine[] =
    "\n[FATAL][SERVER] \n*** tInstrVar::freeContent -- INVALID FREE OF CONTENTVARNULL -- IGNORED ***\n";
constexpr char kFreeRContentLine[] =
    "\n[FATAL][SERVER] *** rContent::freeRContent -- INVALID FREE OF CONTENTVARNULL -- IGNORED ***\n";

// Letters whose data word points at heap data the content must release.
bool HoldsHeapData(char letter) {
  switch (letter) {
    case 'A':
    case 'B':
    case 'C':
    case 'F':
    case 'J':
    case 'O':
    case 'R':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// Upper bound of property indirections followed by one read.
constexpr int kMaxIndirections = 64;

}  // namespace

rContent* const contentVarNull = &gNilContent;

// ---- Diagnostics shared by the value model ---------------------------------

void vmAssert(const char* file, unsigned line, const char* message, unsigned char quiet) {
  DoAssert(file, line, vekTr(message).Str(), quiet);
}

void vmRefOverflow(const char* message, const char* file, unsigned line) {
  DoAssert(file, line, vekTr(message).Str(), 0);
}

void vmRefUnderflow(const char* tail) {
  tString when;
  GetCurrentDateTime(when);
  vekLog(vlFatal, "\n[FATAL][SERVER] [%s] %s%u%s\n", when.Str(), vekTr("[Thread ").Str(), vekThreadId(),
         vekTr(tail).Str());
}

void* vmClassAlloc(unsigned long size, const char* file, unsigned line) {
  void* block = _vekcalloc(1, size, 1, file, static_cast<int>(line));
  if (!block) DoAssertAllocFailure(file, line, size);
  return block;
}

void vmClassFree(void* block, const char* file, unsigned line) { _vekfree(block, 1, file, static_cast<int>(line)); }

// ---- rContent --------------------------------------------------------------

rContent::~rContent() { delete pType; }

void* rContent::operator new(size_t size) { return vmClassAlloc(size, vmtag::kVContent, 478); }

void rContent::operator delete(void* block) { vmClassFree(block, vmtag::kVContent, 478); }

void rContent::freeRContent(rContent* content, const char*, unsigned) {
  if (content == contentVarNull) {
    vekLog(vlFatal, "%s", kFreeRContentLine);
    return;
  }
  delete content;
}

// ---- Streamable ------------------------------------------------------------

void tStreamable::save(tInstrVarStream* stream) { stream->WriteSrcLine(this); }

int tStreamable::load(tInstrVarStream* stream) {
  line = stream->currentLine;
  return line;
}

// ---- Construction and destruction -----------------------------------------

void* tInstrVar::operator new(size_t size) { return vmClassAlloc(size, vmtag::kInstrVar, 435); }

void tInstrVar::operator delete(void* block) { vmClassFree(block, vmtag::kInstrVar, 435); }

tInstrVar::tInstrVar(unsigned char) {
  attach(contentVarNull);
  borrowed = 1;
}

tInstrVar::tInstrVar(int line_, unsigned char) : tInstrVar(static_cast<unsigned char>(0)) { line = line_; }

tInstrVar::tInstrVar(unsigned line_, unsigned char) : tInstrVar(static_cast<unsigned char>(0)) {
  line = static_cast<int>(line_);
}

tInstrVar::tInstrVar(const tString& text, unsigned char) {
  attach(new rContent());
  *this = text;
  setValueChangeListener(nullptr);
}

tInstrVar::tInstrVar(const tInstrVar& other, unsigned char) {
  line = other.line;
  forcedLine = other.forcedLine;
  nodeFlag = other.nodeFlag;
  attach(new rContent());
  assign(const_cast<tInstrVar&>(other));
  setValueChangeListener(nullptr);
}

tInstrVar::tInstrVar(tInstrVarStream& stream, unsigned char) : tInstrVar(static_cast<unsigned char>(0)) {
  tInstrVar::load(&stream);
  setValueChangeListener(nullptr);
}

tInstrVar::~tInstrVar() {
  releaseOwnContent();
  if (refContents) {
    tArray<st_refContentValue>* list = refContents;
    refContents = nullptr;
    freeRefContentList(list);
  }
}

void tInstrVar::releaseOwnContent() {
  if (!borrowed && content) {
    if (content == contentVarNull) {
      vekLog(vlFatal, "%s", kFreeContentLine);
    } else {
      if (content->kind != ckField) clear();
      // The embedded own content is kept for reuse; anything else was allocated.
      if (content != ownContent) rContent::freeRContent(content, vmtag::kInstrVarSrc, __LINE__);
    }
  }
  // Never left without a content: readers always find at least nil.
  linkedRun = 0;
  borrowed = 1;
  attach(contentVarNull);
}

void tInstrVar::takeOwnContent() {
  linkedRun = 0;
  borrowed = 0;
  rContent* c = ownContent ? ownContent : new rContent();
  attach(c);
  c->kind = ckPlain;
  c->mark = 0;
  c->type = 'U';
  c->frame = nullptr;
  c->data.p = nullptr;
}

// ---- Heap data -------------------------------------------------------------

char tInstrVar::ValueType(char c) {
  if (!content || (borrowed && content == contentVarNull)) {
    takeOwnContent();
  } else if (content->kind == ckField) {
    // A field keeps its own type: the value can only be emptied.
    clear();
    return *type;
  } else if (content->kind == ckObjProp || content->kind == ckVarProp || HoldsHeapData(*type)) {
    // A property binding ends here: the content becomes plain data again.
    clear();
  }
  data->p = nullptr;
  *type = c;
  if (content->contType == ctDecimal && c == 'N') vmAssert(vmtag::kInstrVarInl, 255, "Invalid Type Change.");
  if (content->contType == ctLogical) return 'L';
  switch (c) {
    case 'A':
    case 'R': {
      tVarList* array = c == 'A' ? new tVarList(content->frame) : new t4GLVarList(content->frame);
      data->arr = array;
      array->addRef();
      array->holders.Add(content);
      break;
    }
    case 'B':
      data->cb = new tCodeBlock(content->frame);
      break;
    case 'C':
    case 'Y':
      data->str = new tString();
      break;
    case 'F':
      data->dec = new tDecimal(16, 2);
      break;
    default:
      break;
  }
  return c;
}

void tInstrVar::clear() {
  if (content) ClearContent(content);
}

void tInstrVar::ClearContent(rContent* c) {
  if (!c || c == contentVarNull) return;
  switch (c->kind) {
    case ckPlain: {
      const char letter = c->type;
      rData held = c->data;
      // The content reads as nil before anything is released, so that a
      // release reaching back into it finds nothing more to free.
      c->data.p = nullptr;
      c->type = 'U';
      switch (letter) {
        case 'A':
        case 'R':
          if (tVarList* array = held.arr; array && array->refCount >= 0) {
            vmlist::RemoveFirst(array->holders, c);
            array->delRef();
            if (array->refCount < 1) delete array;
          }
          break;
        case 'B':
          delete held.cb;
          break;
        case 'C':
        case 'Y':
          delete held.str;
          break;
        case 'F':
          delete held.dec;
          break;
        case 'J':
          if (tHashMap* object = held.json; object && object->refCount >= 0) {
            --object->refCount;
            vmlist::RemoveFromBack(object->holders, c);
            if (object->refCount < 1) delete object;
          }
          break;
        case 'O':
          if (tClassInstance* object = held.obj; object && object->refCount >= 0) {
            vmlist::RemoveFromBack(*object->getCountRefList(), c);
            if (!(c->mark && c->frame)) {
              object->delRef();
              if (!object->destroying && object->refCount < 1) {
                object->destroying = 1;
                delete object;
              }
            }
          }
          break;
        default:
          break;
      }
      if (c->pType) c->pType->setInit(0);
      break;
    }
    case ckObjProp:
    case ckVarProp: {
      // The content owns the property object.
      tInstrVar* property = c->kind == ckObjProp ? static_cast<tInstrVar*>(c->data.prop)
                                                 : static_cast<tInstrVar*>(c->data.varProp);
      c->data.p = nullptr;
      c->type = 'U';
      c->kind = ckPlain;
      delete property;
      break;
    }
    case ckField:
      if (c->data.fld) c->data.fld->toNull();
      break;
    default:
      break;
  }
}

void tInstrVar::setNil() {
  if (borrowed) {
    attach(contentVarNull);
    return;
  }
  ValueType('U');
}

void tInstrVar::reset() {
  setNil();
  if (content && content->pType) content->pType->setInit(0);
}

void tInstrVar::freeVar() {
  if (!borrowed && content) {
    switch (*type) {
      case 'A':
        if (tVarList* array = get_tVarList(); array && array->refCount >= 0) delete array;
        break;
      case 'O':
        if (tClassInstance* object = get_tClassInstance(); object && !object->destroying) {
          object->destroying = 1;
          delete object;
        }
        break;
      case 'J':
        if (tHashMap* object = get_tJsonObj(); object && object->refCount >= 0) delete object;
        break;
      default:
        break;
    }
  }
  setNil();
  if (content && content->pType) content->pType->setInit(0);
}

// ---- Saved contents --------------------------------------------------------

void tInstrVar::newValue() {
  if (!refContents) refContents = new tArray<st_refContentValue>();
  refContents->Add(new st_refContentValue{borrowed, content});
  if (!borrowed) {
    rContent* fresh = new rContent();
    attach(fresh);
  }
}

void tInstrVar::deleteValue() {
  if (!refContents || refContents->Count() == 0) {
    setNil();
    return;
  }
  st_refContentValue* saved = refContents->RemoveLast();
  if (!borrowed && content && content != saved->content) {
    if (content == contentVarNull) {
      vekLog(vlFatal, "%s", kFreeRContentLine);
    } else {
      clear();
      if (content != ownContent) delete content;
    }
  }
  attach(saved->content);
  borrowed = saved->isRef;
  delete saved;
}

void tInstrVar::freeRefContentList(tArray<st_refContentValue>* list) {
  if (!list) return;
  for (int i = list->Count() - 1; i >= 0; --i) {
    st_refContentValue* entry = list->Items()[i];
    if (entry && !entry->isRef) {
      vekLog(vlFatal, "\n[FATAL][SERVER] *** UNEXPECTED freeRefContentList of rContent %p FIsRef %d\n",
             static_cast<void*>(entry->content), entry->isRef);
      if (entry->content == contentVarNull) {
        vekLog(vlFatal, "%s", kFreeRContentLine);
      } else if (entry->content && entry->content != content) {
        ClearContent(entry->content);
        if (entry->content != ownContent) delete entry->content;
      }
    }
    list->RemoveLast();
    delete entry;
  }
  delete list;
}

// ---- Reading through kinds -------------------------------------------------

rContent* tInstrVar::resolve() {
  rContent* c = content;
  for (int step = 0; c && step < kMaxIndirections; ++step) {
    switch (c->kind) {
      case ckPlain:
      case ckField:
        return c;
      case ckObjProp: {
        tClassProp* property = c->data.prop;
        if (!property) return nullptr;
        property->GetProperty();
        c = property->content;
        break;
      }
      case ckVarProp: {
        tVarProp* property = c->data.varProp;
        if (!property) return nullptr;
        property->GetProperty();
        c = property->content;
        break;
      }
      default:
        return nullptr;
    }
  }
  return nullptr;
}

char tInstrVar::currentLetter() {
  rContent* c = content;
  for (int step = 0; c && step < kMaxIndirections; ++step) {
    if (c->kind == ckObjProp && c->data.prop)
      c = c->data.prop->content;
    else if (c->kind == ckVarProp && c->data.varProp)
      c = c->data.varProp->content;
    else
      return c->type;
  }
  return 'U';
}

// ---- Node defaults ---------------------------------------------------------

void tInstrVar::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tStreamable::save(stream);
}

void tInstrVar::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tStreamable::load(stream);
}

int tInstrVar::runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree*) { return run(frame, debugger); }

int tInstrVar::runLinked(tLocalEnv* frame, tDebugger* debugger, unsigned char linked, tStackSymbolTree* path) {
  linkedRun = linked;
  return runLinked(frame, debugger, path);
}

tString tInstrVar::vName(tLocalEnv*) { return tString(); }

tInstrVar* tInstrVar::clone() { vmAssert(vmtag::kInstrVar, 896, "method clone not implemented!"); }

int tInstrVar::emitValueChanged() { return listener ? listener->valueChanged(this) : 0; }

// ---- Memory report ---------------------------------------------------------

void tInstrVar::getSizeInfo(unsigned& total) {
  total += sizeof(tInstrVar);
  if (!content || content == contentVarNull) return;
  if (content != ownContent && !borrowed) total += sizeof(rContent);
  switch (currentLetter()) {
    case 'C':
    case 'Y':
      if (content->kind == ckPlain && data->str) total += static_cast<unsigned>(data->str->Capacity());
      break;
    case 'F':
      total += sizeof(tDecimal);
      break;
    case 'B':
      total += sizeof(tCodeBlock);
      break;
    case 'A':
    case 'R':
      if (tVarList* array = get_tVarList()) array->getSizeInfo(total);
      break;
    case 'O':
      if (tClassInstance* object = get_tClassInstance()) object->getSizeInfo(total);
      break;
    case 'J':
      if (tHashMap* object = get_tJsonObj()) {
        total += sizeof(tHashMap);
        for (tKeyValue* p = object->FirstProperty(); p; p = p->next)
          total += sizeof(tKeyValue) + static_cast<unsigned>(p->name.Capacity());
      }
      break;
    default:
      break;
  }
}
