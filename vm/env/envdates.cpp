// Dates and value formatting of an application: its date picture, SET
// EPOCH and SET CENTURY, text-date conversions, the display text of any
// value and formatting through a picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "lib_base/vektr.h"
#include "net/picture.h"
#include "vm/objects/classinst.h"
#include "vm/values/contenttype.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/datefrmt.h"
#include "vm/builtins/funcs.h"
#include "vm/values/hashmap.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/builtins/strfmt.h"

tDateFrmtLst& tPublicEnv::getDateFrmLst() {
  if (!datePicture) datePicture = new tDateFrmtLst(dateFormat.Len() > 0 ? dateFormat.Str() : "mm/dd/yy");
  return *datePicture;
}

void tPublicEnv::setDateFormat(tInstrVar& value, bool forward) {
  if (value.currentLetter() != 'C') return;
  const tString text = value.get_tString();
  if (strcmp(text.Str(), dateFormat.Str()) == 0) return;
  SetText(dateFormat, text.Str());
  tDateFrmtLst::setDateFormat(text.Str(), getDateFrmLst());
  if (forward) getProtocolHandler()->SVEK_SETDATEFORMAT(text.Str(), 0);
}

void tPublicEnv::setEpoch(int year) {
  if (year == epoch) return;
  epoch = year;
  if (remoteType() != -1) getProtocolHandler()->SVEK_SETEPOCH(year, 0);
}

void tPublicEnv::setCentury(unsigned char on) {
  if (on == century) return;
  century = on;
  if (remoteType() != -1) getProtocolHandler()->SVEK_SETCENTURYON(on, 0);
}

long double tPublicEnv::CtoD(const char* text) {
  int year = 0, month = 0, day = 0;
  getDateFrmLst().unformat(&baseFrame, year, month, day, text);
  return EncodeDate(year, month, day, epoch, dateZero());
}

void tPublicEnv::DtoC(long double date, tString& text) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day, dateZero());
  text = tString();
  getDateFrmLst().format(&baseFrame, year, month, day, text);
}

namespace {

// A part of a "YYYYMMDD" text read as strtol reads it, to its last character.
bool ReadPart(const char* text, int length, int& value) {
  char part[8] = {};
  memcpy(part, text, static_cast<size_t>(length));
  char* end = nullptr;
  value = static_cast<int>(strtol(part, &end, 10));
  return end == part + length;
}

}  // namespace

long double tPublicEnv::StoD(const char* text) {
  if (!text || strlen(text) != 8) return 0;
  int year = 0, month = 0, day = 0;
  if (!ReadPart(text, 4, year) || !ReadPart(text + 4, 2, month) || !ReadPart(text + 6, 2, day)) return 0;
  return EncodeDate(year, month, day, epoch, dateZero());
}

namespace {

// The decimals of a number's display: 15 less its integer digits.
int DisplayDecimals(double number) {
  double magnitude = std::fabs(number);
  if (magnitude <= 0.99999999) return 15;
  int digits = 0;
  for (int i = 0; i < 15 && magnitude >= 1; ++i) {
    magnitude /= 10;
    ++digits;
  }
  return digits >= 15 ? 0 : 15 - digits;
}

// The part of a DATETIME's text its qualifiers select: every field at its
// own place in "YYYY-MM-DD hh:mm:ss.fffff", the fraction the milliseconds
// times 100 and FRACTION(n) its first n digits.
tString DateTimeText(long double date, const rContentTypeDateTime& type) {
  int year, month, day, hour, minute, second, millis;
  DecodeDateTime(date, year, month, day, hour, minute, second, millis, dateZero());
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%05d", year % 10000, month, day, hour, minute, second,
           millis * 100);
  static const int starts[8] = {0, 0, 5, 8, 11, 14, 17, 20};
  static const int ends[8] = {0, 4, 7, 10, 13, 16, 19, 20};
  int end = ends[type.toQualifier];
  if (type.toQualifier == 7) end += type.toPrecision > 5 ? 5 : (type.toPrecision < 1 ? 1 : type.toPrecision);
  const int start = starts[type.fromQualifier];
  if (end <= start) return tString();
  return tString(text + start, static_cast<unsigned char>(0), static_cast<unsigned long>(end - start));
}

}  // namespace

void tPublicEnv::cValToChar(tInstrVar& value, tString& out, tPublicEnv* app) {
  out = tString();
  switch (value.currentLetter()) {
    case 'A':
    case 'B':
    case 'U':
      return;
    case 'C':
      out = value.get_tString();
      return;
    case 'D': {
      const rContent* content = value.Content();
      if (content && content->contType == ctDateTime) {
        auto* type = dynamic_cast<rContentTypeDateTime*>(content->pType);
        if (type && type->valid && type->fromQualifier >= 1 && type->fromQualifier <= 7 && type->toQualifier >= 1 &&
            type->toQualifier <= 7 && type->fromQualifier <= type->toQualifier)
          out = DateTimeText(static_cast<long double>(value), *type);
        return;
      }
      if (!app) return;
      int year = 0, month = 0, day = 0;
      DecodeDate(static_cast<long double>(value), year, month, day, dateZero());
      app->getDateFrmLst().format(&app->baseFrame, year, month, day, out);
      return;
    }
    case 'F':
      if (tDecimal* d = value.get_tDecimal()) d->toString(out, '.', -1, -1);
      return;
    case 'J':
      if (tHashMap* object = value.get_tJsonObj()) {
        tInstrVar text;
        object->toJSON(text);
        out = text.get_tString();
      }
      return;
    case 'L':
      out = static_cast<unsigned char>(value) ? ".T." : ".F." ;
      return;
    case 'N': {
      double number = value.get_vekdouble();
      if (number == 0) number = 0;  // a negative zero shows as zero
      STR(number, 30, DisplayDecimals(number), out, true);
      out.LTrim();
      return;
    }
    case 'O': {
      tClassInstance* object = value.get_tClassInstance();
      if (app && CallOperatorToString(&app->baseFrame, &value, out)) return;
      out.sprintf("%d", static_cast<int>(reinterpret_cast<intptr_t>(object)));
      return;
    }
    default:
      DoAssert("publicenv", __LINE__, vekTr(" invalid ValueType in cValToChar ").Str(), 0);
  }
}

void tPublicEnv::Transform(tInstrVar& value, const char* picture, tString& text) {
  if (!transformBuffer) transformBuffer = std::make_unique<tAutoChar>("publicenv", __LINE__, 1026);
  transformBuffer->memset(0, transformBuffer->getSize() - 1);
  const char* mask = picture ? picture : "";
  if (strlen(mask) > 1024) {
    LogTrace("[WARNING] tPublicEnv::Transform() picture ignored - Picture too big (over 1 KB).", this, true);
    cValToChar(value, text, this);
    return;
  }
  switch (value.currentLetter()) {
    case 'C': {
      const tString source = value.get_tString();
      if (*mask == '\0') {
        text = source;
        return;
      }
      if (source.Len() > 1024) {
        LogTrace("[WARNING] - tPublicEnv::Transform() picture ignored - String too big (over 1 KB).", this, true);
        text = source;
        return;
      }
      TPictureString formatter(0);
      formatter.AcentoIsOn(acentoOn);
      formatter.setValue(source.Str());
      formatter.setMask(mask);
      formatter.getReadBuffer(*transformBuffer);
      break;
    }
    case 'D': {
      TPictureDate formatter(0);
      formatter.setDateSettings(dateFormat.Str(), epoch, century);
      formatter.setValue(static_cast<long double>(value));
      formatter.setMask(mask);
      formatter.getReadBuffer(*transformBuffer);
      break;
    }
    case 'F':
    case 'N': {
      double number = value.currentLetter() == 'F' && value.get_tDecimal() ? value.get_tDecimal()->toDouble()
                                                                            : value.get_vekdouble();
      if (number == 0) number = 0;
      TPictureNumeric formatter(0);
      formatter.setNumericFormat(numericFormat);
      formatter.setValue(number);
      formatter.setMask(mask);
      formatter.getReadBuffer(*transformBuffer);
      break;
    }
    default:
      cValToChar(value, text, this);
      return;
  }
  text = transformBuffer->data() ? tString(transformBuffer->data()) : tString();
}
