// Fields bound to memory, and packed dates.
#include "db/dict/cppfld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/dict/afile.h"
#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/datetime.h"
#include "lib_base/dblround.h"
#include "lib_base/hosthooks.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

namespace {

constexpr char kFile[] = "cppfld";
constexpr int kFieldBufferMemory = 25;  // tracked-allocation type of field buffers
constexpr int kWorkWidth = 80;          // the digits of a number are aligned in this many characters

// Exactly `count` bytes (none for 0), NULs included.
tString Bytes(const void* from, int count) {
  return count > 0 && from ? tString(static_cast<const char*>(from), 0, static_cast<unsigned long>(count)) : tString();
}

// Leading blanks up to `width` characters. The alignment runs in the
// engine's guarded work buffer, which refuses a width it cannot hold.
void RightAlign(tString& digits, int width) {
  if (digits.Len() >= width) return;
  char line[kWorkWidth + 1] = {};
  if (width <= kWorkWidth) {
    memset(line, ' ', static_cast<size_t>(width - digits.Len()));
    memcpy(line + width - digits.Len(), digits.Str(), static_cast<size_t>(digits.Len()));
  }
  tAutoChar work(kFile, 582, kWorkWidth + 1);
  work.memcpy(line, width);
  digits = Bytes(work.data(), width);
}

tString Decimal(long long value) {
  char text[24];
  snprintf(text, sizeof text, "%lld", value);
  return tString(text);
}

// "%*.*f": short texts without the string's guarded formatting buffer,
// long ones through it (which refuses what it cannot hold).
tString Fixed(int width, int decimals, double value) {
  char text[64];
  const int n = snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  if (n >= 0 && n < static_cast<int>(sizeof text)) return tString(text);
  tString longer;
  longer.sprintf("%*.*f", width, decimals, value);
  return longer;
}

tString DateText(unsigned year, unsigned month, unsigned day) {
  char text[40];
  snprintf(text, sizeof text, "%4.4u/%2.2u/%2.2u", year, month, day);
  return tString(text);
}

// Year, month and day of a day number (0/0/0 for none).
void DayParts(long double dayNumber, unsigned& year, unsigned& month, unsigned& day) {
  int y = 0, m = 0, d = 0;
  DecodeDate(dayNumber, y, m, d, false);
  year = static_cast<unsigned>(y), month = static_cast<unsigned>(m), day = static_cast<unsigned>(d);
}

// year·65536 + month·256 + day, unless one of the bits 0x80008080 shows the
// value is a day number instead.
bool IsPackedDate(uint32_t value) { return (value & 0x80008080u) == 0; }

// A double cut to a whole number as the processor does it: values a 64-bit
// integer cannot hold, and NaN, give its lowest value.
long long Whole(double value) {
  return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<long long>(value) : INT64_MIN;
}

// A double as a float; beyond a float's range an infinity, as the
// processor's conversion makes it.
float Narrow(double value) {
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return value > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(value);
}

template <class T>
T Load(const void* address) {
  T value;
  memcpy(&value, address, sizeof value);
  return value;
}

// Year, month and day of a date text; 0 when they add up to 0 (an empty
// date), else its day number.
long double TextDay(const tString& text) {
  int year = 0, month = 0, day = 0;
  splitDate(text, year, month, day);
  return static_cast<long long>(year) + month + day == 0 ? 0 : EncodeDate(year, month, day, 0, false);
}

}  // namespace

void* NewFieldBuffer(int bytes) {
  const size_t size = static_cast<size_t>(std::max(bytes, 1));
  void* buffer = _vekcalloc(1, size, kFieldBufferMemory, kFile, __LINE__);
  if (!buffer) DoAssertAllocFailure(kFile, __LINE__, size);
  return buffer;
}

void FreeFieldBuffer(void* buffer) {
  if (buffer) _vekfree(buffer, kFieldBufferMemory, kFile, __LINE__);
}

// ---- tCppFld ----------------------------------------------------------------------

tCppFld::tCppFld(aImplFile* table_, dVar* definition_, void* address_)
    : aImplFld(table_, definition_), address(address_) {}

tCppFld::~tCppFld() { delete text; }

tString& tCppFld::Text() {
  if (!text) text = new tString(80);
  return *text;
}

int tCppFld::ImplSize() {
  const int size = aImplFld::ImplSize();
  return CType() == 1 || CType() == 2 ? std::max(size, length) : size;
}

void tCppFld::CopyFrom(const void* source) {
  if (address && source) memcpy(address, source, static_cast<size_t>(ImplSize()));
}

void tCppFld::CopyTo(void* target, int count) {
  if (address && target && count > 0) memcpy(target, address, static_cast<size_t>(std::min(count, ImplSize())));
}

bool tCppFld::IsEmpty() {
  if (!address) return true;
  switch (CType()) {
    case 1:
    case 2: {
      const char* bytes = static_cast<const char*>(address);
      tString value = Bytes(bytes, static_cast<int>(strnlen(bytes, static_cast<size_t>(ImplSize()))));
      value.Trim();
      return value.Len() == 0;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return Stored() == 0;
    case 11:
    case 12:
      return xbround(Stored()) == 0;
    default:
      return true;
  }
}

// The stored number, as it is (no rounding, no NaN check); 0 without a
// value.
double tCppFld::Stored() {
  if (!address) return 0;
  switch (CType()) {
    case 3:
      return Load<int8_t>(address);
    case 4:
      return Load<uint8_t>(address);
    case 5:
      return Load<int16_t>(address);
    case 6:
      return Load<uint16_t>(address);
    case 7:
      return Load<int32_t>(address);
    case 8:
      return Load<uint32_t>(address);
    case 11:
      return Load<float>(address);
    case 12:
      return Load<double>(address);
    default:
      return 0;
  }
}

bool tCppFld::Put(const void* bytes, int width) {
  if (!address || width <= 0) return false;
  const bool changed = memcmp(address, bytes, static_cast<size_t>(width)) != 0;
  memcpy(address, bytes, static_cast<size_t>(width));
  return changed;
}

bool tCppFld::PutFloat(double value) {
  const bool changed = xbround(Stored()) != value;
  if (CType() == 11) {
    const float narrow = Narrow(value);
    memcpy(address, &narrow, sizeof narrow);
  } else {
    memcpy(address, &value, sizeof value);
  }
  return changed;
}

// ---- Lowest, highest and empty values -----------------------------------------------

namespace {

// `count` copies of a byte, as the buffer to put.
std::string Filled(int count, char byte) { return std::string(static_cast<size_t>(std::max(count, 0)), byte); }

}  // namespace

bool tCppFld::toMin() {
  if (!address) return false;
  switch (CType()) {
    case 1:
    case 2:
      return Put(Filled(ImplSize(), '\0').data(), ImplSize());
    case 3: {
      const int8_t low = -127;
      return Put(&low, 1);
    }
    case 7: {
      const int32_t low = INT32_MIN;
      return Put(&low, 4);
    }
    case 4:
    case 5:
    case 6:
    case 8: {
      const uint32_t zero = 0;
      return Put(&zero, aImplFld::ImplSize());
    }
    case 11: {
      uint32_t bits = 0xFF7FC99Eu;
      float low;
      memcpy(&low, &bits, sizeof low);
      return PutFloat(low);
    }
    case 12: {
      uint64_t bits = 0x001000001111E1E5ull;
      double low;
      memcpy(&low, &bits, sizeof low);
      return PutFloat(low);
    }
    default:
      return false;
  }
}

bool tCppFld::toMax() {
  if (!address) return false;
  const double most = isNumber() ? MaxValue() : 0;
  switch (CType()) {
    case 1:
    case 2:
      if (AType() == 15) return false;
      if (AType() == 11) {
        if (ImplSize() > 0) static_cast<char*>(address)[ImplSize() - 1] = '\0';
        return false;
      }
      return Put(Filled(ImplSize(), '\xFF').data(), ImplSize());
    case 3:
    case 4: {
      const uint8_t value = static_cast<uint8_t>(Whole(most));
      return Put(&value, 1);
    }
    case 5:
    case 6: {
      const uint16_t value = static_cast<uint16_t>(Whole(most));
      return Put(&value, 2);
    }
    case 7:
    case 8: {
      const uint32_t value = static_cast<uint32_t>(Whole(most));
      return Put(&value, 4);
    }
    case 11:
      return PutFloat(Narrow(most));
    case 12:
      return PutFloat(most);
    default:
      return false;
  }
}

bool tCppFld::toNull() {
  if (!address) return false;
  switch (CType()) {
    case 1:
    case 2:
      return Put(Filled(ImplSize(), ' ').data(), ImplSize());
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
      const uint32_t zero = 0;
      return Put(&zero, aImplFld::ImplSize());
    }
    case 11:
    case 12:
      return PutFloat(0);
    default:
      return false;
  }
}

// ---- Reading ------------------------------------------------------------------------

double tCppFld::NaNChecked(double value) {
  if (!std::isnan(value)) return value;
  vekprintf("%s%s%s%s\n", vekTr("\n** Warning - Invalid Field Value (-1.#QNan) - File: ").Str(),
            table ? table->FileName().Str() : "", vekTr(" Field: ").Str(), Name().Str());
  return 0;
}

tString& tCppFld::toStr() {
  tString& out = Text();
  if (!address) return out;
  const int type = CType();
  const int kind = AType();
  if (type == 1 || type == 2) {
    if (kind == 15) return out;
    out = Bytes(address, kind == 11 ? length : ImplSize());
    if (kind == 7 && strchr(out.Str(), '/'))
      vekprintf("%s %s %s: %s\n", vekTr("Warning - Invalid field value:").Str(), Name().Str(), vekTr("in file").Str(),
                table ? table->FileName().Str() : "");
    return out;
  }
  if (type == 8 && (kind == 4 || kind == 5 || kind == 6)) {
    const uint32_t value = Load<uint32_t>(address);
    unsigned year, month, day;
    if (kind == 4) {
      DayParts(value & 0xFFFF, year, month, day);
      out = DateText(year, month, day);
    } else if (kind == 5) {
      out = DtDecode(static_cast<unsigned short>(value & 0xFFFF));
    } else if (IsPackedDate(value)) {
      out = DateText(value >> 16, (value >> 8) & 0xFF, value & 0xFF);
    } else {
      DayParts(value, year, month, day);
      out = DateText(year, month, day);
      vekprintf("%s%s", vekTr("\n Wrong format date: ").Str(), Name().Str());
    }
    return out;
  }
  if (type >= 3 && type <= 8) {
    out = Decimal(toLong());
    RightAlign(out, Size());
  } else if (type == 11 || type == 12) {
    out = Fixed(ImplSize() - Decimals(), Decimals(), toDbl());
    RightAlign(out, Size());
  }
  return out;
}

double tCppFld::toDbl() {
  switch (CType()) {
    case 1:
    case 2:
      if (AType() == 7) return static_cast<double>(TextDay(toStr()));
      return atof(toStr().Str());
    case 3:
    case 4:
      return NaNChecked(Stored());
    case 5:
    case 6:
    case 7:
    case 8:
      return Stored();
    case 11:
    case 12:
      return xdblround(NaNChecked(Stored()), Decimals());
    default:
      return 0;
  }
}

int tCppFld::toLong() {
  switch (CType()) {
    case 1:
    case 2:
      if (AType() == 7) return static_cast<int>(Whole(toDbl()));
      return static_cast<int>(atol(toStr().Str()));
    case 8:
      if (AType() == 6) {
        const uint32_t value = static_cast<uint32_t>(Stored());
        unsigned year, month, day;
        if (IsPackedDate(value))
          year = value >> 16, month = (value >> 8) & 0xFF, day = value & 0xFF;
        else
          DayParts(value, year, month, day);
        return static_cast<int>(EncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0,
                                           false));
      }
      return static_cast<int>(static_cast<uint32_t>(Stored()));
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      return static_cast<int>(Stored());
    case 11:
    case 12:
      return static_cast<int>(Whole(NaNChecked(Stored())));
    default:
      return 0;
  }
}

unsigned tCppFld::toULong() {
  switch (CType()) {
    case 1:
    case 2:
      if (AType() == 7) return static_cast<unsigned>(toLong());
      return static_cast<unsigned>(atol(toStr().Str()));
    default:
      return static_cast<unsigned>(toRecno());
  }
}

long tCppFld::toRecno() {
  switch (CType()) {
    case 1:
    case 2:
      if (AType() == 7) return toLong();
      return atol(toStr().Str());
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return static_cast<long>(Stored());
    case 11:
    case 12:
      return static_cast<long>(Whole(NaNChecked(Stored())));
    default:
      return 0;
  }
}

// ---- Assigning ----------------------------------------------------------------------

aFld& tCppFld::operator=(const char* value) {
  const char* bytes = value ? value : "";
  AssignText(bytes, static_cast<int>(strlen(bytes)), nullptr);
  return *this;
}

aFld& tCppFld::operator=(tString& value) {
  AssignText(value.Str(), value.Len(), &value);
  return *this;
}

// `given` is the caller's text when it came as one: a date loses its "/"
// in the caller's text too, and a number must use up the whole text.
void tCppFld::AssignText(const char* bytes, int count, tString* given) {
  const int type = CType();
  const int kind = AType();
  if (type == 1 || type == 2) {
    if (kind == 15) return;
    if (kind == 11) return AssignMemo(bytes, count);
    tString stripped;
    if (kind == 7) {
      stripped = Bytes(bytes, count);
      stripped.Replace("/", "");
      if (given) *given = stripped;
      bytes = stripped.Str();
      count = stripped.Len();
    }
    if (!address) return;
    const int size = ImplSize();
    if (count > size) {
      memcpy(address, bytes, static_cast<size_t>(size));
    } else {
      memset(address, ' ', static_cast<size_t>(size));
      memcpy(address, bytes, static_cast<size_t>(count));
    }
    return;
  }
  if (!address) return;
  const tString value = Bytes(bytes, count);
  if (type >= 3 && type <= 7) return AssignWhole(atoi(value.Str()));
  if (type == 8) {
    uint32_t stored;
    if (kind == 4) {
      stored = static_cast<uint32_t>(Whole(static_cast<double>(TextDay(value))));
    } else if (kind == 6) {
      int year = 0, month = 0, day = 0;
      splitDate(value, year, month, day);
      stored = static_cast<long long>(year) + month + day == 0
                   ? 0
                   : static_cast<uint32_t>(year) * 65536u + static_cast<uint16_t>(static_cast<uint32_t>(month) * 256u) +
                         static_cast<uint8_t>(day);
    } else if (kind == 5) {
      stored = DtEncode(value);
    } else {
      char* end = nullptr;
      stored = static_cast<uint32_t>(strtoul(value.Str(), &end, 10));
      if (given && end && *end) {
        stored = 0;
        vekprintf("\n%s: '%s' %s: %s\n%s.\n", vekTr("Warning - Value could not be converted to number").Str(),
                  value.Str(), vekTr("FieldName").Str(), Name().Str(), vekTr("Zero will be assumed").Str());
      }
    }
    memcpy(address, &stored, sizeof stored);
    return;
  }
  if (type == 11 || type == 12) PutFloat(atof(value.Str()));
}

// The text goes into the buffer the memo has when it fits the way it is
// (as long as the memo was, or a short one); otherwise into a new buffer
// of its own, which also holds the blanks of the memo's defined size.
void tCppFld::AssignMemo(const char* bytes, int count) {
  const int before = ImplSize();
  length = count;
  if (address && (count == before || count < 11)) {
    toNull();
    memcpy(address, bytes, static_cast<size_t>(count));
    static_cast<char*>(address)[count] = '\0';
    return;
  }
  FreeFieldBuffer(address);
  address = NewFieldBuffer(std::max(count, definition->Size()) + 1);
  memcpy(address, bytes, static_cast<size_t>(count));
}

void tCppFld::AssignWhole(long long value) {
  const int width = aImplFld::ImplSize();
  const uint32_t bits = static_cast<uint32_t>(value);
  if (width == 1) {
    const uint8_t narrow = static_cast<uint8_t>(bits);
    memcpy(address, &narrow, 1);
  } else if (width == 2) {
    const uint16_t narrow = static_cast<uint16_t>(bits);
    memcpy(address, &narrow, 2);
  } else if (width == 4) {
    memcpy(address, &bits, 4);
  }
}

aFld& tCppFld::operator=(double number) {
  number = xdblround(number, Decimals());
  const int type = CType();
  const int kind = AType();
  if (type == 1 || type == 2) {
    if (kind == 6) return *this;
    if (kind == 7) {
      if (!address) return *this;
      unsigned year, month, day;
      DayParts(number, year, month, day);
      char digits[40] = {};
      if (year && month && day) snprintf(digits, sizeof digits, "%4.4u%2.2u%2.2u", year, month, day);
      memcpy(address, digits, static_cast<size_t>(std::min(8, ImplSize())));
      return *this;
    }
    return *this = Fixed(Size(), Decimals(), number).Str();
  }
  if (!address) return *this;
  if (type >= 3 && type <= 7) {
    AssignWhole(Whole(number));
  } else if (type == 8) {
    uint32_t stored;
    if (kind == 6) {
      unsigned year, month, day;
      DayParts(number, year, month, day);
      stored = year * 65536u + month * 256u + day;
    } else {
      stored = static_cast<uint32_t>(Whole(number));
    }
    memcpy(address, &stored, sizeof stored);
  } else if (type == 11 || type == 12) {
    PutFloat(number);
  }
  return *this;
}

aFld& tCppFld::operator=(int number) {
  const int type = CType();
  if (type == 1 || type == 2) return *this = Decimal(number).Str();
  if (!address) return *this;
  if (type >= 3 && type <= 8)
    AssignWhole(number);
  else if (type == 11 || type == 12)
    PutFloat(static_cast<double>(number));
  return *this;
}

aFld& tCppFld::operator=(unsigned number) {
  const int type = CType();
  if (type == 1 || type == 2) return *this = Decimal(static_cast<int>(number)).Str();
  if (!address) return *this;
  if (type >= 3 && type <= 8)
    AssignWhole(number);
  else if (type == 11 || type == 12)
    PutFloat(static_cast<double>(number));
  return *this;
}

aFld& tCppFld::operator=(long number) { return *this = static_cast<double>(number); }

// ---- tMemFld and tBinaryFld ---------------------------------------------------------

tMemFld::~tMemFld() {
  FreeFieldBuffer(address);
  address = nullptr;
}

tBinaryFld::tBinaryFld(aImplFile* table_, dVar* definition_) : tCppFld(table_, definition_, nullptr) {}

bool tBinaryFld::toNull() {
  buffer = static_cast<tBinaryRef*>(nullptr);
  return false;
}

tString& tBinaryFld::toStr() {
  binaryText = Bytes(buffer.Data(), buffer.Len());
  return binaryText;
}

void tBinaryFld::SetBytes(const char* bytes, int count) {
  auto* storage = new tBinaryRef();
  try {
    storage->SetBuf(bytes, count);
  } catch (...) {
    delete storage;
    throw;
  }
  buffer = storage;
}

aFld& tBinaryFld::operator=(aFld* other) {
  if (!other) return *this;
  if (tBinaryBuffer* shared = other->toBinary()) {
    buffer = shared->ref;
    return *this;
  }
  const tString& bytes = other->toStr();
  SetBytes(bytes.Str(), bytes.Len());
  return *this;
}

aFld& tBinaryFld::operator=(const char* value) {
  SetBytes(value, value ? static_cast<int>(strlen(value)) : 0);
  return *this;
}

aFld& tBinaryFld::operator=(tString& value) {
  SetBytes(value.Str(), value.Len());
  return *this;
}

aFld& tBinaryFld::operator=(double number) {
  tString shown = Fixed(Size(), Decimals(), xdblround(number, Decimals()));
  return *this = shown;
}

aFld& tBinaryFld::operator=(int number) {
  tString shown = Decimal(number);
  return *this = shown;
}

aFld& tBinaryFld::operator=(unsigned number) {
  tString shown = Decimal(static_cast<int>(number));
  return *this = shown;
}

aFld& tBinaryFld::operator=(long number) { return *this = static_cast<double>(number); }

aFld& tBinaryFld::operator=(tBinaryBuffer* other) {
  buffer = other ? other->ref : static_cast<tBinaryRef*>(nullptr);
  return *this;
}

// ---- Packed dates -------------------------------------------------------------------

unsigned short DtEncode(tString date) {
  if (date.Len() != 10) return 0;
  int year = 0, month = 0, day = 0;
  splitDate(date, year, month, day);
  const int early = month < 3 ? 1 : 0;
  const double value = std::floor((year - 1900 - early) * 365.25) + std::floor((month + (early ? 13 : 1)) * 30.6001) +
                       day;
  return static_cast<unsigned short>(Whole(value));
}

tString DtDecode(unsigned short value) {
  unsigned year = 0, month = 0, day = 0;
  if (value != 0) {
    double x = value;
    unsigned short y = static_cast<unsigned short>(Whole(std::floor((x - 122.1) / 365.25)));
    x -= std::floor(y * 365.25);
    const unsigned short l = static_cast<unsigned short>(Whole(std::floor(x / 30.601)));
    day = static_cast<unsigned>(Whole(std::floor(x - std::floor(l * 30.6001))));
    month = l == 0 ? 0 : l < 14 ? l - 1u : l - 13u;
    if (month == 1 || month == 2) ++y;
    year = y;
    if (month > 12 || year >= 100 || day >= 32) year = month = day = 0;
  }
  tString text(80);
  text.sprintf("19%2.2u/%2.2u/%2.2u", year, month, day);
  return text;
}

}  // namespace Halvor::DB
