// What every field shares: the null test, assignment from another field and
// the comparisons; and the driver field's answers from its definition.
#include "db/dict/afld.h"

#include <cstdlib>
#include <cstring>

#include "lib_base/dblround.h"
#include "lib_base/numtext.h"
#include "lib_base/tbinarybuffer.h"

namespace Halvor::DB {

namespace {

int Sign(long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

}  // namespace

// ---- aFld -----------------------------------------------------------------------

bool aFld::IntegerStored() { return isInt() && GetBestNumType(Size(), Decimals(), isSigned()) != 12; }

bool aFld::isNull() {
  if (isDate()) {
    const char* text = toStr().Str();
    return strcmp(text, "1900/00/00") == 0 || strcmp(text, "0000/00/00") == 0;
  }
  if (!isNumber()) {
    tString text = toStr();
    text.Trim();
    return text.Len() == 0;
  }
  if (IntegerStored()) return isSigned() ? toLong() == 0 : toULong() == 0;
  return toDbl() == 0;
}

aFld& aFld::operator=(aFld* other) {
  if (!other) return *this;
  if (isDate() && (other->AType() != AType() || other->CType() != CType())) {
    const tString text = other->toStr();
    return *this = text.Str();
  }
  if (!isNumber()) {
    // A copy: some assignments change the text they are given.
    tString text = other->toStr();
    return *this = text;
  }
  if (IntegerStored()) {
    if (isSigned()) return *this = other->toLong();
    return *this = other->toULong();
  }
  return *this = other->toDbl();
}

int aFld::Cmp(aFld* other) {
  if (!other) return 0;
  if (isDate() && (other->AType() != AType() || other->CType() != CType())) {
    const tString text = other->toStr();
    return Cmp(text.Str());
  }
  if (!isNumber()) {
    tString text = other->toStr();
    return Cmp(text);
  }
  if (IntegerStored()) return isSigned() ? Cmp(other->toLong()) : Cmp(other->toULong());
  return Cmp(other->toDbl());
}

int aFld::Cmp(const char* text) {
  if (isNumber()) {
    if (IntegerStored() && isSigned()) return Cmp(atoi(text));
    return Cmp(atof(text));
  }
  return strcmp(toStr().Str(), text);
}

int aFld::Cmp(tString& text) {
  if (isNumber()) return Cmp(text.Str());
  const tString& mine = toStr();
  const int common = mine.Len() < text.Len() ? mine.Len() : text.Len();
  const int bytes = memcmp(mine.Str(), text.Str(), static_cast<size_t>(common));
  if (bytes != 0 || mine.Len() == text.Len()) return bytes;
  return mine.Len() < text.Len() ? -1 : 1;
}

int aFld::Cmp(double number) {
  const double difference = xdblround(toDbl() - number, Decimals() + 1);
  return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

int aFld::Cmp(int number) { return Sign(static_cast<long long>(toLong()) - number); }

int aFld::Cmp(unsigned number) { return Sign(static_cast<long long>(toULong()) - number); }

int aFld::Cmp(long number) {
  const long long mine = static_cast<long long>(static_cast<unsigned long long>(toULong()));
  return mine < number ? -1 : mine > number ? 1 : 0;
}

int aFld::Cmp(tBinaryBuffer* buffer) {
  tBinaryBuffer* mine = toBinary();
  if (!mine) return -1;
  if (!buffer) return 1;
  if (mine->ref == buffer->ref) return 0;
  const int common = mine->Len() < buffer->Len() ? mine->Len() : buffer->Len();
  if (common == 0) return 0;
  return memcmp(mine->Data(), buffer->Data(), static_cast<size_t>(common));
}

// ---- aImplFld ---------------------------------------------------------------------

int aImplFld::ImplSize() {
  switch (CType()) {
    case 1:
    case 2:
      return definition->Size();
    case 3:
    case 4:
      return 1;
    case 5:
    case 6:
      return 2;
    case 7:
    case 8:
    case 11:
      return 4;
    case 12:
      return 8;
    default:
      return 0;
  }
}

int aImplFld::Width() {
  if (!isNumber()) return Size();
  const tString mask = Mask();
  return mask.Len() > 0 ? mask.Len() : Size();
}

tString aImplFld::Format(const char* picture) {
  const tString mask = picture ? tString(picture) : Mask();
  if (mask.Len() == 0) return tString(toStr());
  tString out;
  if (isDate()) {
    // "YYYY/MM/DD" → day, month and two-digit year (month and year only
    // for a five-character picture).
    char text[11] = {};
    strncpy(text, toStr().Str(), 10);
    const int parts[] = {8, 5, 2};  // day, month, year within the text
    char digits[7] = {};
    int at = 0;
    for (int part = mask.Len() == 5 ? 1 : 0; part < 3; ++part, at += 2) memcpy(digits + at, text + parts[part], 2);
    edt(mask.Str(), digits, out);
    return out;
  }
  if (isNumber()) {
    const double value = toDbl();
    edt(mask.Str(), value, out);
    // The sign goes before the first digit, unless the editing put it there.
    if (value < 0 && !strchr(out.Str(), '-')) {
      const tString& shown = out;
      for (int i = 1; i < out.Len(); ++i)
        if (shown[i] != ' ') {
          out[i - 1] = '-';
          break;
        }
    }
    return out;
  }
  return tString(toStr());
}

}  // namespace Halvor::DB
