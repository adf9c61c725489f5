#include "vm/values/parmio.h"

#include "lib_base/decimal.h"
#include "lib_base/memstream.h"
#include "vm/values/flagscope.h"
#include "vm/values/namedvar.h"
#include "vm/values/varlist.h"

namespace {

constexpr int kMaxDepth = 128;

void WriteValue(tInstrVar& value, TMemoryStream& stream, unsigned char objects, int depth) {
  char letter = value.currentLetter();
  tVarList* array = letter == 'A' ? value.get_tVarList() : nullptr;
  if (letter == 'A' && (!array || array->guard || depth >= kMaxDepth)) letter = 'U';
  if (letter != 'A' && letter != 'C' && letter != 'N' && letter != 'D' && letter != 'L' && letter != 'F') letter = 'U';
  stream.WriteVEKChar(letter, -1);
  switch (letter) {
    case 'C':
      stream.WriteVEKString(value.get_tString(), -1);
      break;
    case 'N':
      stream.WriteVEKDouble(value.get_vekdouble(), -1);
      break;
    case 'D':
      stream.WriteVEKDatetime(static_cast<long double>(value), -1);
      break;
    case 'L':
      stream.WriteVEKBoolean(static_cast<unsigned char>(value), -1);
      break;
    case 'F': {
      tString text;
      value.get_tDecimal()->toString(text, '.', -1, -1);
      stream.WriteVEKString(text, -1);
      break;
    }
    case 'A': {
      stream.WriteVEKInt(array->Count(), -1);
      tFlagScope inside(array->guard);
      for (int i = 0; i < array->Count(); ++i) {
        tInstrVar* element = array->Get(i);
        if (element)
          WriteValue(*element, stream, objects, depth + 1);
        else
          stream.WriteVEKChar('U', -1);
      }
      break;
    }
    default:
      break;
  }
}

void ReadValue(TMemoryStream& stream, tInstrVar& target, int depth) {
  if (stream.Remaining() < 1) {
    target.setNil();
    return;
  }
  const char letter = stream.ReadVEKChar(-1, false);
  switch (letter) {
    case 'C':
      target = tString(stream.ReadVEKString(-1, false));
      break;
    case 'N':
      target = stream.ReadVEKDouble(-1, false);
      break;
    case 'D':
      target = stream.ReadVEKDatetime(-1, false);
      break;
    case 'L':
      target = static_cast<unsigned char>(stream.ReadVEKBoolean(-1, false) ? 1 : 0);
      break;
    case 'F': {
      const tString text(stream.ReadVEKString(-1, false));
      target.ValueType('F');
      target.get_tDecimal()->fromString(text);
      break;
    }
    case 'A': {
      const int n = stream.ReadVEKInt(-1, false);
      if (depth >= kMaxDepth) {
        target.setNil();
        break;
      }
      target.ValueType('A');
      tVarList* array = target.get_tVarList();
      for (int i = 0; array && i < n && stream.Remaining() > 0; ++i) ReadValue(stream, *array->newEle(), depth + 1);
      break;
    }
    default:
      target.setNil();
      break;
  }
}

}  // namespace

void writeParm(tInstrVar& value, TMemoryStream& stream, unsigned char objects) { WriteValue(value, stream, objects, 0); }

void readParm(TMemoryStream& stream, tNamedVar* var, unsigned char, tLocalEnv*) {
  if (var) {
    ReadValue(stream, *var, 0);
  } else {
    tInstrVar scratch;
    ReadValue(stream, scratch, 0);
  }
}
