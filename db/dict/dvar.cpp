// Field definitions.
#include "db/dict/dvar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "db/dbenv/menuitem.h"
#include "db/dict/catvalid.h"
#include "db/dict/dcatalog.h"
#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "lib_base/dblround.h"

namespace Halvor::DB {

bool dVar::_tmpIgnoreDescr = false;

namespace {

tString FieldName(const char* text) {
  tString name(text);
  name.Trim();
  name.Upper();
  return name;
}

tString Description(const char* text) { return dVar::_tmpIgnoreDescr ? tString() : tString(text); }

// Digits of a numeric maximum beyond these add nothing a double can hold.
constexpr int kMaxValueDigits = 400;

}  // namespace

// ---- Storage of numbers -----------------------------------------------------------

CPP_TYPE GetBestNumType(int size, int decimals, int isSigned) {
  int type;
  if (size > 9 || decimals != 0)
    type = size < 8 ? 11 : 12;
  else if (size >= 5)
    type = isSigned ? 7 : 8;
  else if (size >= 3)
    type = isSigned ? 5 : 6;
  else if (isSigned)
    type = dCatalog::useByteNumbers ? 3 : 5;
  else
    type = dCatalog::useByteNumbers ? 4 : 6;
  return static_cast<CPP_TYPE>(type);
}

// ---- Construction -----------------------------------------------------------------

dVar::dVar() = default;

dVar::dVar(const char* name_, const char* prompt_, const char* mask_, int flags_, int offset_, int number_)
    : name(FieldName(name_)),
      mask(mask_),
      prompt(Description(prompt_)),
      flags(flags_),
      offset(offset_),
      number(number_) {}

dVar::dVar(dVar* source, dFile* table)
    : name(source->name),
      mask(source->Mask()),
      prompt(_tmpIgnoreDescr ? tString() : source->prompt),
      flags(source->flags),
      offset(source->offset),
      number(source->number),
      atype(source->atype),
      ctype(source->ctype),
      size(source->size),
      decimals(source->decimals),
      maxValue(source->MaxValue()),
      fileDef(table) {}

dVar::dVar(dVar& source)
    : name(source.name),
      mask(source.mask),
      prompt(source.prompt),
      flags(source.flags),
      offset(source.offset),
      number(source.number),
      atype(source.atype),
      ctype(source.ctype),
      size(source.size),
      decimals(source.decimals),
      maxValue(source.maxValue),
      fileDef(source.fileDef),
      extraText(source.extraText) {}

dVar::~dVar() = default;

namespace {

void SetKind(dVar& field, int atype, int ctype, int size, int decimals) {
  field.atype = static_cast<ABSTRACT_TYPE>(atype);
  field.ctype = static_cast<CPP_TYPE>(ctype);
  field.size = size;
  field.decimals = decimals;
}

}  // namespace

dAlpha::dAlpha(const char* name, const char* prompt, int size, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 1, 1, size, 0);
}

dNumber::dNumber(const char* name, const char* prompt, int size, int decimals, int flags, CPP_TYPE ctype, int offset,
                 int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 2, ctype != 0 ? ctype : GetBestNumType(size, decimals, flags & 8), size, decimals);
}

dMemo::dMemo(const char* name, const char* prompt, int size, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 11, 1, size, 0);
}

dDate::dDate(const char* name, const char* prompt, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 4, 8, 8, 0);
}

dDateCtree::dDateCtree(const char* name, const char* prompt, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 7, 1, 8, 0);
}

dLogical::dLogical(const char* name, const char* prompt, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 8, 4, 1, 0);
}

dImage::dImage(const char* name, const char* prompt, int flags, int offset, int number)
    : dVar(name, prompt, nullptr, flags, offset, number) {
  SetKind(*this, 14, 1, 10, 0);
}

// ---- Queries ----------------------------------------------------------------------

dCatalog* dVar::Catalog() { return fileDef ? fileDef->Catalog() : nullptr; }

tString dVar::Mask() { return mask.Len() > 0 ? mask : genMask(atype, size, decimals); }

int dVar::OffSet(int n) {
  if (n == -1) return offset;
  return offset = n;
}

bool dVar::isAlpha() { return atype == 1; }
bool dVar::isMemo() { return atype == 11 || atype == 12; }
bool dVar::isNumber() { return atype == 2 || atype == 9; }
bool dVar::isDate() { return atype >= 4 && atype <= 7; }
bool dVar::isLogical() { return atype == 8; }
bool dVar::isInt() { return isNumber() && decimals == 0; }
bool dVar::isSigned() { return isNumber() && (flags & 8) != 0; }
bool dVar::isImage() { return atype == 14; }

double dVar::MaxValue() {
  if (maxValue < 0) {
    // Size nines with a point Decimals places from the right.
    const bool point = decimals > 0 && decimals < size;
    const int whole = point ? size - decimals - 1 : std::max(size, 0);
    std::string digits(static_cast<size_t>(std::min(whole, kMaxValueDigits)), '9');
    if (point) digits += "." + std::string(static_cast<size_t>(std::min(decimals, kMaxValueDigits)), '9');
    maxValue = xbround(atof(digits.c_str()));
  }
  return maxValue;
}

tString dVar::genMask(ABSTRACT_TYPE type, int size, int decimals) {
  std::string mask;
  if (type == 4 || type == 6 || type == 7) {
    mask = "99/99/99";
  } else if ((type == 2 || type == 9 || type == 10) && size >= 1) {
    int groups = size / 3;
    const int rest = size % 3;
    if (rest == 0) {
      mask = "ZZZ";
      --groups;
    } else if (size >= 3) {
      mask.assign(static_cast<size_t>(rest), 'Z');
    } else {
      mask = size == 1 ? "9" : "Z9";
    }
    for (int i = 1; i < groups; ++i) mask += ".ZZZ";
    if (groups >= 1) mask += ".ZZ9";
    if (decimals > 0) mask += "," + std::string(static_cast<size_t>(decimals), '9');
  }
  return tString(mask.c_str());
}

int dVar::PrimaryKeyPos() {
  dPrimary* key = fileDef ? fileDef->primary : nullptr;
  if (!key) return -1;
  for (int i = 0; i < key->keyFields.Count(); ++i)
    if (key->keyFields.Items()[i] == this) return i;
  return -1;
}

// Each foreign key the field belongs to links it to the parent's key field
// at its place. A field that is the last of its key links straight to that
// parent field; an earlier one asks the parent field for its own parent
// first, so that a chain of keys resolves to the table the chain starts
// from, and settles for the parent field when that has none.
dVar* dVar::Parent(dLinkDef& link, dForeignKey* key) {
  if (!fileDef) return nullptr;
  dVar* found = nullptr;
  for (int k = 0; k < fileDef->foreignKeys.Count(); ++k) {
    dForeignKey* foreign = fileDef->foreignKeys.Items()[k];
    int place = 0;
    for (int i = 0; i < foreign->keyFields.Count(); ++i)
      if (foreign->keyFields.Items()[i] == this) {
        place = i + 1;
        break;
      }
    if (place == 0) continue;
    dForeignKey* through = key ? key : foreign;
    dVar* parentField = foreign->ParentVar(this);
    if (place == foreign->keyFields.Count()) {
      if (parentField) {
        link.file = parentField->FileDef();
        link.field = parentField;
        link.key = through;
        return parentField;
      }
    } else if (parentField) {
      parentField->Parent(link, through);
      if (!link.file) {
        link.file = parentField->FileDef();
        link.field = parentField;
        link.key = through;
        return parentField;
      }
      found = link.field;
    }
  }
  return found;
}

}  // namespace Halvor::DB
