// Assignment and conversion: every write into a value and every typed read
// out of one, through the content kinds, and the declared types of contents.
//
// Writers that store shared data (arrays, JSON objects, objects, code blocks,
// texts, decimals) take hold of what they store before the value's old data
// is released: the old data may be the last holder of what is being stored
// (a value assigned an element of the array it alone holds, or that array
// itself).
#include <cmath>
#include <cstdlib>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "lib_base/vektr.h"
#include "vm/values/afld.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/values/contentread.h"
#include "vm/values/contenttype.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/env.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/vars.h"
#include "vm/values/hashmap.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/array.h"
#include "vm/nodes/assign.h"
#include "vm/values/varlist.h"
#include "vm/values/varprop.h"
#include "vm/values/vmdiag.h"

namespace {

// "Invalid data type on (<field name>)": a field takes only values of its own type.
[[noreturn]] void RefuseField(aFld* field, const char* file, unsigned line, bool translated) {
  tString text = translated ? vekTr("Invalid data type on (") : tString("Invalid data type on (");
  text += field->Name();
  text += ")";
  DoAssert(file, line, text.Str(), 0);
}

[[noreturn]] void InvalidTypecast(unsigned line) { vmAssert(vmtag::kInstrVarInl, line, "invalid typecast", 1); }

// A field number rounded half away from zero to 12 decimals.
double RoundFieldNumber(double v) {
  const double scale = 1e12;
  double whole;
  const double fraction = std::modf(std::fabs(v) * scale, &whole);
  if (fraction == 0) return v;
  if (fraction >= 0.5) whole += 1;
  return std::copysign(whole / scale, v);
}

}  // namespace

// ---- Reading resolved contents -----------------------------------------------

namespace contentread {

long double FieldDate(rContent* c) {
  tString text = c->data.fld->toStr();
  if (text.Len() < 10) return 0;
  const char* s = text.Str();
  auto number = [s](int from, int n) {
    char digits[8] = {};
    memcpy(digits, s + from, static_cast<size_t>(n));
    return atoi(digits);
  };
  // Pivot 1900: a two-digit year reads as 1900 plus it.
  return EncodeDate(number(0, 4), number(5, 2), number(8, 2), 1900, dateZero());
}

double Number(rContent* c) {
  if (!c) return 0;
  switch (c->type) {
    case 'N':
    case 'D':
    case 'L':
      return c->data.d;
    case 'F':
      return c->data.dec ? c->data.dec->toDouble() : 0;
    default:
      return 0;
  }
}

unsigned char Logical(rContent* c) {
  if (!c) return 0;
  if (c->kind == ckField) return static_cast<unsigned char>(c->data.fld->toLong());
  if (c->kind == ckPlain && c->type == 'L') return static_cast<unsigned char>(static_cast<long long>(c->data.d));
  return 0;
}

tString Text(rContent* c) {
  if (!c) return tString();
  if (c->kind == ckField) return c->data.fld->toStr();
  if ((c->type == 'C' || c->type == 'Y') && c->data.str) return *c->data.str;
  return tString();
}

tDecimal* Decimal(rContent* c) { return c && c->kind == ckPlain && c->type == 'F' ? c->data.dec : nullptr; }

long double Day(rContent* c) {
  if (!c) return 0;
  if (c->kind == ckField) return FieldDate(c);
  return c->type == 'D' || c->type == 'N' ? c->data.d : 0;
}

}  // namespace contentread

using contentread::FieldDate;

// ---- Writing through kinds ---------------------------------------------------

template <class Write>
bool tInstrVar::writeThroughProperty(Write write) {
  if (!content) return false;
  tInstrVar* property = nullptr;
  if (content->kind == ckObjProp)
    property = content->data.prop;
  else if (content->kind == ckVarProp)
    property = content->data.varProp;
  else
    return false;
  if (!property) return true;
  write(*property);
  if (content->kind == ckObjProp)
    content->data.prop->SetProperty();
  else
    content->data.varProp->SetProperty();
  content->type = property->currentLetter();
  return true;
}

void tInstrVar::assign(tInstrVar& source) {
  if (content && content == source.content) return;
  switch (source.content ? source.content->type : 'U') {
    case 'A':
      *this = source.get_tVarList();
      break;
    case 'R':
      *this = source.get_t4GLVarList();
      break;
    case 'B':
      setCB(source.get_tCodeBlock());
      break;
    case 'C':
      *this = source.get_tString();
      break;
    case 'Y': {
      rContent* from = source.content;
      const int n = from->pType ? from->pType->getLen() : 0;
      tString text = source.get_tString();
      // Exactly n characters: a shorter text is filled with blanks.
      const int kept = n < text.Len() ? n : text.Len();
      tString fixed = kept > 0 ? tString(text.Str(), 0, static_cast<unsigned long>(kept)) : tString();
      if (fixed.Len() < n) {
        tString blanks(n - fixed.Len() + 1, ' ');
        fixed += blanks;
      }
      if (content && content->kind != ckPlain) {
        *this = fixed;
        break;
      }
      ValueType('C');
      if (!data->str) data->str = new tString();
      *data->str = fixed;
      break;
    }
    case 'D':
      *this = contentread::Day(source.resolve());
      break;
    case 'F': {
      rContent* c = source.resolve();
      tDecimal* from = contentread::Decimal(c);
      if (content && content->kind != ckPlain) {
        *this = from ? from->toDouble() : 0.0;
        break;
      }
      // A private copy first: the source may live in data this value releases.
      tDecimal copy(from ? from->precision : 16, from ? from->scale : 2);
      if (from) copy.copy(from);
      rContentTypeAbs* fromType = c && c->contType == ctDecimal && c->pType ? c->pType->clone() : nullptr;
      const unsigned char fromContType = c ? c->contType : 0;
      ValueType('F');
      if (!data->dec) data->dec = new tDecimal(16, 2);
      data->dec->copy(&copy);
      data->dec->precision = copy.precision;
      data->dec->scale = copy.scale;
      if (content->contType == ctNone && fromContType == ctDecimal) {
        content->contType = ctDecimal;
        delete content->pType;
        content->pType = fromType;
      } else {
        delete fromType;
      }
      break;
    }
    case 'J':
      *this = source.get_tJsonObj();
      break;
    case 'L':
      *this = contentread::Logical(source.resolve());
      break;
    case 'N':
      *this = source.get_vekdouble();
      break;
    case 'O': {
      tClassInstance* object = source.get_tClassInstance();
      assignObj(object);
      if (object) nameAssignedObject(object);
      break;
    }
    case 'U':
      if (source.content && source.content->kind == ckVarProp && source.content->data.varProp) {
        tVarProp* property = source.content->data.varProp;
        property->GetProperty();
        source.content->type = property->currentLetter();
        if (source.content->type != 'U') {
          assign(source);
          break;
        }
        ValueType('U');
        break;
      }
      if (content && content->kind == ckField) {
        clear();
      } else if (content && content->kind == ckVarProp && content->data.varProp) {
        tVarProp* property = content->data.varProp;
        property->ValueType('U');
        property->SetProperty();
        content->type = property->currentLetter();
      } else {
        ValueType('U');
      }
      break;
    default:
      break;
  }
}

void tInstrVar::nameAssignedObject(tClassInstance* object) {
  auto* node = dynamic_cast<tAssign*>(this);
  if (!node || !node->target || !object->app || !object->app->isAssignVariableName()) return;
  tInstrVar* target = node->target;
  if (auto* ref = dynamic_cast<tVarRefIdConst*>(target)) object->setVariableName(tString(ref->varName));
  if (auto* member = dynamic_cast<tFindObject*>(target)) {
    tString name;
    if (auto* ref = dynamic_cast<tVarRefIdConst*>(member->objectNode)) {
      name = ref->varName;
      name += ":";
    }
    if (member->memberNode) name += member->memberNode->get_tString();
    object->setVariableName(name);
  }
  if (auto* element = dynamic_cast<tUniConstArrayElement*>(target)) {
    if (auto* ref = dynamic_cast<tVarRefIdConst*>(element->arrayNode)) {
      tString name(ref->varName);
      tString index;
      index.sprintf("[%ld]", static_cast<long>(element->index));
      name += index;
      object->setVariableName(name);
    }
  }
}

tInstrVar& tInstrVar::operator=(const tString& text) {
  tString keep(text);  // the text may live in data this write releases
  if (writeThroughProperty([&](tInstrVar& p) { p = keep; })) return *this;
  if (content && content->kind == ckField) {
    if (content->data.fld->TypeLetter() != 'C') RefuseField(content->data.fld, vmtag::kInstrVarInl, 589, true);
    *content->data.fld = keep;
    return *this;
  }
  if (content && content->kind > ckVarProp) return *this;
  if (!content || *type != 'C') ValueType('C');
  if (!data->str) data->str = new tString();
  *data->str = keep;
  return *this;
}

tInstrVar& tInstrVar::operator=(long double day) {
  if (writeThroughProperty([&](tInstrVar& p) { p = day; })) return *this;
  if (content && content->kind == ckField) {
    aFld* field = content->data.fld;
    if (field->TypeLetter() != 'D') RefuseField(field, vmtag::kInstrVarInl, 469, true);
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d, dateZero());
    tString text;
    text.sprintf("%04lu/%02lu/%02lu", static_cast<unsigned long>(y), static_cast<unsigned long>(m),
                 static_cast<unsigned long>(d));
    *field = text;
    return *this;
  }
  if (content && content->kind > ckVarProp) return *this;
  if (content && content->contType == ctDateTime && content->pType && content->pType->typeID() == 1)
    static_cast<rContentTypeDateTime*>(content->pType)->setIsValid(1);
  if (!content || *type != 'D') ValueType('D');
  data->d = static_cast<double>(day);
  return *this;
}

tInstrVar& tInstrVar::operator=(unsigned char logical) {
  if (writeThroughProperty([&](tInstrVar& p) { p = logical; })) return *this;
  if (content && content->kind == ckField) {
    if (content->data.fld->TypeLetter() != 'L') RefuseField(content->data.fld, vmtag::kInstrVarInl, 638, true);
    *content->data.fld = static_cast<int>(logical);
    return *this;
  }
  if (content && content->kind > ckVarProp) return *this;
  if (!content || *type != 'L') ValueType('L');
  data->d = logical ? 1.0 : 0.0;
  return *this;
}

tInstrVar& tInstrVar::operator=(double number) {
  if (writeThroughProperty([&](tInstrVar& p) { p = number; })) return *this;
  if (content && content->kind == ckField) {
    if (content->data.fld->TypeLetter() != 'N') RefuseField(content->data.fld, vmtag::kInstrVarInl, 537, true);
    *content->data.fld = number;
    return *this;
  }
  if (content && content->kind > ckVarProp) return *this;
  const bool decimal = content && (content->contType == ctDecimal || *type == 'F');
  if (decimal) {
    if (*type != 'F') ValueType('F');
    if (!data->dec) data->dec = new tDecimal(16, 2);
    data->dec->fromDouble(number);
    return *this;
  }
  if (!content || *type != 'N') ValueType('N');
  data->d = number;
  return *this;
}

tInstrVar& tInstrVar::operator=(tVarList* array) {
  if (writeThroughProperty([&](tInstrVar& p) { p = array; })) return *this;
  storeArray(array, 'A', 698);
  return *this;
}

tInstrVar& tInstrVar::operator=(t4GLVarList* array) {
  if (writeThroughProperty([&](tInstrVar& p) { p = array; })) return *this;
  storeArray(array, 'R', 746);
  return *this;
}

void tInstrVar::storeArray(tVarList* array, char letter, unsigned refusalLine) {
  if (content && content->kind == ckField) RefuseField(content->data.fld, vmtag::kInstrVarInl, refusalLine, false);
  if (content && content->kind > ckVarProp) return;
  if (!array) {
    ValueType('U');
    return;
  }
  if (content && *type == letter && data->arr == array) return;
  array->addRef();  // held before the old data goes: it may hold the last other reference
  clear();
  if (!content || (borrowed && content == contentVarNull)) takeOwnContent();
  *type = letter;
  data->arr = array;
  array->holders.Add(content);
}

tInstrVar& tInstrVar::operator=(tHashMap* object) {
  if (writeThroughProperty([&](tInstrVar& p) { p = object; })) return *this;
  if (content && content->kind == ckField) RefuseField(content->data.fld, vmtag::kInstrVarSrc, __LINE__, true);
  if (content && content->kind > ckVarProp) return *this;
  if (content && *type == 'J' && data->json == object) return *this;
  if (!object) {
    ValueType('U');
    return *this;
  }
  object->addRef(nullptr);
  clear();
  if (!content || (borrowed && content == contentVarNull)) takeOwnContent();
  *type = 'J';
  data->json = object;
  object->holders.Add(content);
  return *this;
}

void tInstrVar::assignObj(tClassInstance* object) {
  if (writeThroughProperty([&](tInstrVar& p) { p.assignObj(object); })) return;
  if (content && content->kind == ckField) RefuseField(content->data.fld, vmtag::kInstrVarSrc, __LINE__, true);
  if (content && content->kind > ckVarProp) return;
  if (content && *type == 'O' && data->obj == object) return;
  if (!object) {
    ValueType('U');
    return;
  }
  object->addRef();
  clear();
  if (!content || (borrowed && content == contentVarNull)) takeOwnContent();
  *type = 'O';
  data->obj = object;
  object->getCountRefList()->Add(content);
  // A marked content with a frame holds the object uncounted.
  if (content->mark && content->frame) object->delRef();
}

void tInstrVar::setCB(tCodeBlock* block) {
  if (writeThroughProperty([&](tInstrVar& p) { p.setCB(block); })) return;
  if (content && content->kind == ckField) RefuseField(content->data.fld, vmtag::kInstrVarSrc, __LINE__, true);
  if (content && content->kind > ckVarProp) return;
  if (content && *type == 'B' && data->cb == block) return;
  tCodeBlock hold(nullptr);  // shares the body while the old block goes
  hold = block;
  ValueType('B');
  if (!data->cb) data->cb = new tCodeBlock(content->frame);
  *data->cb = block ? &hold : nullptr;
}

void tInstrVar::assignRef(tInstrVar& other) {
  if (&other == this || (content && content == other.content && content != contentVarNull)) return;
  if (!other.content || (other.borrowed && other.content == contentVarNull)) other.ValueType('U');
  if (other.content->kind == ckVarProp && other.content->data.varProp) {
    tVarProp* property = other.content->data.varProp;
    property->GetProperty();
    other.content->type = property->currentLetter();
  }
  if (!borrowed) releaseOwnContent();
  borrowed = 1;
  attach(other.content);
}

// ---- Binding ---------------------------------------------------------------

void tInstrVar::assignFld(aFld* field) {
  if (!content || borrowed) takeOwnContent();
  clear();
  content->kind = ckField;
  content->data.fld = field;
  content->type = field ? field->TypeLetter() : 'U';
}

void tInstrVar::assignObjProp(tClassProp* property) {
  if (!content || borrowed) takeOwnContent();
  clear();
  content->kind = ckObjProp;
  content->data.prop = property;
  content->type = property ? property->currentLetter() : 'U';
  if (property) property->boundValues.Add(this);
}

void tInstrVar::assignVarProp(tVarProp* property) {
  if (!content || borrowed) takeOwnContent();
  clear();
  content->kind = ckVarProp;
  content->data.varProp = property;
  content->type = property ? property->currentLetter() : 'U';
}

// ---- Reading ---------------------------------------------------------------

tString tInstrVar::get_tString() {
  if (content && content->kind > ckVarProp) vmAssert(vmtag::kInstrVarInl, 1159, "invalid string operator");
  return contentread::Text(resolve());
}

tInstrVar::operator tString&() {
  if (content && content->kind > ckVarProp) vmAssert(vmtag::kInstrVarInl, 1159, "invalid string operator");
  rContent* c = resolve();
  // A field's text lives in its record, not in a text of the value's own.
  if (!c || c->kind != ckPlain || (c->type != 'C' && c->type != 'Y')) InvalidTypecast(__LINE__);
  if (!c->data.str) c->data.str = new tString();
  return *c->data.str;
}

double tInstrVar::get_vekdouble() {
  rContent* c = resolve();
  if (!c) return 0;
  if (c->kind == ckField) return c->type == 'D' ? static_cast<double>(FieldDate(c)) : RoundFieldNumber(c->data.fld->toDbl());
  return contentread::Number(c);
}

tDecimal* tInstrVar::get_tDecimal() {
  if (content && content->kind == ckField) vmAssert(vmtag::kInstrVarInl, 1191, "Not expected.");
  if (content && content->kind == ckVarProp) vmAssert(vmtag::kInstrVarInl, 1192, "Not expected.");
  rContent* c = resolve();
  if (!c || c->kind != ckPlain || c->type != 'F') vmAssert(vmtag::kInstrVarInl, 1196, "Variable is not a Decimal.");
  return c->data.dec;
}

tVarList* tInstrVar::get_tVarList() {
  rContent* c = resolve();
  return c && c->kind == ckPlain && (c->type == 'A' || c->type == 'R') ? c->data.arr : nullptr;
}

t4GLVarList* tInstrVar::get_t4GLVarList() {
  rContent* c = resolve();
  return c && c->kind == ckPlain && c->type == 'R' ? c->data.arr4gl : nullptr;
}

tClassInstance* tInstrVar::get_tClassInstance() {
  rContent* c = resolve();
  return c && c->kind == ckPlain && c->type == 'O' ? c->data.obj : nullptr;
}

tCodeBlock* tInstrVar::get_tCodeBlock() {
  rContent* c = resolve();
  return c && c->kind == ckPlain && c->type == 'B' ? c->data.cb : nullptr;
}

tHashMap* tInstrVar::get_tJsonObj() {
  rContent* c = resolve();
  return c && c->kind == ckPlain && c->type == 'J' ? c->data.json : nullptr;
}

long double tInstrVar::ConvFldDate() {
  rContent* c = resolve();
  return c && c->kind == ckField ? FieldDate(c) : 0;
}

tInstrVar::operator tClassInstance*() {
  if (!content) return nullptr;
  switch (content->kind) {
    case ckPlain:
      if (*type == 'O') return data->obj;
      if (*type == 'U') return nullptr;
      InvalidTypecast(1065);
    case ckObjProp:
    case ckVarProp:
      if (currentLetter() != 'O') InvalidTypecast(content->kind == ckObjProp ? 1071 : 1078);
      return get_tClassInstance();
    default:
      return nullptr;
  }
}

tInstrVar::operator tVarList*() {
  if (!content) return nullptr;
  switch (content->kind) {
    case ckPlain:
      if (*type == 'A' || *type == 'R') return data->arr;
      InvalidTypecast(993);
    case ckObjProp:
    case ckVarProp:
      if (currentLetter() != 'A') InvalidTypecast(content->kind == ckObjProp ? 1000 : 1007);
      return get_tVarList();
    default:
      return nullptr;
  }
}

tInstrVar::operator unsigned char() {
  if (!content) return 0;
  switch (content->kind) {
    case ckPlain:
      if (*type != 'L') InvalidTypecast(954);
      return contentread::Logical(content);
    case ckObjProp:
    case ckVarProp:
      if (currentLetter() != 'L') InvalidTypecast(content->kind == ckObjProp ? 960 : 969);
      return contentread::Logical(resolve());
    case ckField:
      return contentread::Logical(content);
    default:
      return 0;
  }
}

tInstrVar::operator long double() {
  if (currentLetter() != 'D') InvalidTypecast(807);
  rContent* c = resolve();
  if (!c) return 0;
  if (c->kind == ckField) return FieldDate(c);
  return c->data.d;
}

tInstrVar::operator double() {
  const char letter = currentLetter();
  if (letter != 'D' && letter != 'F' && letter != 'N') InvalidTypecast(827);
  if (!content) return 0;
  switch (content->kind) {
    case ckPlain:
      return contentread::Number(content);
    case ckObjProp:
    case ckVarProp:
      return get_vekdouble();
    case ckField:
      return content->type == 'D' ? static_cast<double>(FieldDate(content)) : content->data.fld->toDbl();
    default:
      return 0;
  }
}

// ---- Declared types --------------------------------------------------------

void rContent::setContType(unsigned char t) {
  if (this == contentVarNull) vmAssert(vmtag::kVContent, 548, "Invalid type change");
  if (t == contType) return;
  if (contType != ctNone) vmAssert(vmtag::kVContent, 553, "Change of type of already typed object.");
  contType = t;
  setPType(rContentTypeFactory::CreateContentFor(t));
}

void rContent::copyContType(rContent* other) {
  if (this == contentVarNull) vmAssert(vmtag::kVContent, 575, "Invalid type change");
  contType = other->contType;
  rContentTypeAbs* copy = other->contType != ctNone && other->pType ? other->pType->clone() : nullptr;
  delete pType;
  pType = copy;
}

void rContent::setPType(rContentTypeAbs* descriptor) {
  if (this == contentVarNull) vmAssert(vmtag::kVContent, 517, "Invalid type change");
  if (descriptor) {
    const int id = descriptor->typeID();
    if (id == 1 && contType != ctDate && contType != ctDateTime)
      vmAssert(vmtag::kVContent, 519, "Invalid Date pType ");
    if (id == 0 && (contType == ctDate || contType == ctDateTime || contType == ctInterval))
      vmAssert(vmtag::kVContent, 521, "Invalid Simple pType");
    if (id == 2 && contType != ctInterval) vmAssert(vmtag::kVContent, 520, "Invalid Interval pType");
  }
  if (descriptor == pType) return;
  delete pType;
  pType = descriptor;
}
